#pragma once
// The engine object references held by script fields, visited in the
// reference-remap kind: object-reference fields, arrays and lists of them,
// and the same inside nested serializable classes (the list is built with
// references only, so nothing else is walked). Each reference goes to the
// remap's functor with the meta flags of its field ORed with those of the
// fields around it; with write-back on, the answer replaces it.
//
// A field is always assigned the wrapper of the resulting ID (its own ID
// when write-back is off), and only when that object is of the field's
// (element's) class, else null; a reference to an object that no longer
// exists becomes null. A null nested object is created and stored in both
// modes; a null array or list becomes an empty one with write-back on.
//
// Runs on the remapping thread; on a loading thread (transfer flag 0x800000)
// wrappers are looked up under the object mutex.

#include "Runtime/Mono/ScriptingTypes.h"

class MonoScriptCache;
class ReferenceRemap;
struct ScriptFieldKindFunctions;

const ScriptFieldKindFunctions& GetScriptFieldReferenceRemapKind();

void TransferScriptFields(ReferenceRemap& transfer, ScriptingObject* instance, ScriptingClass* klass,
                          MonoScriptCache* cache);
// ScriptFieldTransferSeams::referenceRemap.
void TransferScriptFieldsReferenceRemap(ReferenceRemap& transfer, ScriptingObject* instance, MonoScriptCache& cache);
