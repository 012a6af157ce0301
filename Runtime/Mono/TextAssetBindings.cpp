// The native side of TavixEngine.TextAsset's bound member: the asset's
// contents as text (UTF-8 decoded). Main thread.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Scripting/TextAsset.h"

ScriptingString* TextAsset_get_text(ScriptingObject* self)
{
    TextAsset* asset = GetNativeSelf<TextAsset>(self);
    if (asset == nullptr)
        return nullptr;
    const TextAssetString& script = asset->GetScript();
    return ScriptingStringNewWithLength(script.data(), script.size());
}
