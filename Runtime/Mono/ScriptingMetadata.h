#pragma once
// Internal to the script runtime layer: what it reads of assembly metadata
// beside the runtime's own queries.

#include <cstdint>

#include <mono/metadata/reflection.h>

#include "Runtime/Mono/ScriptingTypes.h"

// Whether a type or method definition declares generic parameters of its
// own, read from the assembly's GenericParam table (the runtime offers no
// direct query). token: a TypeDef or MethodDef token of the image; false for
// any other.
bool ScriptingDefinitionHasGenericParameters(ScriptingImage* image, uint32_t token);

// Whether one of the custom attributes is of the attribute class, derives
// from it or implements it; frees the attribute list (null: none).
bool ScriptingAttributesHave(MonoCustomAttrInfo* attributes, ScriptingClass* attributeClass);
