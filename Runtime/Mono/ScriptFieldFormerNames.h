#pragma once
// The former names of script fields (FormerlySerializedAsAttribute), which
// the versioned read also accepts for a field. They are gathered once, when
// a class's versioned-read list is built, keyed as the read's own rename
// table: {type name of the level that holds the field, field name} -> old
// names, where a level is the script class itself (its base classes' fields
// included), a nested class field's class or an array's element class.
//
// The table is kept with the list and installed on each read
// (VersionedRead::SetRenameTable); the global rename table is never written
// while objects load, since the loading thread reads it without a lock.

#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Serialize/SerializeConversions.h"

struct ScriptFieldCommandList;

struct ScriptFieldFormerNames
{
    FieldRenameTable table;
};

// Null when no field of the list has a former name.
ScriptFieldFormerNames* GatherScriptFieldFormerNames(ScriptingClass* klass, const ScriptFieldCommandList& list);
void FreeScriptFieldFormerNames(ScriptFieldFormerNames* names);
