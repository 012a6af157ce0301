/*
 * Checks type trees from generation to storage: the node layout of AllKinds, the string tables,
 * the flat and recursive stored forms, comparison and navigation. Trees come from GenerateTypeTree
 * or from nodes written by hand, and names are resolved through a TypeTreeIterator because nodes
 * hold just string offsets. Stored forms are read with a cursor, so the tests check how far it
 * moved as well as the result. Several tests address AllKinds nodes by number and depend on the
 * order of its fields.
 */
#include <gtest/gtest.h>

#include "Runtime/Serialize/CommonString.h"
#include "tests/Serialize/SerializeFixtures.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
// Index and version are not listed because the test derives them: the index equals the position in
// the table, and the version is 2 for the root and 1 elsewhere.
struct ExpectedNode
{
    int level;
    const char* type;
    const char* name;
    // A struct of fixed parts has their sum, such as 8 for the int and float pair or 12 for a
    // PPtr. One varying part makes the parents -1 as well, up to the root.
    int byteSize;
    // Set on the node whose children are the count and one element description. For a vector or
    // string that is the inner Array node; TypelessData carries it itself.
    int isArray;
    // 0x4000 marks a node followed by alignment, and 0x8000 its ancestors. For a string the inner
    // Array has 0x4000 and the string above it 0x8000.
    uint32_t metaFlags;
};

// The layout of AllKinds, written out by hand.
const ExpectedNode kAllKindsNodes[] = {
    {0, "AllKinds", "Base", -1, 0, 0x8000},
    {1, "bool", "m_Bool", 1, 0, 0x4000},
    {1, "SInt8", "m_SInt8", 1, 0, 0},
    {1, "UInt8", "m_UInt8", 1, 0, 0},
    {1, "SInt16", "m_SInt16", 2, 0, 0},
    {1, "UInt16", "m_UInt16", 2, 0, 0x4000},
    {1, "int", "m_Int", 4, 0, 0},
    {1, "unsigned int", "m_UInt", 4, 0, 0},
    {1, "SInt64", "m_SInt64", 8, 0, 0},
    {1, "UInt64", "m_UInt64", 8, 0, 0},
    {1, "float", "m_Float", 4, 0, 0},
    {1, "double", "m_Double", 8, 0, 0},
    {1, "string", "m_String", -1, 0, 0x8000},
    {2, "Array", "Array", -1, 1, 0x4001},
    {3, "int", "size", 4, 0, 0x1},
    {3, "char", "data", 1, 0, 0x1},
    {1, "vector", "m_IntArray", -1, 0, 0},
    {2, "Array", "Array", -1, 1, 0},
    {3, "int", "size", 4, 0, 0},
    {3, "int", "data", 4, 0, 0},
    {1, "vector", "m_Structs", -1, 0, 0x8000},
    {2, "Array", "Array", -1, 1, 0x8000},
    {3, "int", "size", 4, 0, 0},
    {3, "InnerStruct", "data", -1, 0, 0x8000},
    {4, "float", "x", 4, 0, 0},
    {4, "string", "label", -1, 0, 0x8000},
    {5, "Array", "Array", -1, 1, 0x4001},
    {6, "int", "size", 4, 0, 0x1},
    {6, "char", "data", 1, 0, 0x1},
    {1, "map", "m_Map", -1, 0, 0x8000},
    {2, "Array", "Array", -1, 1, 0x8000},
    {3, "int", "size", 4, 0, 0},
    {3, "pair", "data", -1, 0, 0x8000},
    {4, "string", "first", -1, 0, 0x8000},
    {5, "Array", "Array", -1, 1, 0x4001},
    {6, "int", "size", 4, 0, 0x1},
    {6, "char", "data", 1, 0, 0x1},
    {4, "int", "second", 4, 0, 0},
    {1, "set", "m_Set", -1, 0, 0x4000},
    {2, "Array", "Array", -1, 1, 0},
    {3, "int", "size", 4, 0, 0},
    {3, "SInt16", "data", 2, 0, 0},
    {1, "pair", "m_Pair", 8, 0, 0},
    {2, "int", "first", 4, 0, 0},
    {2, "float", "second", 4, 0, 0},
    {1, "TypelessData", "m_Blob", -1, 1, 0x4000},
    {2, "int", "size", 4, 0, 0},
    {2, "UInt8", "data", 1, 0, 0},
    {1, "StreamingInfo", "m_StreamData", -1, 0, 0x8000},
    {2, "unsigned int", "offset", 4, 0, 0},
    {2, "unsigned int", "size", 4, 0, 0},
    {2, "string", "path", -1, 0, 0x8000},
    {3, "Array", "Array", -1, 1, 0x4001},
    {4, "int", "size", 4, 0, 0x1},
    {4, "char", "data", 1, 0, 0x1},
    {1, "StreamedResource", "m_Resource", -1, 0, 0x8000},
    {2, "string", "m_Source", -1, 0, 0x8001},
    {3, "Array", "Array", -1, 1, 0x4001},
    {4, "int", "size", 4, 0, 0x1},
    {4, "char", "data", 1, 0, 0x1},
    {2, "UInt64", "m_Offset", 8, 0, 0x1},
    {2, "UInt64", "m_Size", 8, 0, 0x1},
    {1, "PPtr<Object>", "m_Ref", 12, 0, 0},
    {2, "int", "m_FileID", 4, 0, 0x1},
    {2, "SInt64", "m_PathID", 8, 0, 0x1},
    {1, "vector", "m_Refs", -1, 0, 0x40},
    {2, "Array", "Array", -1, 1, 0x40},
    {3, "int", "size", 4, 0, 0x40},
    {3, "PPtr<Object>", "data", 12, 0, 0x40},
    {4, "int", "m_FileID", 4, 0, 0x41},
    {4, "SInt64", "m_PathID", 8, 0, 0x41},
};

struct OneInt
{
    int32_t m_Value = 0;
    static const char* GetTypeString() { return "OneInt"; }
    template<class T> void Transfer(T& transfer) { TRANSFER(m_Value); }
};

// Reuses the name m_Speed for a second field and hides the field between them from the numbering,
// so one tree covers both the sharing of names and the index counter.
struct TwoUnusualNames
{
    int32_t m_Speed = 0;
    float m_Pace = 0;
    std::pair<int32_t, int32_t> m_Nested;
    static const char* GetTypeString() { return "TwoUnusualNames"; }
    template<class T> void Transfer(T& transfer)
    {
        TRANSFER(m_Speed);
        transfer.Transfer(m_Pace, "m_Speed2", kHideInNumbering);
        transfer.Transfer(m_Nested.first, "m_Speed");
    }
};

// Goes through the flat form, since that lets the caller choose the string buffer that the node
// offsets point into. Node initialisers run version, level, array mark, type offset, name offset,
// byte size, index and meta flags. The result has passed the checks in TypeTree::Read, so the
// nodes must form a valid tree.
TypeTree MakeTree(std::initializer_list<TypeTreeNode> nodes, const std::string& buffer)
{
    TypeTree tree;
    tree.GetNodes().assign(nodes.begin(), nodes.end());
    std::vector<uint8_t> flat;
    tree.WriteFlat(flat);
    // Replace the (empty) buffer with the given one.
    flat.resize(8 + 24 * nodes.size());
    // The flat form starts with the node count and the buffer size, 4 bytes each, followed by 24
    // bytes per node and the strings. The resize above kept the header and nodes, so the size at
    // offset 4 must be updated to match the new buffer.
    uint32_t size = static_cast<uint32_t>(buffer.size());
    std::memcpy(flat.data() + 4, &size, 4);
    flat.insert(flat.end(), buffer.begin(), buffer.end());
    TypeTree result;
    const uint8_t* cursor = flat.data();
    result.GetNodes().clear();
    EXPECT_TRUE(TypeTree::Read(result, cursor, flat.data() + flat.size(), 17, false));
    return result;
}

// Builds the flat form without TypeTree's own writer, so a reading test does not depend on
// WriteFlat. Nodes are copied as raw memory, which requires TypeTreeNode to match the stored
// 24-byte record.
std::vector<uint8_t> FlatBytes(std::initializer_list<TypeTreeNode> nodes, const std::string& buffer)
{
    std::vector<uint8_t> flat;
    uint32_t count = static_cast<uint32_t>(nodes.size()), size = static_cast<uint32_t>(buffer.size());
    flat.resize(8);
    std::memcpy(flat.data(), &count, 4);
    std::memcpy(flat.data() + 4, &size, 4);
    for (const TypeTreeNode& node : nodes)
        flat.insert(flat.end(), reinterpret_cast<const uint8_t*>(&node), reinterpret_cast<const uint8_t*>(&node) + 24);
    flat.insert(flat.end(), buffer.begin(), buffer.end());
    return flat;
}

// The top bit tells an offset into the common string table from one into the tree's own buffer:
// C(55) is 0x80000037 and names Base, while a plain 0 is the start of the tree's buffer.
constexpr uint32_t C(uint32_t offset) { return offset | 0x80000000u; }
}

TEST(TypeTree, CommonStringTableIsByteExact)
{
    // 19 bytes cover both names with their terminators, 5 for the first and 14 for the second.
    EXPECT_EQ(0, std::memcmp(kCommonStringBuffer, "AABB\0AnimationClip", 19));
    struct Check { const char* text; int offset; };
    // Nodes store these offsets, so inserting or resizing one entry would change the meaning of
    // those after it. The last name starts at 1015 and has 26 characters and a terminator, which
    // puts the closing empty string at 1042.
    for (Check c : {Check{"Array", 49}, {"Base", 55}, {"data", 106}, {"int", 222}, {"PPtr<Object>", 633},
                    {"size", 795}, {"string", 840}, {"TypelessData", 894}, {"unsigned int", 934}, {"vector", 981},
                    {"m_ScriptingClassIdentifier", 1015}, {"", 1042}})
    {
        EXPECT_EQ(c.offset, FindCommonStringOffset(c.text)) << c.text;
        EXPECT_STREQ(c.text, kCommonStringBuffer + c.offset);
    }
    EXPECT_EQ(-1, FindCommonStringOffset("m_NotCommon"));
}

TEST(TypeTree, GeneratedTreeMatchesTheLayoutWrittenByHand)
{
    AllKinds data;
    TypeTree tree;
    GenerateTypeTree(data, "AllKinds", tree, 0);
    const TypeTree::Nodes& nodes = tree.GetNodes();
    // Stops the test on a mismatch, since the loop below uses one index for both arrays.
    ASSERT_EQ(std::size(kAllKindsNodes), nodes.size()) << tree.Dump();
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const ExpectedNode& e = kAllKindsNodes[i];
        TypeTreeIterator it(&tree, static_cast<uint32_t>(i));
        EXPECT_EQ(e.level, nodes[i].m_Level) << i;
        EXPECT_STREQ(e.type, it.GetType()) << i;
        EXPECT_STREQ(e.name, it.GetName()) << i;
        EXPECT_EQ(e.byteSize, nodes[i].m_ByteSize) << i;
        EXPECT_EQ(e.isArray, nodes[i].m_IsArray) << i;
        EXPECT_EQ(e.metaFlags, nodes[i].m_MetaFlag) << i;
        EXPECT_EQ(static_cast<int>(i), nodes[i].m_Index) << i;
        EXPECT_EQ(i == 0 ? 2 : 1, nodes[i].m_Version) << i;
    }
    // Byte offsets of fields that live inside the object.
    EXPECT_EQ(0, TypeTreeIterator(&tree, 0).GetByteOffset());
    // The tree was generated from data, so the expected offset is the distance between the field's
    // address and the object's.
    EXPECT_EQ(static_cast<int32_t>(reinterpret_cast<const char*>(&data.m_Int) - reinterpret_cast<const char*>(&data)), TypeTreeIterator(&tree, 6).GetByteOffset());
    // Node 63 is m_FileID, the first child of m_Ref, and is expected at the offset of m_Ref
    // itself. Node 64, m_PathID, has no offset inside the object.
    EXPECT_EQ(static_cast<int32_t>(reinterpret_cast<const char*>(&data.m_Ref) - reinterpret_cast<const char*>(&data)), TypeTreeIterator(&tree, 63).GetByteOffset());
    EXPECT_EQ(-1, TypeTreeIterator(&tree, 64).GetByteOffset());
    EXPECT_EQ(-1, TypeTreeIterator(&tree, 15).GetByteOffset()); // elements are not inside the object
}

TEST(TypeTree, OneIntClassAndItsStoredNames)
{
    OneInt data;
    TypeTree tree;
    GenerateTypeTree(data, "OneInt", tree, 0);
    ASSERT_EQ(2u, tree.GetNodes().size());
    const TypeTreeNode& root = tree.GetNodes()[0];
    const TypeTreeNode& field = tree.GetNodes()[1];
    EXPECT_EQ(0, root.m_Level);
    EXPECT_EQ(4, root.m_ByteSize);
    EXPECT_EQ(0, root.m_Index);
    EXPECT_EQ(C(55), root.m_NameStrOffset);
    EXPECT_EQ(0u, root.m_TypeStrOffset); // "OneInt" is the first text of the tree's buffer
    EXPECT_EQ(1, field.m_Level);
    EXPECT_EQ(4, field.m_ByteSize);
    EXPECT_EQ(1, field.m_Index);
    EXPECT_EQ(C(222), field.m_TypeStrOffset);
    // OneInt takes 7 bytes and m_Value 8, terminators included. Base and int are absent because
    // they are found in the common table.
    EXPECT_EQ(std::string("OneInt\0m_Value\0", 15), std::string(tree.GetStringBuffer().begin(), tree.GetStringBuffer().end()));
}

TEST(TypeTree, RepeatedNamesAreStoredOnceAndUnnumberedFieldsSkipTheCounter)
{
    TwoUnusualNames data;
    TypeTree tree;
    GenerateTypeTree(data, "TwoUnusualNames", tree, kSkipUnnumberedFieldsInTypeTree);
    const TypeTree::Nodes& nodes = tree.GetNodes();
    ASSERT_EQ(4u, nodes.size());
    // The first and third fields share the text at offset 16, right after the 15 characters and
    // terminator of the type name.
    EXPECT_EQ(nodes[1].m_NameStrOffset, nodes[3].m_NameStrOffset);
    EXPECT_EQ(std::string("TwoUnusualNames\0m_Speed\0m_Speed2\0", 33),
              std::string(tree.GetStringBuffer().begin(), tree.GetStringBuffer().end()));
    EXPECT_EQ(1, nodes[1].m_Index);
    // The hidden field gets -1 and does not use up a number, so the next field continues with 2.
    EXPECT_EQ(-1, nodes[2].m_Index);
    EXPECT_EQ(2, nodes[3].m_Index);
}

TEST(TypeTree, FlatFormSizeAndTruncation)
{
    std::vector<uint8_t> flat = FlatBytes({{1, 0, 0, C(55), 0, 4, 0, 0}, {1, 1, 0, C(222), 0, 4, 1, 0}}, std::string("Tenletter\0", 10));
    ASSERT_EQ(8u + 48u + 10u, flat.size());
    TypeTree tree;
    const uint8_t* cursor = flat.data();
    EXPECT_TRUE(TypeTree::Read(tree, cursor, flat.data() + flat.size(), 15, false));
    EXPECT_EQ(flat.data() + flat.size(), cursor);
    EXPECT_STREQ("Tenletter", tree.Root().GetName());

    // With one byte missing the read must fail and leave the cursor where it was, so that a caller
    // sees no partial progress.
    cursor = flat.data();
    EXPECT_FALSE(TypeTree::Read(tree, cursor, flat.data() + flat.size() - 1, 15, false));
    EXPECT_EQ(flat.data(), cursor);
}

TEST(TypeTree, FlatAndRecursiveFormsRoundTripInBothByteOrders)
{
    AllKinds data;
    TypeTree tree;
    GenerateTypeTree(data, "AllKinds", tree, 0);
    for (bool swap : {false, true})
    {
        for (int version : {17, 10, 9, 11, 2})
        {
            std::vector<uint8_t> bytes;
            // Version 10 uses the flat form but 11 is recursive again, so the choice of format
            // cannot be a simple comparison with 10.
            if (version == 17 || version == 10)
                tree.WriteFlat(bytes, swap);
            else
                tree.WriteRecursive(bytes, version, swap);
            TypeTree read;
            const uint8_t* cursor = bytes.data();
            ASSERT_TRUE(TypeTree::Read(read, cursor, bytes.data() + bytes.size(), version, swap)) << version << swap;
            EXPECT_EQ(bytes.data() + bytes.size(), cursor);
            // The stored form has to reproduce the structure, while IsEqual leaves some node data
            // out of the comparison.
            EXPECT_TRUE(TypeTree::IsEqual(tree.Root(), read.Root())) << version << swap;
            EXPECT_EQ(tree.GetNodes().size(), read.GetNodes().size());
        }
    }
}

TEST(TypeTree, RecursiveFormLimits)
{
    // A root with n "int" children, in the recursive form of version 9.
    auto build = [](int children, int depth) {
        std::vector<uint8_t> bytes;
        auto node = [&bytes](int childCount) {
            const char texts[] = "int\0x";
            // Six bytes hold two texts, the type int and the name x; the second terminator is the
            // one the compiler adds to the literal.
            bytes.insert(bytes.end(), texts, texts + 6);
            // The first value is the byte size and the last the child count, which tells the
            // reader how many nodes follow inside this one.
            int32_t values[6] = {4, 0, 0, 1, 0, childCount};
            bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(values), reinterpret_cast<uint8_t*>(values) + 24);
        };
        // Builds a chain of single-child nodes, then one node with the requested children. A depth
        // of 49 therefore gives 50 nested levels.
        for (int d = 0; d < depth; ++d)
            node(1);
        node(children);
        for (int i = 0; i < children; ++i)
            node(0);
        return bytes;
    };
    struct Case { int children; int depth; bool ok; };
    // Each limit is tested on both sides: 5000 children pass and 5001 fail; 50 nested levels pass
    // and 51 fail.
    for (Case c : {Case{5000, 0, true}, {5001, 0, false}, {0, 49, true}, {0, 50, false}})
    {
        std::vector<uint8_t> bytes = build(c.children, c.depth);
        TypeTree tree;
        const uint8_t* cursor = bytes.data();
        LogCapture log;
        bool ok = TypeTree::Read(tree, cursor, bytes.data() + bytes.size(), 9, false);
        int logged = log.Count("Fatal error while reading file. Header is invalid!");
        EXPECT_EQ(c.ok, ok) << c.children << " " << c.depth;
        // A refusal deep in the recursion must be reported once, not again by each level it
        // returns through.
        EXPECT_EQ(c.ok ? 0 : 1, logged);
    }
    // A name without its terminator fails.
    std::vector<uint8_t> cut = {'i', 'n', 't'};
    TypeTree tree;
    const uint8_t* cursor = cut.data();
    EXPECT_FALSE(TypeTree::Read(tree, cursor, cut.data() + cut.size(), 9, false));
}

TEST(TypeTree, StoredTreesWithBrokenStructureAreRejected)
{
    const std::string buffer("Name\0", 5);
    struct Case
    {
        const char* what;
        std::vector<TypeTreeNode> nodes;
    };
    // Each entry breaks one rule. Offset 5 is the first one outside the 5-byte buffer, and common
    // offset 1043 lies just past the closing empty string at 1042. The array has a count but lacks
    // the element node.
    const Case cases[] = {
        {"root not at level 0", {{1, 1, 0, C(55), C(55), 4, 0, 0}}},
        {"child two levels down", {{1, 0, 0, C(55), C(55), 4, 0, 0}, {1, 2, 0, C(222), 0, 4, 1, 0}}},
        {"second root", {{1, 0, 0, C(55), C(55), 4, 0, 0}, {1, 0, 0, C(222), 0, 4, 1, 0}}},
        {"text offset past the buffer", {{1, 0, 0, C(55), 5, 4, 0, 0}}},
        {"text without terminator", {{1, 0, 0, C(55), 2, 4, 0, 0}}},
        {"common offset past the table", {{1, 0, 0, C(1043), 0, 4, 0, 0}}},
        {"array without size and data", {{1, 0, 1, C(49), C(49), -1, 0, 0}, {1, 1, 0, C(222), C(795), 4, 1, 0}}},
        {"byte size below -1", {{1, 0, 0, C(55), C(55), -2, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> flat;
        uint32_t count = static_cast<uint32_t>(c.nodes.size()), size = static_cast<uint32_t>(buffer.size());
        // This case is selected by its label, so the two texts must stay the same. Offset 2 then
        // reads "me" up to the end of the buffer without finding a zero.
        if (std::string(c.what) == "text without terminator")
            size = 4; // "Name" without its zero
        flat.resize(8);
        std::memcpy(flat.data(), &count, 4);
        std::memcpy(flat.data() + 4, &size, 4);
        for (const TypeTreeNode& node : c.nodes)
            flat.insert(flat.end(), reinterpret_cast<const uint8_t*>(&node), reinterpret_cast<const uint8_t*>(&node) + 24);
        flat.insert(flat.end(), buffer.begin(), buffer.begin() + size);
        TypeTree tree;
        const uint8_t* cursor = flat.data();
        EXPECT_FALSE(TypeTree::Read(tree, cursor, flat.data() + flat.size(), 17, false)) << c.what;
    }
}

TEST(TypeTree, ComparisonIgnoresIndexAndFlagsOtherThanAlign)
{
    TypeTree base = MakeTree({{1, 0, 0, C(55), C(55), -1, 0, 0}, {1, 1, 0, C(222), 0, 4, 1, 0}}, std::string("Name\0", 5));
    // Differs from base in both indices and in flag 0x1, neither of which affects how the data is
    // laid out.
    TypeTree otherIndex = MakeTree({{1, 0, 0, C(55), C(55), -1, 7, 0}, {1, 1, 0, C(222), 0, 4, -1, 0x1}}, std::string("Name\0", 5));
    // The align flag does count, because padding moves the bytes that follow.
    TypeTree aligned = MakeTree({{1, 0, 0, C(55), C(55), -1, 0, 0}, {1, 1, 0, C(222), 0, 4, 1, 0x4000}}, std::string("Name\0", 5));
    TypeTree renamed = MakeTree({{1, 0, 0, C(55), C(55), -1, 0, 0}, {1, 1, 0, C(222), 0, 4, 1, 0}}, std::string("Nome\0", 5));
    TypeTree extraChild = MakeTree({{1, 0, 0, C(55), C(55), -1, 0, 0}, {1, 1, 0, C(222), 0, 4, 1, 0}, {1, 1, 0, C(222), 0, 4, 2, 0}}, std::string("Name\0", 5));
    EXPECT_TRUE(TypeTree::IsEqual(base.Root(), otherIndex.Root()));
    EXPECT_FALSE(TypeTree::IsEqual(base.Root(), aligned.Root()));
    EXPECT_FALSE(TypeTree::IsEqual(base.Root(), renamed.Root()));
    EXPECT_FALSE(TypeTree::IsEqual(base.Root(), extraChild.Root()));
    // Compared in both directions, so that a surplus child is noticed on either side.
    EXPECT_FALSE(TypeTree::IsEqual(extraChild.Root(), base.Root()));
}

TEST(TypeTree, IteratorWalksChildrenSiblingsAndFathers)
{
    AllKinds data;
    TypeTree tree;
    GenerateTypeTree(data, "AllKinds", tree, 0);
    TypeTreeIterator root = tree.Root();
    TypeTreeIterator first = root.Children();
    EXPECT_STREQ("m_Bool", first.GetName());
    // Last starts from a child and goes to the final sibling, not to the last node of the tree.
    EXPECT_STREQ("m_Refs", first.Last().GetName());
    TypeTreeIterator structs(&tree, 20);
    // The next sibling lies behind the whole subtree: m_Structs is node 20, its descendants take
    // 21 to 28, and m_Map is node 29.
    EXPECT_STREQ("m_Map", structs.Next().GetName());
    EXPECT_EQ(root, structs.Father());
    EXPECT_TRUE(root.Father().IsNull());
    EXPECT_TRUE(root.Next().IsNull());
    // A scalar has no children, which is how SwapStreamByTree recognises a value to reverse.
    EXPECT_TRUE(TypeTreeIterator(&tree, 1).Children().IsNull());
}
