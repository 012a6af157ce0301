#pragma once
// Script fields read from binary data in native byte order (BinaryRead), or
// in the other byte order (BinaryReadSwapped: every 2-, 4- and 8-byte value
// reversed; Color32 keeps its four bytes in stored order): the read kinds'
// commands, run from the behaviour's transfer. The swapped kind's list is
// never cached: it is built at every transfer and freed after it.
//
// Stored bytes are untrusted: a negative count, or one whose elements
// cannot fit in the bytes left, is corrupt (one report, an empty array, no
// allocation from it); elements of a class that stores nothing are written
// as the count alone, which is corrupt only past 2^20; a reference stores the wrapper of the object it
// names only when that object is of the field's (element's) class, else
// null; a nested object that cannot be made still has its bytes consumed.
//
// On the loading thread (transfer flag 0x800000) allocations, constructors
// and callbacks run on that thread; references are answered from the
// instance-ID table under the object mutex, or loaded with it released.

#include "Runtime/Mono/ScriptingTypes.h"

class BinaryRead;
class BinaryReadSwapped;
class MonoScriptCache;
struct ScriptFieldKindFunctions;

const ScriptFieldKindFunctions& GetScriptFieldBinaryReadKind();
const ScriptFieldKindFunctions& GetScriptFieldBinaryReadSwappedKind();

// Reads the instance's script fields (its class's cached list when the
// script cache is given).
void TransferScriptFields(BinaryRead& transfer, ScriptingObject* instance, ScriptingClass* klass,
                          MonoScriptCache* cache);
// The behaviour transfer's entry (ScriptFieldTransferSeams::binaryRead).
void TransferScriptFieldsBinaryRead(BinaryRead& transfer, ScriptingObject* instance, MonoScriptCache& cache);

void TransferScriptFields(BinaryReadSwapped& transfer, ScriptingObject* instance, ScriptingClass* klass);
// ScriptFieldTransferSeams::binaryReadSwapped.
void TransferScriptFieldsBinaryReadSwapped(BinaryReadSwapped& transfer, ScriptingObject* instance,
                                           MonoScriptCache& cache);
