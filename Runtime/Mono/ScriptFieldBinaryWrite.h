#pragma once
// Script fields written in native byte order (BinaryWrite): the write kind's
// commands, run from the behaviour's transfer, in the layout the binary read
// takes back.
//
// The write leaves the instance as it was, except that a null field or
// array element of a nested serializable class receives a new object (its
// constructor run), which stays. Null strings, references, wrapped values
// and arrays are written as empty or default values and stay null. A nested
// object that cannot be made is written from zeroed values, so the bytes
// still follow the class's layout.
//
// Runs on the writing thread; takes no lock.

#include "Runtime/Mono/ScriptingTypes.h"

class BinaryWrite;
class MonoScriptCache;
struct ScriptFieldKindFunctions;

const ScriptFieldKindFunctions& GetScriptFieldBinaryWriteKind();

// Writes the instance's script fields (its class's cached list when the
// script cache is given, else a list built for this write).
void TransferScriptFields(BinaryWrite& transfer, ScriptingObject* instance, ScriptingClass* klass,
                          MonoScriptCache* cache);
// The behaviour transfer's entry (ScriptFieldTransferSeams::binaryWrite).
void TransferScriptFieldsBinaryWrite(BinaryWrite& transfer, ScriptingObject* instance, MonoScriptCache& cache);
