#pragma once
// Script fields read from binary data in native byte order (BinaryRead):
// the read kind's commands, run from the behaviour's transfer.
//
// Stored bytes are untrusted: a negative count, or one whose elements
// cannot fit in the bytes left, is corrupt (one report, an empty array, no
// allocation from it); a reference stores the wrapper of the object it
// names only when that object is of the field's (element's) class, else
// null; a nested object that cannot be made still has its bytes consumed.
//
// On the loading thread (transfer flag 0x800000) allocations, constructors
// and callbacks run on that thread; references are answered from the
// instance-ID table under the object mutex, or loaded with it released.

#include "Runtime/Mono/ScriptingTypes.h"

class BinaryRead;
class MonoScriptCache;
struct ScriptFieldKindFunctions;

const ScriptFieldKindFunctions& GetScriptFieldBinaryReadKind();

// Reads the instance's script fields (its class's cached list when the
// script cache is given).
void TransferScriptFields(BinaryRead& transfer, ScriptingObject* instance, ScriptingClass* klass,
                          MonoScriptCache* cache);
// The behaviour transfer's entry (ScriptFieldTransferSeams::binaryRead).
void TransferScriptFieldsBinaryRead(BinaryRead& transfer, ScriptingObject* instance, MonoScriptCache& cache);
