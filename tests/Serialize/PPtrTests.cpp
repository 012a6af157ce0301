/*
 * Checks how references between objects are stored, read back, remapped and followed. A reference
 * takes 12 bytes: in file form a 4-byte file ID and an 8-byte path ID, which the persistent object
 * loader translates from and to instance IDs; in memory form the instance ID itself comes first.
 * The fixture installs a loader backed by a small table and destroys the objects that its tests
 * make. Those objects belong to a class defined here, whose registration has to be in place before
 * the first of them is produced.
 */
#include <gtest/gtest.h>

#include <map>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/PersistentObjectLoader.h"
#include "Runtime/Serialize/CollectReferencedObjects.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TransferObjectPointer.h"
#include "tests/Serialize/SerializeTestUtilities.h"

// An engine class with one followed and one plain reference.
class LinkedObject : public EditorExtension
{
    // This ID must be the one given at registration and the one Make produces, since Make casts
    // the result to this class without a check.
    DECLARE_OBJECT_CLASS(LinkedObject, EditorExtension, ClassID(7))
public:
    LinkedObject(int32_t memoryLabel, int32_t creationMode) : EditorExtension(memoryLabel, creationMode) {}

    // The order here is the stored order: after the base come two references and an int, 12 + 12 +
    // 4 = 28 bytes. The strong mask is passed as a meta flag of the field; collection follows the
    // field that has it and passes over m_Weak.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Strong, "m_Strong", kStrongPPtrMask);
        TRANSFER(m_Weak);
        TRANSFER(m_Count);
    }

    PPtr<Object> m_Strong;
    PPtr<Object> m_Weak;
    int32_t m_Count = 0;
};
IMPLEMENT_OBJECT_CLASS(LinkedObject, false)

void RegisterSerializeTestClasses()
{
    AddClassRegistrationCallbacks(ClassID(7), &LinkedObject::RegisterClass, nullptr, nullptr, nullptr);
}

namespace
{
// Maps instance IDs to {file ID, path ID} pairs of one pretend file.
class TableLoader : public PersistentObjectLoader
{
public:
    std::map<InstanceID, std::pair<int32_t, int64_t>> table;

    InstanceID LookupInstanceID(const char*, int64_t) override { return 0; }
    // The loading calls find nothing, so a reference can resolve only to an object that already
    // exists in memory.
    Object* ReadObjectThreaded(InstanceID) override { return nullptr; }
    Object* LoadObject(InstanceID) override { return nullptr; }
    Object* FindPendingThreadedObject(InstanceID) override { return nullptr; }
    bool IsObjectAvailable(InstanceID) override { return false; }
    void MakeObjectUnpersistent(InstanceID, int32_t) override {}
    // An ID missing from the table gives the pair {0, 0}, which is also how a null reference is
    // stored.
    void InstanceIDToLocalFileAndPathID(InstanceID id, int32_t& fileID, int64_t& pathID) override
    {
        auto it = table.find(id);
        fileID = it == table.end() ? 0 : it->second.first;
        pathID = it == table.end() ? 0 : it->second.second;
    }
    InstanceID LocalFileAndPathIDToInstanceID(int32_t fileID, int64_t pathID) override
    {
        // Searches the table backwards by pair. If two IDs had the same pair, the lower ID would
        // win, because the map is walked in key order.
        for (auto& entry : table)
            if (entry.second == std::make_pair(fileID, pathID))
                return entry.first;
        // Not zero on purpose: a null pair that was wrongly looked up would come back as 1234 and
        // fail the test instead of passing for null.
        return 1234; // a pair this test does not know
    }
    void LoadObjectsThreaded(const InstanceID*, int32_t) override {}
    int32_t LoadFileCompletely(const char*) override { return 0; }
    void DoneLoadingManagers() override {}
};

class PPtrTest : public testing::Test
{
protected:
    void SetUp() override
    {
        loader.table[2] = {0, 7};
        // A negative path ID too large for 32 bits, so losing its upper half or its sign would
        // show.
        loader.table[4] = {1, -9000000000ll};
        SetPersistentObjectLoader(&loader);
    }
    void TearDown() override
    {
        // The loader is a member of the fixture, so the global pointer to it must be cleared
        // before the fixture goes away.
        SetPersistentObjectLoader(nullptr);
        for (Object* object : created)
            Object::DestroySingleObject(object);
    }
    // The object belongs to the fixture, which destroys it in TearDown; a test must not destroy it
    // itself.
    LinkedObject* Make()
    {
        Object* object = Object::Produce(ClassID(7), 0, kMemBaseObject, kCreateObjectDefault);
        created.push_back(object);
        return static_cast<LinkedObject*>(object);
    }

    TableLoader loader;
    std::vector<Object*> created;
};

struct RefList
{
    std::vector<PPtr<Object>> m_Refs;
    static const char* GetTypeString() { return "RefList"; }
    template<class T> void Transfer(T& transfer) { TRANSFER(m_Refs); }
};

// Records each reference it is asked about, in order and with its meta flags. An ID missing from
// the table is returned unchanged, so writing it back alters nothing.
struct Remapper : GenerateIDFunctor
{
    std::map<int32_t, int32_t> table;
    std::vector<std::pair<int32_t, uint32_t>> visited;
    int32_t GenerateInstanceID(int32_t id, uint32_t metaFlags) override
    {
        visited.push_back({id, metaFlags});
        auto it = table.find(id);
        return it == table.end() ? id : it->second;
    }
};
}

TEST_F(PPtrTest, StoredFormsOfNullUnknownAndFileReferences)
{
    RefList refs;
    // One of each kind: null, an object that the loader's table does not know, and one with a
    // place in a file.
    refs.m_Refs = {PPtr<Object>(), PPtr<Object>::FromInstanceID(-100), PPtr<Object>::FromInstanceID(4)};
    std::vector<uint8_t> file = WriteBytes(refs, "RefList", kReadWriteFromSerializedFile);
    ASSERT_EQ(4u + 3 * 12u, file.size());
    // Null and an object no file holds: 12 zero bytes each.
    EXPECT_EQ(std::vector<uint8_t>(24, 0), std::vector<uint8_t>(file.begin() + 4, file.begin() + 28));
    int32_t fileID;
    int64_t pathID;
    // The third reference starts at 4 + 2 * 12 = 28. Its path ID follows the file ID at once, at
    // 32, without padding to an 8-byte boundary.
    std::memcpy(&fileID, file.data() + 28, 4);
    std::memcpy(&pathID, file.data() + 32, 8);
    EXPECT_EQ(1, fileID);
    EXPECT_EQ(-9000000000ll, pathID);

    // Without the file flag the loader's table plays no part: the second reference, at 4 + 12 =
    // 16, keeps its instance ID of -100.
    std::vector<uint8_t> memory = WriteBytes(refs);
    ASSERT_EQ(4u + 3 * 12u, memory.size());
    EXPECT_EQ(std::vector<uint8_t>(12, 0), std::vector<uint8_t>(memory.begin() + 4, memory.begin() + 16));
    std::memcpy(&fileID, memory.data() + 16, 4);
    EXPECT_EQ(-100, fileID);

    RefList read;
    ReadBytes<BinaryRead>(file, read, kReadWriteFromSerializedFile);
    ASSERT_EQ(3u, read.m_Refs.size());
    EXPECT_EQ(0, read.m_Refs[0].GetInstanceID());
    // The ID -100 is lost in file form and comes back as null, as the stored zeros cannot be told
    // from a null reference.
    EXPECT_EQ(0, read.m_Refs[1].GetInstanceID());
    EXPECT_EQ(4, read.m_Refs[2].GetInstanceID());
}

TEST_F(PPtrTest, PairWithPathIDZeroIsNullWhateverTheFileID)
{
    std::vector<uint8_t> bytes(12, 0);
    // File ID 5 with path ID 0. The loader does not know this pair, so the read must recognise the
    // zero path ID itself.
    bytes[0] = 5;
    PPtr<Object> ref = PPtr<Object>::FromInstanceID(77);
    for (bool versioned : {false, true})
    {
        if (versioned)
        {
            TypeTree tree;
            GenerateTypeTree(ref, "PPtr<Object>", tree, 0);
            ReadVersioned(bytes, tree, ref, "PPtr<Object>", kReadWriteFromSerializedFile);
        }
        else
            ReadBytes<BinaryRead>(bytes, ref, kReadWriteFromSerializedFile);
        EXPECT_EQ(0, ref.GetInstanceID()) << versioned;
        // Puts a non-null ID back, so the second round also has to set the reference to null
        // rather than just find it so.
        ref.SetInstanceID(77);
    }
}

TEST_F(PPtrTest, StoredVectorOfAnotherReferenceTypeReadsByArithmetic)
{
    RefList refs;
    refs.m_Refs = {PPtr<Object>::FromInstanceID(2), PPtr<Object>::FromInstanceID(4), PPtr<Object>::FromInstanceID(2)};
    std::vector<uint8_t> bytes = WriteBytes(refs, "RefList", kReadWriteFromSerializedFile);
    TypeTree tree;
    GenerateTypeTree(refs, "RefList", tree, 0);
    // Nodes are numbered depth first: 0 is the root, 1 the vector, 2 its array, 3 the count and 4
    // the element. The check below guards the edit, which relies on that number.
    TypeTreeIterator data(&tree, 4);
    ASSERT_STREQ("PPtr<Object>", data.GetType());
    // Changes just the element's type name in the tree. The bytes and the sizes stay the same, so
    // the references must still be found 12 bytes apart.
    tree.GetNodes()[4].m_TypeStrOffset = tree.GetStringOffset("PPtr<Material>");
    RefList read;
    ReadVersioned(bytes, tree, read, "RefList", kReadWriteFromSerializedFile);
    ASSERT_EQ(3u, read.m_Refs.size());
    EXPECT_EQ(2, read.m_Refs[0].GetInstanceID());
    EXPECT_EQ(4, read.m_Refs[1].GetInstanceID());
    EXPECT_EQ(2, read.m_Refs[2].GetInstanceID());
}

TEST_F(PPtrTest, RemapVisitsEveryReferenceWithItsMetaFlagsAndWritesBack)
{
    LinkedObject* a = Make();
    a->m_Strong = PPtr<Object>::FromInstanceID(10);
    a->m_Weak = PPtr<Object>::FromInstanceID(20);
    Remapper remapper;
    remapper.table[10] = 11;
    remapper.table[20] = 21;
    {
        // With false the functor is asked about each reference, but its answers are not written
        // back; the second pass with true stores them.
        ReferenceRemap look(remapper, false);
        a->VirtualRedirectTransfer(look);
        EXPECT_EQ(10, a->m_Strong.GetInstanceID());
    }
    // Exactly two visits, in the order of Transfer: the int and the base class add none.
    ASSERT_EQ(2u, remapper.visited.size());
    EXPECT_EQ(std::make_pair(10, uint32_t(kStrongPPtrMask)), remapper.visited[0]);
    EXPECT_EQ(std::make_pair(20, 0u), remapper.visited[1]);
    ReferenceRemap write(remapper, true);
    a->VirtualRedirectTransfer(write);
    EXPECT_EQ(11, a->m_Strong.GetInstanceID());
    EXPECT_EQ(21, a->m_Weak.GetInstanceID());
}

TEST_F(PPtrTest, CollectionFollowsStrongReferencesOnceThroughCycles)
{
    LinkedObject* a = Make();
    LinkedObject* b = Make();
    LinkedObject* c = Make();
    // The objects a and b refer to each other strongly, which is the cycle, while a and c are
    // linked by weak references alone. Starting from a collects a and b; starting from c collects
    // just c, so the starting object is itself part of the result.
    a->m_Strong = PPtr<Object>(b);
    b->m_Strong = PPtr<Object>(a);
    a->m_Weak = PPtr<Object>(c);
    c->m_Weak = PPtr<Object>(a);

    std::set<int32_t> collected;
    CollectReferencedObjects(a, collected);
    EXPECT_EQ((std::set<int32_t>{a->GetInstanceID(), b->GetInstanceID()}), collected);

    collected.clear();
    CollectReferencedObjects(c, collected);
    EXPECT_EQ((std::set<int32_t>{c->GetInstanceID()}), collected);
}

TEST_F(PPtrTest, EngineObjectsTransferThroughTheirSlots)
{
    LinkedObject* a = Make();
    LinkedObject* b = Make();
    a->m_Strong = PPtr<Object>(b);
    a->m_Count = 42;

    TypeTree tree;
    GenerateTypeTree(*a, tree, 0);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("Base", root.GetName());
    EXPECT_STREQ("LinkedObject", root.GetType());
    EXPECT_EQ(28, root->m_ByteSize);
    // The third child is the int, because the base class adds no node before the two references.
    TypeTreeIterator count = root.Children().Next().Next();
    EXPECT_STREQ("m_Count", count.GetName());
    // The node's byte offset is the field's distance from the start of the object in memory, not
    // its place in the stored bytes, which would be 24.
    EXPECT_EQ(int32_t(reinterpret_cast<char*>(&a->m_Count) - reinterpret_cast<char*>(a)), count.GetByteOffset());

    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite write(0, writer);
    a->VirtualRedirectTransfer(write);
    // Writing has to be completed before the blocks are collected, so that they hold the last
    // bytes too.
    write.CompleteWriting();
    std::vector<uint8_t> bytes = CollectBlocks(writer);
    EXPECT_EQ(28u, bytes.size());

    LinkedObject* copy = Make();
    VectorCacheReader source(bytes, 256);
    VersionedRead read;
    read.InitRead(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).InitRead(source, 0, bytes.size());
    TransferObjectVersioned(*copy, read);
    EXPECT_EQ(bytes.size(), read.GetCachedReader().End());
    // The conversion looks up the object by its instance ID, and b is still alive, so the copy
    // refers to the same object and not to a copy of it.
    EXPECT_EQ(b, static_cast<Object*>(copy->m_Strong));
    EXPECT_EQ(42, copy->m_Count);
}

namespace
{
// Holds plain pointers instead of PPtrs. They are stored in the same 12-byte form, but must be
// turned into objects during the read, as no ID is kept to resolve later.
struct PointerHolder
{
    std::vector<LinkedObject*> m_Children;
    LinkedObject* m_Father = nullptr;
    template<class T> void Transfer(T& transfer)
    {
        TransferObjectPointerArray(transfer, m_Children);
        TransferObjectPointer(m_Father, transfer);
    }
};

// Calls the holder's Transfer directly, so the reader has to be given its source first. Returns
// the position where reading ended, which callers can compare with the size.
template<class Kind>
size_t ReadPointers(const std::vector<uint8_t>& bytes, PointerHolder& holder, uint32_t flags)
{
    VectorCacheReader source(bytes, 256);
    Kind transfer(flags, kMemSerialization);
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    holder.Transfer(transfer);
    return transfer.GetCachedReader().End();
}
}

TEST_F(PPtrTest, DirectObjectPointersResolveWhileReading)
{
    LinkedObject* a = Make();
    LinkedObject* b = Make();
    PointerHolder written;
    written.m_Children = {a, nullptr, b};
    written.m_Father = b;
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite write(0, writer);
    written.Transfer(write);
    write.CompleteWriting();
    std::vector<uint8_t> bytes = CollectBlocks(writer);
    ASSERT_EQ(4u + 3 * 12 + 12, bytes.size());
    EXPECT_EQ(std::vector<uint8_t>(12, 0), std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 28));

    PointerHolder read;
    // More entries than are stored, none of them null: the read has to shrink the array to three
    // and overwrite the middle one with null.
    read.m_Children = {b, b, b, b, b};
    EXPECT_EQ(bytes.size(), ReadPointers<BinaryRead>(bytes, read, 0));
    EXPECT_EQ((std::vector<LinkedObject*>{a, nullptr, b}), read.m_Children);
    EXPECT_EQ(b, read.m_Father);

    // File form through the persistent manager's mapping.
    loader.table[a->GetInstanceID()] = {0, 11};
    BlockMemoryCacheWriter fileWriter(kMemSerialization);
    BinaryWrite fileWrite(kReadWriteFromSerializedFile, fileWriter);
    written.Transfer(fileWrite);
    fileWrite.CompleteWriting();
    std::vector<uint8_t> fileBytes = CollectBlocks(fileWriter);
    int64_t pathID;
    // The first child follows the 4-byte count, and its path ID follows its 4-byte file ID, hence
    // offset 8.
    std::memcpy(&pathID, fileBytes.data() + 8, 8);
    EXPECT_EQ(11, pathID);
    PointerHolder fromFile;
    ReadPointers<BinaryRead>(fileBytes, fromFile, kReadWriteFromSerializedFile);
    EXPECT_EQ(a, fromFile.m_Children[0]);
    EXPECT_EQ(nullptr, fromFile.m_Children[2]); // b has no place in a file
}

TEST_F(PPtrTest, DirectPointerArrayCountsAreChecked)
{
    // The reader swaps bytes: 0 and -1 stay the same, while 1000 (0x000003E8) arrives as
    // 0xE8030000, which is negative as an int. A zero count is valid and leaves 12 zero bytes for
    // the father, just enough to read without a report.
    for (int32_t count : {0, -1, 1000})
    {
        std::vector<uint8_t> bytes(16, 0);
        std::memcpy(bytes.data(), &count, 4);
        PointerHolder read;
        // Starts with one child, so an empty array afterwards shows that the read cleared it, for
        // a rejected count as well as for zero.
        read.m_Children = {Make()};
        LogCapture log;
        ReadPointers<BinaryReadSwapped>(bytes, read, 0);
        int logged = log.Count(kOutOfBoundsText);
        EXPECT_TRUE(read.m_Children.empty()) << count;
        EXPECT_EQ(count == 0 ? 0 : 1, logged) << count;
    }
}
