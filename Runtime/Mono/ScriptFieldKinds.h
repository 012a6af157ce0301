#pragma once
// The kinds of serialized script fields: every serializable field of a
// script class, and every element of an array or list field, falls into one
// kind chosen from its managed type. The kind fixes the field's bytes and
// type-tree nodes in every transfer kind, so this one table is what each
// transfer kind's command chooser consults.
//
// Main thread, or a loading thread attached to the script runtime.

#include <cstdint>
#include "Runtime/Mono/ScriptingTypes.h"

struct CoreScriptingClasses;

enum ScriptFieldKind : uint8_t
{
    kScriptFieldNone = 0,
    kScriptFieldBool,
    kScriptFieldChar,
    kScriptFieldSInt8,
    kScriptFieldUInt8,  // also enumerations over unsigned 8-bit
    kScriptFieldSInt16,
    kScriptFieldUInt16,
    kScriptFieldSInt32,  // also enumerations over signed 32-bit
    kScriptFieldUInt32,
    kScriptFieldSInt64,
    kScriptFieldUInt64,
    kScriptFieldFloat,
    kScriptFieldDouble,
    kScriptFieldString,
    kScriptFieldVector3,
    kScriptFieldVector2,
    kScriptFieldVector4,
    kScriptFieldRect,
    kScriptFieldQuaternion,
    kScriptFieldMatrix4x4,
    kScriptFieldBounds,
    kScriptFieldColor,
    kScriptFieldColor32,
    kScriptFieldLayerMask,
    kScriptFieldAnimationCurve,
    kScriptFieldGradient,
    kScriptFieldRectOffset,
    kScriptFieldGUIStyle,
    kScriptFieldObjectReference,
    kScriptFieldKindCount
};

// Type-tree meta flags that the kinds set on a script field's own node.
enum : uint32_t
{
    kScriptFieldMetaFlag = 0x800,
    kScriptFieldBoolMetaFlag = 0x100,
    kScriptFieldCharMetaFlag = 0x2000000,
};

struct ScriptFieldKindInfo
{
    // Bytes of one stored value (the reference's 12), 0 when variable.
    int32_t storedSize;
    // Bytes of one value inside a managed array or object (references: a
    // pointer), 0 when not a plain value.
    int32_t managedSize;
    // Stored bytes equal managed bytes: arrays of it are read in one block.
    bool plainData;
    // The stream is aligned to 4 after a single value of this kind.
    bool alignAfter;
    // May hold references to engine objects (the reference remap keeps it).
    bool mayHoldReferences;
};

// One row per kind (commands read it while they run).
extern const ScriptFieldKindInfo kScriptFieldKindInfo[kScriptFieldKindCount];
inline const ScriptFieldKindInfo& GetScriptFieldKindInfo(ScriptFieldKind kind)
{
    return kScriptFieldKindInfo[kind < kScriptFieldKindCount ? kind : kScriptFieldNone];
}

struct ScriptFieldKindChoice
{
    ScriptFieldKind kind;
    // Added to the field's meta flags (0x100 booleans, 0x2000000 characters).
    uint32_t metaFlags;
};

// The kind of a value of the class (type kind: its ECMA-335 element type
// code), in the fixed order of tests: primitive kinds and strings; the
// engine's value types (Vector3, Vector2, Vector4, Rect, Quaternion,
// Matrix4x4, Bounds, Color, Color32, LayerMask); enumerations over signed
// 32-bit and unsigned 8-bit; AnimationCurve, Gradient, RectOffset; the GUI
// module's style class when the module reports one; classes deriving from
// the engine's Object. kScriptFieldNone otherwise (nested classes are told
// apart by the caller). Another enumeration is not serialized: the message
// "Unsupported enum type ..." is logged (error) naming the field's type (for
// an element, the array or list type), the field and its declaring class.
ScriptFieldKindChoice ChooseScriptFieldKind(ScriptingClass* klass, int32_t typeKind, const CoreScriptingClasses& core,
                                            ScriptingField* field);
