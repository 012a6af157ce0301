// The text tests' helpers (TavixEngine.Tests.TextFixtures): a baked test
// font (the text suite's own, tests/TextRendering/TextTestSupport.h) and the
// font's rebuilt notification as the atlas code raises it.
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextBindings.h"
#include "tests/ScriptApi/TestInternalCalls.h"
#include "tests/TextRendering/TextTestSupport.h"

namespace
{
ScriptingObject* NewBakedFont()
{
    return GetOrCreateScriptingWrapper(NewBakedTestFont());
}

void RaiseTextureRebuilt(ScriptingObject* font)
{
    // A wrapper whose native object is not a Font is passed over silently, and no notification is
    // raised.
    if (Font* native = dynamic_object_cast<Font>(ScriptingObjectGetCachedPtr(font)))
        native->RaiseTextureRebuilt();
}

// A label on a new game object; its baked font has a default material when asked.
ScriptingObject* NewLabel(ScriptingBool fontMaterial)
{
    Font* font = NewBakedTestFont();
    // Without the flag the font stays as NewBakedTestFont made it, so a test can compare a label
    // with and without a font material.
    if (fontMaterial)
    {
        Material* material = Material::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        material->SetName("Label Font");
        font->SetMaterial(PPtr<Material>(material));
    }
    GameObject* go = CreateGameObjectWithComponents("Label", "Transform", "GUIText", nullptr);
    // The cast is unchecked; it relies on "GUIText" being among the components named in the line
    // above.
    GUIText* text = static_cast<GUIText*>(go->QueryComponent(kClassGUIText));
    text->SetFont(PPtr<Font>(font));
    // The wrapper is that of the GUIText component, not of its game object, and LabelMaterialID
    // expects just this one.
    return GetOrCreateScriptingWrapper(text);
}

// Reads the ID from the label's material reference without fetching the material itself. -1 means
// that the wrapper holds no GUIText.
int32_t LabelMaterialID(ScriptingObject* label)
{
    GUIText* text = dynamic_object_cast<GUIText>(ScriptingObjectGetCachedPtr(label));
    return text != nullptr ? text->GetMaterialPPtr().GetInstanceID() : -1;
}

// Runs the release at the moment the test asks for it and returns the engine's count, so a test
// can check how many generators were let go.
int32_t ReleaseFinalizedGenerators()
{
    return int32_t(ReleaseTextGeneratorsFinalizedByScripts());
}
}

void RegisterTextTestCalls()
{
    // These names are written out in full with their class, and each must match the C# declaration
    // exactly.
    ScriptingAddInternalCall("TavixEngine.Tests.TextFixtures::NewBakedFont", reinterpret_cast<const void*>(&NewBakedFont));
    ScriptingAddInternalCall("TavixEngine.Tests.TextFixtures::RaiseTextureRebuilt",
                             reinterpret_cast<const void*>(&RaiseTextureRebuilt));
    ScriptingAddInternalCall("TavixEngine.Tests.TextFixtures::NewLabel", reinterpret_cast<const void*>(&NewLabel));
    ScriptingAddInternalCall("TavixEngine.Tests.TextFixtures::LabelMaterialID",
                             reinterpret_cast<const void*>(&LabelMaterialID));
    ScriptingAddInternalCall("TavixEngine.Tests.TextFixtures::ReleaseFinalizedGenerators",
                             reinterpret_cast<const void*>(&ReleaseFinalizedGenerators));
}
