#pragma once
// Helpers of the settings tests: managers made and destroyed through the
// registry, an object written and read through each transfer kind, and the
// messages the log routine hands to its callbacks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "tests/Serialize/SerializeTestUtilities.h"
#include "tests/Support/LogCapture.h"

// A manager produced by the registry, destroyed (and its context slot
// emptied) at the end of the scope.
template<class T>
class ManagerHandle
{
public:
    explicit ManagerHandle(int32_t slot = -1) : m_Slot(slot)
    {
        m_Object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
        if (m_Slot >= 0)
            SetManagerPtrInContext(m_Slot, m_Object);
    }
    ~ManagerHandle()
    {
        if (m_Object != nullptr)
            Object::DestroySingleObject(m_Object);
    }
    ManagerHandle(const ManagerHandle&) = delete;
    ManagerHandle& operator=(const ManagerHandle&) = delete;

    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    T* get() const { return m_Object; }
    // Destroys the manager now (its slot empties itself).
    void Destroy()
    {
        if (m_Object != nullptr)
            Object::DestroySingleObject(m_Object);
        m_Object = nullptr;
    }

private:
    T* m_Object;
    int32_t m_Slot;
};

template<class T>
std::vector<uint8_t> WriteObject(T& object)
{
    return WriteBytes(object, T::GetClassStringStatic());
}

// Reads through the versioned read guided by a stored tree.
inline void ReadObjectVersioned(const std::vector<uint8_t>& bytes, const TypeTree& stored, Object& object)
{
    VectorCacheReader source(bytes, 7168);
    VersionedRead transfer;
    transfer.InitRead(stored.Root(), 0, bytes.size(), 0, kMemSerialization).InitRead(source, 0, bytes.size());
    TransferObjectVersioned(object, transfer);
}

// A stored tree as a file would hold it (through the flat form).
template<class T>
TypeTree StoredTreeOf(T& value, const char* typeName)
{
    TypeTree generated;
    GenerateTypeTree(value, typeName, generated, 0);
    std::vector<uint8_t> flat;
    generated.WriteFlat(flat);
    TypeTree tree;
    const uint8_t* cursor = flat.data();
    EXPECT_TRUE(TypeTree::Read(tree, cursor, flat.data() + flat.size(), 17, false));
    return tree;
}

// Writes `stored` (an older layout) and reads it into `object` by its tree.
template<class Stored>
void ReadOlderLayout(Stored& stored, Object& object)
{
    std::vector<uint8_t> bytes = WriteBytes(stored, Stored::GetTypeString());
    TypeTree tree = StoredTreeOf(stored, object.GetClassName());
    ReadObjectVersioned(bytes, tree, object);
}

size_t SwapStreamByTree(std::vector<uint8_t>& bytes, TypeTreeIterator node, size_t position);

// Checks the object's three reads against its own write: the read, the
// byte-swapped read of the same data in the other order, and the versioned
// read under the object's own tree each give an object that writes the
// same bytes again.
template<class T>
void ExpectReadsReproduceWrite(T& object)
{
    const std::vector<uint8_t> bytes = WriteObject(object);
    {
        ManagerHandle<T> read;
        const size_t end = ReadBytes<BinaryRead>(bytes, *read);
        EXPECT_EQ(bytes.size(), end);
        EXPECT_EQ(bytes, WriteObject(*read)) << "read";
    }
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    {
        std::vector<uint8_t> swapped = bytes;
        EXPECT_EQ(bytes.size(), SwapStreamByTree(swapped, tree.Root(), 0));
        ManagerHandle<T> read;
        ReadBytes<BinaryReadSwapped>(swapped, *read);
        EXPECT_EQ(bytes, WriteObject(*read)) << "swapped read";
    }
    {
        ManagerHandle<T> read;
        ReadObjectVersioned(bytes, tree, *read);
        EXPECT_EQ(bytes, WriteObject(*read)) << "versioned read";
    }
}
