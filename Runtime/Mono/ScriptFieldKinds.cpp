/*
 * Maps a managed field or element type to the kind that decides how it is stored, and holds the
 * table of each kind's sizes and traits. The choice runs from cheap to specific: the runtime's
 * type kind settles primitives and strings, then class identity settles the engine's value types,
 * then come enums, the engine's special classes and finally references to engine objects. The
 * first match wins, and a type that matches nothing gets the none kind with no meta flags.
 */
#include "Runtime/Mono/ScriptFieldKinds.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingFields.h"
#include "Runtime/Utilities/StringUtilities.h"

// {stored size, managed size, plain data, align after, may hold references}
const ScriptFieldKindInfo kScriptFieldKindInfo[kScriptFieldKindCount] = {
    {0, 0, false, false, false},    // none
    {1, 1, true, true, false},      // bool
    {2, 2, true, true, false},      // char
    {1, 1, true, true, false},      // SInt8
    {1, 1, true, true, false},      // UInt8
    {2, 2, true, true, false},      // SInt16
    {2, 2, true, true, false},      // UInt16
    {4, 4, true, false, false},     // SInt32
    {4, 4, true, false, false},     // UInt32
    {8, 8, true, false, false},     // SInt64
    {8, 8, true, false, false},     // UInt64
    {4, 4, true, false, false},     // float
    {8, 8, true, false, false},     // double
    {4, 8, false, false, false},    // string: at least its length
    {12, 12, true, false, false},   // Vector3
    {8, 8, true, false, false},     // Vector2
    {16, 16, true, false, false},   // Vector4
    {16, 16, true, false, false},   // Rect
    {16, 16, true, false, false},   // Quaternion
    {64, 64, false, false, false},  // Matrix4x4: stored row by row, held column by column
    {24, 24, true, false, false},   // Bounds
    {16, 16, true, false, false},   // Color
    {4, 4, true, false, false},     // Color32
    {4, 4, true, false, false},     // LayerMask
    {16, 8, false, false, false},   // AnimationCurve: at least its key count and three modes
    {68, 8, false, false, false},   // Gradient
    {16, 8, false, false, false},   // RectOffset
    {348, 8, false, false, true},   // GUIStyle: at least its empty name, states, offsets, font and settings
    {12, 8, false, false, true},    // object reference
};

ScriptFieldKindChoice ChooseScriptFieldKind(ScriptingClass* klass, int32_t typeKind, const CoreScriptingClasses& core,
                                            ScriptingField* field)
{
    switch (typeKind)
    {
        // Bool and char are the two kinds returned with a meta flag; UInt8 and UInt16 have the
        // same sizes in the table, but get 0 here.
        case kScriptingTypeBoolean: return {kScriptFieldBool, kScriptFieldBoolMetaFlag};
        case kScriptingTypeChar: return {kScriptFieldChar, kScriptFieldCharMetaFlag};
        case kScriptingTypeI1: return {kScriptFieldSInt8, 0};
        case kScriptingTypeU1: return {kScriptFieldUInt8, 0};
        case kScriptingTypeI2: return {kScriptFieldSInt16, 0};
        case kScriptingTypeU2: return {kScriptFieldUInt16, 0};
        case kScriptingTypeI4: return {kScriptFieldSInt32, 0};
        case kScriptingTypeU4: return {kScriptFieldUInt32, 0};
        case kScriptingTypeI8: return {kScriptFieldSInt64, 0};
        case kScriptingTypeU8: return {kScriptFieldUInt64, 0};
        case kScriptingTypeR4: return {kScriptFieldFloat, 0};
        case kScriptingTypeR8: return {kScriptFieldDouble, 0};
        case kScriptingTypeString: return {kScriptFieldString, 0};
        default: break;
    }
    // The cases above need no class, so a primitive or string is resolved even when klass is null;
    // everything below compares or queries the class.
    if (klass == nullptr)
        return {kScriptFieldNone, 0};

    // The engine's value types, in this order.
    const struct
    {
        ScriptingClass* klass;
        ScriptFieldKind kind;
    } valueTypes[] = {
        {core.vector3, kScriptFieldVector3},       {core.vector2, kScriptFieldVector2},
        {core.vector4, kScriptFieldVector4},       {core.rect, kScriptFieldRect},
        {core.quaternion, kScriptFieldQuaternion}, {core.matrix4x4, kScriptFieldMatrix4x4},
        {core.bounds, kScriptFieldBounds},         {core.color, kScriptFieldColor},
        {core.color32, kScriptFieldColor32},       {core.layerMask, kScriptFieldLayerMask},
    };
    // Matching is by class identity, so a user struct with the same fields as an engine type, or
    // even the same name, is not taken for it.
    for (const auto& row : valueTypes)
    {
        if (row.klass != nullptr && row.klass == klass)
            return {row.kind, 0};
    }

    // An enum takes the kind of its underlying integer, and just int and byte are accepted. An
    // enum declared over short, for example, passes both tests and ends as none, although a plain
    // short field is stored as SInt16.
    if (ScriptingClassIsEnum(klass))
    {
        const int32_t underlying = ScriptingTypeGetKind(ScriptingClassGetElementType(klass));
        if (underlying == kScriptingTypeI4)
            return {kScriptFieldSInt32, 0};
        if (underlying == kScriptingTypeU1)
            return {kScriptFieldUInt8, 0};
        // The message names the field and its declaring class, so it is logged only when the
        // caller passes a field; without one the enum is rejected silently.
        if (field != nullptr)
        {
            char* typeName = ScriptingTypeGetName(ScriptingFieldGetType(field));
            LogMessage(FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'",
                                    typeName != nullptr ? typeName : "", ScriptingFieldGetName(field),
                                    ScriptingClassGetName(ScriptingFieldGetParent(field)))
                           .c_str(),
                       0, "", 0, 1, 0);
            // The type name is a buffer this function has to release, and only after the message
            // has been formatted from it.
            ScriptingFree(typeName);
        }
        return {kScriptFieldNone, 0};
    }

    if (core.animationCurve != nullptr && klass == core.animationCurve)
        return {kScriptFieldAnimationCurve, 0};
    if (core.gradient != nullptr && klass == core.gradient)
        return {kScriptFieldGradient, 0};
    if (core.rectOffset != nullptr && klass == core.rectOffset)
        return {kScriptFieldRectOffset, 0};
    // The GUIStyle class comes from the IMGUI module rather than from the core classes. When the
    // module is absent or has no such class, the test is skipped and a GUIStyle field goes on to
    // the checks below.
    if (IIMGUI* imgui = GetIIMGUI())
    {
        void* style = imgui->GetGUIStyleClass();
        if (style != nullptr && style == klass)
            return {kScriptFieldGUIStyle, 0};
    }
    // Requires the plain class type kind as well as the base class, so a type reported under
    // another kind, such as an array, does not become an object reference here.
    if (typeKind == kScriptingTypeClass && core.object != nullptr && ScriptingClassIsSubclassOf(klass, core.object))
        return {kScriptFieldObjectReference, 0};
    // None does not by itself mean the field is dropped: nested serializable classes and arrays
    // also have no kind of their own in this function.
    return {kScriptFieldNone, 0};
}
