#pragma once
// The type-tree generation kind: describes a class's layout as a TypeTree by
// running its transfer routine. Each field becomes a node; a scalar's byte
// size is its width, a structure's the sum of its members (-1 when any is
// variable), arrays are variable. Align marks the last closed field with
// kAlignBytesFlag and the open one with kAnyChildUsesAlignBytesFlag. Fields
// whose address lies inside the object (or its script data) record their
// byte offset. One thread; the tree is owned by the caller.

#include <vector>

#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"

class TypeTreeGenerate : public TransferBase
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;
    static constexpr bool kIsStream = false;

    TypeTreeGenerate(TypeTree& tree, uint32_t flags);

    void SetObjectRange(const void* start, size_t size);
    void SetScriptDataRange(const void* start, size_t size);
    TypeTree& GetTypeTree() { return m_Tree; }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        BeginField(name, SerializeTraits<T>::GetTypeString(&data), &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndField();
    }
    template<class T>
    void TransferBasicData(T&) { SetCurrentByteSize(sizeof(T)); }

    template<class Container>
    void TransferSTLStyleArray(Container&, uint32_t metaFlags = 0)
    {
        typename Container::value_type element{};
        BeginArrayField("Array", "Array", nullptr, metaFlags);
        Transfer(element, "data");
        EndArrayField();
    }
    template<class Container>
    void TransferSTLStyleMap(Container&, uint32_t metaFlags = 0)
    {
        std::pair<typename Container::key_type, typename Container::mapped_type> element{};
        BeginArrayField("Array", "Array", nullptr, metaFlags);
        Transfer(element, "data");
        EndArrayField();
    }
    template<class Container>
    void TransferSTLStyleSet(Container&, uint32_t metaFlags = 0)
    {
        typename Container::value_type element{};
        BeginArrayField("Array", "Array", nullptr, metaFlags);
        Transfer(element, "data");
        EndArrayField();
    }

    void BeginField(const char* name, const char* typeName, const void* address, uint32_t metaFlags);
    void EndField();
    // An array node with its "size" child; the element follows as "data".
    void BeginArrayField(const char* name, const char* typeName, const void* sizeAddress, uint32_t metaFlags);
    void EndArrayField();
    void SetVersion(int version);
    void Align();
    // Sets the open node's byte size (scalars; callers with special widths).
    void SetCurrentByteSize(int32_t size);
    // Adds meta flags to the open node.
    void AddCurrentMetaFlags(uint32_t flags);

    // A byte blob: the "TypelessData" array of "UInt8", then Align.
    void TransferTypelessData(const char* name, uint32_t metaFlags);
    void TransferTypelessDataSize(int32_t&, const char* name, uint32_t metaFlags = 0) { TransferTypelessData(name, metaFlags); }
    void TransferTypelessDataBytes(int32_t, const void*) {}

    // A reference's two members, "m_FileID" (its byte offset is the
    // reference's place in the object) and "m_PathID".
    void TransferPPtr(int32_t& instanceID, const void* fieldAddress = nullptr);

private:
    struct OpenField
    {
        uint32_t node;
        int64_t lastClosedChild;
    };

    TypeTree& m_Tree;
    std::vector<OpenField> m_Stack;
    int32_t m_Counter;
    const uint8_t* m_ObjectStart;
    size_t m_ObjectSize;
    const uint8_t* m_ScriptStart;
    size_t m_ScriptSize;
};

// Resets the tree and fills it from a value's transfer, opened as the root
// field "Base" of the given type name. The object range is the value itself.
template<class T>
void GenerateTypeTree(T& data, const char* typeName, TypeTree& tree, uint32_t flags)
{
    tree.Reset();
    TypeTreeGenerate transfer(tree, flags);
    transfer.SetObjectRange(&data, sizeof(T));
    transfer.BeginField("Base", typeName, &data, 0);
    SerializeTraits<T>::Transfer(data, transfer);
    transfer.EndField();
}
