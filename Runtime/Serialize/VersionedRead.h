#pragma once
// The versioned read: reads an object whose stored layout (its stored type
// tree) differs from the one the running code generates. The class's own
// transfer routine runs unchanged; each field it asks for is looked up by
// name among the stored members of the open field (honouring registered
// renames), read at the position the stored tree gives it, converted when
// the stored type is another basic type, or left untouched when absent.
//
// Stored data is untrusted: every position is computed in 64 bits and
// clamped to the object's range, stored counts are checked against the
// bytes left before anything is allocated, and reads outside the range are
// caught by the CachedReader (logged once, zeros). One thread per context.

#include <climits>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"

class VersionedRead : public TransferBase
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;
    static constexpr bool kIsStream = false;

    // BeginField results.
    enum
    {
        kNotFound = 0,
        kMatchesType = 1,
        kFastPathMatchesType = 2,
        kNeedsConversion = -1,
    };

    VersionedRead();

    // Prepares a read of the object stored at [start, start + size) whose
    // layout is the stored tree below storedRoot; returns the reader, which
    // the caller initialises over the object's bytes with the same range.
    CachedReader& InitRead(TypeTreeIterator storedRoot, size_t startPosition, size_t size, uint32_t flags, int32_t memoryLabel);
    CachedReader& GetCachedReader() { return m_Cache; }
    int32_t GetMemoryLabel() const { return m_MemoryLabel; }
    bool ConvertEndianess() const { return (m_Flags & kSwapEndianess) != 0; }
    // A per-read rename table (consulted before the global one), or null.
    void SetRenameTable(const FieldRenameTable* table) { m_RenameTable = table; }
    const FieldRenameTable* GetRenameTable() const { return m_RenameTable; }

    int BeginField(const char* name, const char* typeName, ConversionFunction** conversion, bool acceptAnyType);
    void EndField();
    // Opens an array field and reads its "size" into count (unchanged when
    // "size" is absent); false when the field is absent.
    bool BeginArrayField(const char* name, const char* typeName, int32_t& count);
    void EndArrayField();
    // Whether the last lookup has been closed.
    bool DidReadLastField() const { return m_DidReadLastField; }
    // After BeginArrayField: false (and the read marked corrupt) when count
    // elements of the open array's stored element cannot fit in the bytes
    // left; a negative count is corrupt too.
    bool CheckStoredCount(int32_t count);

    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool IsStoredVersion(int version) const;
    bool IsStoredVersionAtMost(int version) const;
    // Replaces the requested type name of the open field (renames
    // registered for that type then apply to its members).
    void SetFieldTypeName(const char* typeName);

    // The open stored field and its absolute position.
    TypeTreeIterator GetCurrentStoredNode() const { return m_Stack.empty() ? TypeTreeIterator() : m_Stack.back().type; }
    size_t GetCurrentPosition() const { return m_Stack.empty() ? 0 : static_cast<size_t>(m_Stack.back().position); }
    // Reads a scalar of the open field's stored width at its position.
    template<class T>
    void ReadStoredValue(T& value)
    {
        m_Cache.ReadAt(value, GetCurrentPosition());
        if (ConvertEndianess())
            SwapEndianBytes(value);
    }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t /*metaFlags*/ = 0)
    {
        ConversionFunction* conversion = nullptr;
        int result = BeginField(name, SerializeTraits<T>::GetTypeString(&data), &conversion,
                                SerializeTraits<T>::AcceptsAnyStoredType());
        if (result == kNotFound)
            return;
        if (result > 0)
            SerializeTraits<T>::Transfer(data, *this);
        else if (conversion != nullptr)
            conversion(&data, *this);
        EndField();
    }
    template<class T>
    void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte;
            m_Cache.ReadAt(byte, GetCurrentPosition());
            data = byte != 0;
        }
        else
            ReadStoredValue(data);
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t /*metaFlags*/ = 0)
    {
        typedef typename Container::value_type Element;
        int32_t count = static_cast<int32_t>(data.size());
        if (!BeginArrayField("Array", "Array", count))
            return;
        if (!CheckStoredCount(count))
            count = 0;
        PrepareContainerForRead(data, m_MemoryLabel);
        ResizeForRead(data, static_cast<size_t>(count));
        if constexpr (IsBlockTransferable<Element>() && IsContiguousContainer<Container>())
        {
            if (count > 0)
                ReadBasicArray(data.data(), static_cast<size_t>(count));
        }
        else
        {
            for (auto& element : data)
                Transfer(element, "data");
        }
        EndArrayField();
    }
    template<class Container>
    void TransferSTLStyleMap(Container& data, uint32_t /*metaFlags*/ = 0)
    {
        typedef std::pair<typename Container::key_type, typename Container::mapped_type> Pair;
        int32_t count = static_cast<int32_t>(data.size());
        if (!BeginArrayField("Array", "Array", count))
            return;
        if (!CheckStoredCount(count))
            count = 0;
        data.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            Pair pair{};
            Transfer(pair, "data");
            data.insert(std::move(pair));
        }
        EndArrayField();
    }
    template<class Container>
    void TransferSTLStyleSet(Container& data, uint32_t /*metaFlags*/ = 0)
    {
        typedef typename Container::value_type Element;
        int32_t count = static_cast<int32_t>(data.size());
        if (!BeginArrayField("Array", "Array", count))
            return;
        if (!CheckStoredCount(count))
            count = 0;
        data.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            Element element{};
            Transfer(element, "data");
            data.insert(std::move(element));
        }
        EndArrayField();
    }

    // Positions come from the stored tree.
    void Align() {}

    // Byte blobs: the size from the stored "TypelessData" array (0 when
    // absent), the bytes from the position after it.
    void TransferTypelessDataSize(int32_t& size, const char* name, uint32_t metaFlags = 0);
    void TransferTypelessDataBytes(int32_t size, void* data);
    // Whether the last TransferTypelessDataSize found its field.
    bool DidFindTypelessData() const { return m_TypelessDataPosition >= 0; }

    // References: "m_FileID" and "m_PathID" looked up by name (a missing
    // member counts as 0), then mapped in file form.
    void TransferPPtr(int32_t& instanceID, const void* fieldAddress = nullptr);

private:
    struct StackedField
    {
        TypeTreeIterator type;
        const char* requestedType;
        int64_t position;
        int32_t expectedVersion;
        int64_t searchPosition;
        TypeTreeIterator searchMember;
    };
    struct ArrayPosition
    {
        int32_t index;
        int64_t cachedPosition;
        int32_t cachedIndex;
    };

    // Advances a stored position over one stored node (clamped to the end
    // of the object).
    int64_t SkipNode(TypeTreeIterator node, int64_t position);
    int64_t Clamp(int64_t position) const { return position < m_Start ? m_Start : (position > m_End ? m_End : position); }
    int32_t ReadStoredCount(int64_t position);
    void ReadBasicArray(void* data, size_t count, size_t elementSize, const char* typeName, bool isBool);
    template<class Element>
    void ReadBasicArray(Element* data, size_t count)
    {
        ReadBasicArray(data, count, sizeof(Element), SerializeTraits<Element>::GetTypeString(data), false);
    }

    CachedReader m_Cache;
    TypeTreeIterator m_StoredRoot;
    int64_t m_Start;
    int64_t m_End;
    int32_t m_MemoryLabel;
    const FieldRenameTable* m_RenameTable;
    bool m_DidReadLastField;
    std::vector<StackedField> m_Stack;
    std::vector<ArrayPosition> m_ArrayStack;
    int64_t m_TypelessDataPosition;
};
