/*
 * Holds constant tables giving the node layout of the engine's value types, and two lookups from a
 * field kind into them. Member arrays come first, then the forms pointing at them, and Bounds last
 * because its members point at the Vector3 form. Both lookups answer null for a kind they do not
 * cover, which DescribeValue relies on to try the next possibility. The tables are static, so
 * returned pointers stay valid and are not freed.
 */
#include "Runtime/Mono/ScriptFieldValueForms.h"

namespace
{
const uint32_t kVectorMetaFlag = 0x200000;
// Joins 0x400000 with 0x1, the bit the colour members also carry. It goes on the m_Bits member;
// the BitField node adds no flags.
const uint32_t kBitFieldMetaFlag = 0x400001;

// The index counts floats, not bytes: z has index 2 and so offset 8. The null form marks the
// member as a leaf.
#define TAVIX_FLOAT_MEMBER(name, index, flags) {name, "float", nullptr, 4 * (index), flags}
// The members argument must be a true array, since its size gives the count: 3 for kXYZ. A pointer
// would compile and give a wrong count.
#define TAVIX_FORM(typeName, version, flags, members) \
    {typeName, version, flags, members, int32_t(sizeof(members) / sizeof(members[0]))}

// Array order is node order, and the versioned read finds members by these names, so renaming one
// breaks its match with stored trees.
const ScriptValueMember kXY[] = {TAVIX_FLOAT_MEMBER("x", 0, 0), TAVIX_FLOAT_MEMBER("y", 1, 0)};
const ScriptValueMember kXYZ[] = {TAVIX_FLOAT_MEMBER("x", 0, 0), TAVIX_FLOAT_MEMBER("y", 1, 0),
                                  TAVIX_FLOAT_MEMBER("z", 2, 0)};
// Shared by Vector4f and Quaternionf, so a change here alters both.
const ScriptValueMember kXYZW[] = {TAVIX_FLOAT_MEMBER("x", 0, 0), TAVIX_FLOAT_MEMBER("y", 1, 0),
                                   TAVIX_FLOAT_MEMBER("z", 2, 0), TAVIX_FLOAT_MEMBER("w", 3, 0)};
const ScriptValueMember kRect[] = {TAVIX_FLOAT_MEMBER("x", 0, 0), TAVIX_FLOAT_MEMBER("y", 1, 0),
                                   TAVIX_FLOAT_MEMBER("width", 2, 0), TAVIX_FLOAT_MEMBER("height", 3, 0)};
// Stored row by row; held column by column (eRC is float 4C + R).
const ScriptValueMember kMatrix[] = {
    TAVIX_FLOAT_MEMBER("e00", 0, 0),  TAVIX_FLOAT_MEMBER("e01", 4, 0),  TAVIX_FLOAT_MEMBER("e02", 8, 0),
    TAVIX_FLOAT_MEMBER("e03", 12, 0), TAVIX_FLOAT_MEMBER("e10", 1, 0),  TAVIX_FLOAT_MEMBER("e11", 5, 0),
    TAVIX_FLOAT_MEMBER("e12", 9, 0),  TAVIX_FLOAT_MEMBER("e13", 13, 0), TAVIX_FLOAT_MEMBER("e20", 2, 0),
    TAVIX_FLOAT_MEMBER("e21", 6, 0),  TAVIX_FLOAT_MEMBER("e22", 10, 0), TAVIX_FLOAT_MEMBER("e23", 14, 0),
    TAVIX_FLOAT_MEMBER("e30", 3, 0),  TAVIX_FLOAT_MEMBER("e31", 7, 0),  TAVIX_FLOAT_MEMBER("e32", 11, 0),
    TAVIX_FLOAT_MEMBER("e33", 15, 0),
};
const ScriptValueMember kColor[] = {TAVIX_FLOAT_MEMBER("r", 0, 1), TAVIX_FLOAT_MEMBER("g", 1, 1),
                                    TAVIX_FLOAT_MEMBER("b", 2, 1), TAVIX_FLOAT_MEMBER("a", 3, 1)};
const ScriptValueMember kColor32[] = {{"rgba", "unsigned int", nullptr, 0, 1}};
const ScriptValueMember kBitField[] = {{"m_Bits", "unsigned int", nullptr, 0, kBitFieldMetaFlag}};

const ScriptValueForm kVector2Form = TAVIX_FORM("Vector2f", 1, kVectorMetaFlag, kXY);
const ScriptValueForm kVector3Form = TAVIX_FORM("Vector3f", 1, kVectorMetaFlag, kXYZ);
const ScriptValueForm kVector4Form = TAVIX_FORM("Vector4f", 1, kVectorMetaFlag, kXYZW);
const ScriptValueForm kQuaternionForm = TAVIX_FORM("Quaternionf", 1, kVectorMetaFlag, kXYZW);
const ScriptValueForm kRectForm = TAVIX_FORM("Rectf", 2, 0, kRect);
// Nodes follow the array's order but addresses follow the offsets: the second node, e01, sits at
// byte 16, while byte 4 holds e10.
const ScriptValueForm kMatrixForm = TAVIX_FORM("Matrix4x4f", 1, 0, kMatrix);
const ScriptValueForm kColorForm = TAVIX_FORM("ColorRGBA", 1, kVectorMetaFlag, kColor);
// Has the same type name as the float colour, so the version tells them apart: version 1 is four
// floats, version 2 one packed unsigned int.
const ScriptValueForm kColor32Form = TAVIX_FORM("ColorRGBA", 2, 0, kColor32);
const ScriptValueForm kBitFieldForm = TAVIX_FORM("BitField", 2, 0, kBitField);

// The extent starts after the centre's three floats, 3 * 4 = 12. Type names are null because the
// Vector3 form supplies its own.
const ScriptValueMember kBounds[] = {{"m_Center", nullptr, &kVector3Form, 0, 0},
                                     {"m_Extent", nullptr, &kVector3Form, 12, 0}};
const ScriptValueForm kBoundsForm = TAVIX_FORM("AABB", 1, 0, kBounds);

#undef TAVIX_FLOAT_MEMBER
#undef TAVIX_FORM
}

const ScriptValueForm* GetScriptValueForm(ScriptFieldKind kind)
{
    switch (kind)
    {
        case kScriptFieldVector3: return &kVector3Form;
        case kScriptFieldVector2: return &kVector2Form;
        case kScriptFieldVector4: return &kVector4Form;
        case kScriptFieldRect: return &kRectForm;
        case kScriptFieldQuaternion: return &kQuaternionForm;
        case kScriptFieldMatrix4x4: return &kMatrixForm;
        case kScriptFieldBounds: return &kBoundsForm;
        case kScriptFieldColor: return &kColorForm;
        case kScriptFieldColor32: return &kColor32Form;
        case kScriptFieldLayerMask: return &kBitFieldForm;
        default: return nullptr;
    }
}

const char* GetScriptScalarTypeName(ScriptFieldKind kind)
{
    switch (kind)
    {
        // Names are not unique to a kind: booleans share UInt8 and characters share UInt16, so the
        // kind cannot be recovered from the name.
        case kScriptFieldBool: return "UInt8";
        case kScriptFieldChar: return "UInt16";
        case kScriptFieldSInt8: return "SInt8";
        case kScriptFieldUInt8: return "UInt8";
        case kScriptFieldSInt16: return "SInt16";
        case kScriptFieldUInt16: return "UInt16";
        case kScriptFieldSInt32: return "int";
        case kScriptFieldUInt32: return "unsigned int";
        case kScriptFieldSInt64: return "SInt64";
        case kScriptFieldUInt64: return "UInt64";
        case kScriptFieldFloat: return "float";
        case kScriptFieldDouble: return "double";
        // Strings end up here too, as they are stored as an array and not as one scalar.
        default: return nullptr;
    }
}
