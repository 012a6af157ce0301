// The native side of TavixEngine.Shader.PropertyToID and
// TavixEngine.SortingLayer.GetLayerValueFromID: name and layer look-ups
// scripts make once and keep. Main thread.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include <string>

#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

// The same interned IDs the materials use, so an ID kept by a script names
// the same property in every material.
int32_t Shader_PropertyToID(ScriptingString* name)
{
    if (name == nullptr)
        return -1;
    return PropertyToID(ScriptingStringToUTF8(name).c_str());
}

// 0 for the default layer, an unknown ID or ID 0; otherwise the layer's
// place relative to the default layer.
int32_t SortingLayer_GetLayerValueFromID(int32_t id)
{
    TagManager* tags = GetTagManagerPtr();
    return tags != nullptr ? tags->GetSortingLayerIndexFromID(uint32_t(id)) : 0;
}
