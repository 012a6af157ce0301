#pragma once
// Internal to the script runtime layer: whether a type or method definition
// declares generic parameters of its own, read from the assembly's metadata
// (the runtime offers no direct query for it).

#include <cstdint>

#include "Runtime/Mono/ScriptingTypes.h"

// token: a TypeDef or MethodDef token of the image; false for any other.
bool ScriptingDefinitionHasGenericParameters(ScriptingImage* image, uint32_t token);
