/*
 * Checks how a script field's object is obtained from a managed instance and how script arrays and
 * references appear in a type tree. The first test runs GetOrCreateFieldObject against a fake
 * accessor that keeps pointers in a byte array and counts creations. The second builds one tree
 * through nested BeginField and EndField calls, then compares its nodes, turned into indented
 * text, with a written list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "Runtime/Serialize/ScriptFieldTransfer.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

namespace
{
// Managed instances stand in as byte arrays holding pointers.
class FakeScriptAccess : public ScriptFieldAccess
{
public:
    int32_t GetFieldOffset(void*) override { return 24; }
    void* GetFieldClass(void*) override { return &fieldClass; }
    void* ReadObjectAt(void* instance, int32_t offset) override
    {
        // Reads are recorded but writes are not, so a check of lastOffset has to come before the
        // next ReadObjectAt call.
        lastOffset = offset;
        void* value;
        std::memcpy(&value, static_cast<char*>(instance) + offset, sizeof(value));
        return value;
    }
    void WriteObjectAt(void* instance, int32_t offset, void* value) override
    {
        std::memcpy(static_cast<char*>(instance) + offset, &value, sizeof(value));
    }
    void* CreateInstance(void*) override
    {
        // The same address comes back on each call, so a second creation shows in this counter and
        // not in the returned pointer.
        ++created;
        return &newObject;
    }
    int fieldClass = 0, newObject = 0, created = 0;
    int32_t lastOffset = -1;
};

void DescribeTwoFloats(TypeTreeGenerate& transfer, void*)
{
    float x = 0, y = 0;
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
}

std::vector<std::string> Lines(const TypeTree& tree)
{
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < tree.GetNodes().size(); ++i)
    {
        TypeTreeIterator it(&tree, i);
        lines.push_back(std::string(size_t(it->m_Level), ' ') + it.GetType() + " " + it.GetName() + " " +
                        std::to_string(it->m_ByteSize));
    }
    return lines;
}
}

TEST(ScriptFieldTransfer, FieldObjectIsFetchedOrCreatedAndStored)
{
    FakeScriptAccess access;
    alignas(8) char instance[64] = {};
    FieldObjectResult created = GetOrCreateFieldObject(access, nullptr, instance, false, true);
    EXPECT_TRUE(created.ok);
    EXPECT_EQ(&access.newObject, created.object);
    EXPECT_EQ(&access.fieldClass, created.scriptClass);
    EXPECT_EQ(24, access.lastOffset);

    // The pointer stored by the first call is now found at offset 24, so nothing new is created.
    FieldObjectResult again = GetOrCreateFieldObject(access, nullptr, instance, false, true);
    EXPECT_EQ(&access.newObject, again.object);
    EXPECT_EQ(1, access.created);

    alignas(8) char byValue[64] = {};
    GetOrCreateFieldObject(access, nullptr, byValue, true, false);
    // For a value instance the offset drops by the object header; with 16 bytes, 24 becomes 8, the
    // slot read on the next line.
    EXPECT_EQ(24 - kScriptObjectHeaderSize, access.lastOffset);
    EXPECT_EQ(nullptr, access.ReadObjectAt(byValue, 8)); // not stored

    FieldObjectResult none = GetOrCreateFieldObject(access, nullptr, nullptr, false, true);
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(nullptr, none.object);
    EXPECT_EQ(nullptr, none.scriptClass);
}

TEST(ScriptFieldTransfer, TypeTreesOfScriptArraysAndReferences)
{
    TypeTree tree;
    TypeTreeGenerate transfer(tree, 0);
    transfer.BeginField("Base", "MonoBehaviour", nullptr, 0);
    transfer.BeginField("m_Points", "vector", nullptr, 0);
    TypeTreeTransferScriptArray({"m_Points", "Point", 0, DescribeTwoFloats, nullptr}, transfer);
    transfer.EndField();
    transfer.BeginField("m_Unknown", "vector", nullptr, 0);
    TypeTreeTransferScriptArray({"m_Unknown", nullptr, 0, nullptr, nullptr}, transfer);
    transfer.EndField();
    TypeTreeTransferScriptPPtr({"m_Target", "Enemy", 0x40, nullptr, nullptr}, transfer);
    TypeTreeTransferScriptPPtrVector({"m_Targets", "Enemy", 0, nullptr, nullptr}, transfer);
    transfer.EndField();

    // Nodes stand in depth-first order, one leading space per level. Point takes 8 bytes from its
    // two floats and a PPtr 12 from 4 + 8; -1 marks a size that is not fixed.
    const std::vector<std::string> expected = {
        "MonoBehaviour Base -1",
        " vector m_Points -1", "  Array Array -1", "   int size 4", "   Point data 8", "    float x 4", "    float y 4",
        " vector m_Unknown -1", "  Array Array -1", "   int size 4", "   Generic Mono data 0",
        " PPtr<$Enemy> m_Target 12", "  int m_FileID 4", "  SInt64 m_PathID 8",
        " vector m_Targets -1", "  Array Array -1", "   int size 4", "   PPtr<$Enemy> data 12", "    int m_FileID 4",
        "    SInt64 m_PathID 8",
    };
    EXPECT_EQ(expected, Lines(tree));
    // Node 12 is m_FileID under m_Target: the 0x40 passed for the reference is handed down and
    // joined with the child's own 0x1.
    EXPECT_EQ(0x41u, tree.GetNodes()[12].m_MetaFlag);
    EXPECT_EQ("PPtr<$" + std::string(200, 'N') + ">", MakeScriptPPtrTypeName(std::string(200, 'N').c_str()));
}
