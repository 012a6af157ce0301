#pragma once
// Script fields read from data stored with another layout (VersionedRead):
// every field is looked up by name (or a former name given by
// FormerlySerializedAsAttribute) in the stored tree, read where the stored
// tree puts it, converted through the conversion registry when its stored
// type is another number type, and left as it is when the stored data does
// not have it. Exceptions to "left as it is": a string stored as another
// type becomes ""; an array stored without its "Array" becomes empty;
// wrapped kinds (AnimationCurve, Gradient, RectOffset) found in the data
// take the native defaults for the members it lacks; a null class-typed
// nested field gets a new object whether or not the data has it.
//
// The stored tree and bytes are untrusted: counts go through
// VersionedRead::CheckStoredCount (corrupt: one report, an empty array);
// positions come from the reader's checked tree walk. Main thread or the
// loading thread attached to the runtime.

#include "Runtime/Mono/ScriptingTypes.h"

class MonoScriptCache;
class VersionedRead;
struct ScriptFieldKindFunctions;

const ScriptFieldKindFunctions& GetScriptFieldVersionedReadKind();

// Reads the instance's script fields from the open stored node (its
// class's cached list when the script cache is given).
void TransferScriptFields(VersionedRead& transfer, ScriptingObject* instance, ScriptingClass* klass,
                          MonoScriptCache* cache);
// The behaviour transfer's entry (ScriptFieldTransferSeams::versionedRead).
void TransferScriptFieldsVersionedRead(VersionedRead& transfer, ScriptingObject* instance, MonoScriptCache& cache);
