#pragma once
// Script fields described as type-tree nodes (TypeTreeGenerate): one subtree
// per serializable field, node for node as the binary kinds store it, so
// that a stored tree equal to the generated one means the stored bytes can
// be read in place.
//
// No command reads a field's value: wrapped kinds, references and array
// elements are described from default values, an array by one element
// whatever its length. A class-typed nested field that is null receives a
// new default-constructed object (the only lasting effect); no other script
// code runs. Main thread or the loading thread attached to the runtime.

#include "Runtime/Mono/ScriptingTypes.h"

class MonoScriptCache;
class TypeTreeGenerate;
struct ScriptFieldKindFunctions;

const ScriptFieldKindFunctions& GetScriptFieldTypeTreeKind();

// Appends the instance's script fields to the open node (its class's
// cached list when the script cache is given).
void TransferScriptFields(TypeTreeGenerate& transfer, ScriptingObject* instance, ScriptingClass* klass,
                          MonoScriptCache* cache);
// The behaviour transfer's entry (ScriptFieldTransferSeams::typeTreeGenerate).
void TransferScriptFieldsTypeTree(TypeTreeGenerate& transfer, ScriptingObject* instance, MonoScriptCache& cache);
