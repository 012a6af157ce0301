#pragma once
// The stored forms of the engine value types a script field can hold
// (Vector2/3/4, Rect, Quaternion, Matrix4x4, Bounds, Color, Color32,
// LayerMask): the node's type name, version and own meta flags, and each
// member's name, type, meta flags and place in the managed value. The type
// tree is generated from this table and the versioned read looks members up
// by the same names, so the two cannot drift apart.

#include <cstdint>

#include "Runtime/Mono/ScriptFieldKinds.h"

struct ScriptValueForm;

struct ScriptValueMember
{
    const char* name;
    // A leaf's type name ("float", "unsigned int"; 4 bytes each); null
    // when the member is itself a form.
    const char* typeName;
    const ScriptValueForm* form;
    // Byte offset of the member inside the managed value.
    int32_t offset;
    uint32_t metaFlags;
};

struct ScriptValueForm
{
    const char* typeName;
    int32_t version;
    // Added to the node's meta flags (0x200000 on vectors, quaternions and
    // float colours).
    uint32_t metaFlags;
    const ScriptValueMember* members;
    int32_t memberCount;
};

// The form of a value-type kind (kScriptFieldVector3 .. kScriptFieldLayerMask);
// null for any other kind.
const ScriptValueForm* GetScriptValueForm(ScriptFieldKind kind);

// The stored type name of a scalar kind ("UInt8" for booleans, "UInt16"
// for characters, "int", ...); null for any other kind.
const char* GetScriptScalarTypeName(ScriptFieldKind kind);
