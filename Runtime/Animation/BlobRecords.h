#pragma once
// The building blocks of the animation blobs (clip muscle constants,
// controller and avatar constants): trees of plain records that refer to
// each other by self-relative offsets, so a blob and everything it points to
// can be copied as one block of bytes and stays valid wherever it lands.
//
// - OffsetPtr<T>: a signed 64-bit distance from the field itself to its
//   target, 0 for null. Copying one copies the distance: copy whole blobs,
//   never a single record out of one.
// - BlobArray<T>: a counted array, a 32-bit count then an OffsetPtr to the
//   elements (null for 0 elements).
// - StaticArray<T, N>: a fixed array stored inline ("staticvector").
//
// Every record and element store of a blob comes from the transfer's
// allocator (TransferBase::GetAllocator), set by the blob's owner; nothing is
// freed on its own. How each kind transfers them:
// - an OffsetPtr is a node "OffsetPtr" with one child "data", the target;
//   the binary kinds store only the target's fields. A null pointer met by a
//   read or a write gets a new default target first (record alignment: 8,
//   or the record's own when larger); the versioned read only when the
//   stored data holds the field. The type tree walks a temporary default.
// - a blob array is a "vector" node ("Array": "size", "data"); the binary
//   form its count then the elements. A reader gives it fresh zero-filled
//   storage of the stored count (alignment 4, or the element's own), the
//   elements default-constructed, then reads them; earlier storage stays in
//   the allocator. Stored counts are checked against the bytes left first.
// - a static array is a "staticvector" node of the same shape; a writer
//   stores its capacity as the count, a reader keeps the first elements up
//   to the capacity and passes over the rest.
// When the allocator refuses, nothing is linked: the record or elements are
// read into temporaries (the stream stays in place) and the owner, which
// sees the refusal on its allocator (BlobLayoutAllocator), releases the blob.
// The reference-remap kind visits nothing: blobs hold no object references.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "Runtime/Animation/BlobMath.h"
#include "Runtime/Animation/ChainedAllocator.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace kinovar
{
template<class T>
class OffsetPtr
{
public:
    OffsetPtr() = default;

    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + static_cast<intptr_t>(m_Offset));
    }
    void Set(T* target)
    {
        m_Offset = target == nullptr ? 0 : int64_t(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this));
    }
    bool IsNull() const { return m_Offset == 0; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    int64_t GetOffset() const { return m_Offset; }

private:
    int64_t m_Offset = 0;
};

template<class T>
struct BlobArray
{
    uint32_t count = 0;
    OffsetPtr<T> data;

    T* begin() const { return data.Get(); }
    T* end() const { return data.Get() + count; }
    T& operator[](uint32_t index) const { return data.Get()[index]; }
};

template<class T, uint32_t N>
struct StaticArray
{
    static constexpr uint32_t kCapacity = N;
    T elements[N];

    T* begin() { return elements; }
    T* end() { return elements + N; }
    const T* begin() const { return elements; }
    const T* end() const { return elements + N; }
    T& operator[](uint32_t index) { return elements[index]; }
    const T& operator[](uint32_t index) const { return elements[index]; }
};

namespace memory
{
// Forwards to an allocator and, after its first refusal, refuses every
// request: the owner of a blob laid out through it knows afterwards whether
// any part is missing (Failed) and then releases the whole blob.
class BlobLayoutAllocator final : public Allocator
{
public:
    explicit BlobLayoutAllocator(Allocator& inner) : m_Inner(inner) {}
    void* Allocate(size_t size, size_t alignment) override
    {
        if (m_Failed)
            return nullptr;
        void* memory = m_Inner.Allocate(size, alignment);
        m_Failed = memory == nullptr;
        return memory;
    }
    void Deallocate(void* pointer) override { m_Inner.Deallocate(pointer); }
    bool Failed() const { return m_Failed; }

private:
    Allocator& m_Inner;
    bool m_Failed = false;
};
}

// A default record of T from the allocator (zero-filled first), or null.
template<class T>
T* CreateBlobRecord(memory::Allocator* allocator, size_t alignment = 8)
{
    if (allocator == nullptr)
        return nullptr;
    const size_t align = alignof(T) > alignment ? alignof(T) : alignment;
    void* memory = allocator->Allocate(sizeof(T), align);
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, sizeof(T));
    return new (memory) T();
}

// Fresh zero-filled storage of count default elements for the array; a
// count of 0 stores null. False (the array emptied) when refused.
template<class T>
bool ResizeBlobArray(BlobArray<T>& array, uint32_t count, memory::Allocator* allocator)
{
    array.count = 0;
    array.data.Set(nullptr);
    if (count == 0)
        return true;
    if (allocator == nullptr || uint64_t(count) * sizeof(T) > SIZE_MAX)
        return false;
    const size_t align = alignof(T) > 4 ? alignof(T) : 4;
    void* memory = allocator->Allocate(size_t(count) * sizeof(T), align);
    if (memory == nullptr)
        return false;
    std::memset(memory, 0, size_t(count) * sizeof(T));
    T* elements = static_cast<T*>(memory);
    for (uint32_t i = 0; i < count; ++i)
        new (elements + i) T();
    array.count = count;
    array.data.Set(elements);
    return true;
}
}

namespace blob_transfer
{
// Values whose stored bytes are their memory bytes (no padding): a native
// read copies runs of them as one block.
template<class T>
constexpr bool kReadsAsBlock = IsBlockTransferable<T>() || std::is_same_v<T, kinovar::float4>;

// Element transfers reach the traits with the streamed reader itself.
template<class TransferFunction>
constexpr bool kIsBinaryRead = std::is_base_of_v<StreamedBinaryRead<false>, TransferFunction> ||
                               std::is_base_of_v<StreamedBinaryRead<true>, TransferFunction>;
template<class TransferFunction>
constexpr bool kIsNativeBinaryRead = std::is_base_of_v<StreamedBinaryRead<false>, TransferFunction>;

// Bytes the stream of a read has left, for bounding counts and reservations.
template<class TransferFunction>
size_t BytesLeft(TransferFunction& transfer)
{
    if constexpr (kIsBinaryRead<TransferFunction>)
        return transfer.GetCachedReader().GetBytesLeft();
    else if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
    {
        const CachedReader& reader = transfer.GetCachedReader();
        return reader.GetMaximumPosition() - reader.GetMinimumPosition();
    }
    else
        return SIZE_MAX;
}
}

template<class T>
struct SerializeTraits<kinovar::OffsetPtr<T>>
{
    typedef kinovar::OffsetPtr<T> value_type;
    static const char* GetTypeString(const value_type*) { return "OffsetPtr"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr size_t MinimumStoredSize() { return SerializeTraits<T>::MinimumStoredSize(); }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, ReferenceRemap>)
            return;
        else if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerate>)
        {
            T temporary{};
            transfer.Transfer(temporary, "data");
        }
        else
        {
            T* target = data.Get();
            if (target == nullptr)
            {
                target = kinovar::CreateBlobRecord<T>(transfer.GetAllocator());
                data.Set(target);
            }
            if (target != nullptr)
                transfer.Transfer(*target, "data");
            else
            {
                // Refused: the stream moves on through a record linked nowhere.
                T temporary{};
                transfer.Transfer(temporary, "data");
            }
        }
    }
};

template<class T>
struct SerializeTraits<kinovar::BlobArray<T>>
{
    typedef kinovar::BlobArray<T> value_type;
    static const char* GetTypeString(const value_type*) { return "vector"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr size_t MinimumStoredSize() { return 4; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, ReferenceRemap>)
            return;
        else if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerate>)
        {
            T element{};
            transfer.BeginArrayField("Array", "Array", nullptr, 0);
            transfer.Transfer(element, "data");
            transfer.EndArrayField();
        }
        else if constexpr (std::is_same_v<TransferFunction, BinaryWrite>)
        {
            int32_t count = int32_t(data.count);
            transfer.GetCachedWriter().Write(count);
            T* elements = data.data.Get();
            if (elements == nullptr)
            {
                // A count without storage (a blob damaged before) writes as empty elements.
                T element{};
                for (int32_t i = 0; i < count; ++i)
                    transfer.Transfer(element, "data");
            }
            else if constexpr (IsBlockTransferable<T>())
            {
                if (count > 0)
                    transfer.GetCachedWriter().Write(elements, size_t(count) * sizeof(T));
            }
            else
            {
                for (int32_t i = 0; i < count; ++i)
                    transfer.Transfer(elements[i], "data");
            }
        }
        else if constexpr (blob_transfer::kIsBinaryRead<TransferFunction>)
        {
            int32_t count = 0;
            transfer.ReadCount(count, SerializeTraits<T>::MinimumStoredSize());
            ReadElements(data, uint32_t(count), transfer);
        }
        else
        {
            static_assert(std::is_same_v<TransferFunction, VersionedRead>);
            int32_t count = int32_t(data.count);
            if (!transfer.BeginArrayField("Array", "Array", count))
                return;
            if (!transfer.CheckStoredCount(count))
                count = 0;
            ReadElements(data, uint32_t(count), transfer);
            transfer.EndArrayField();
        }
    }

private:
    template<class TransferFunction>
    static void ReadElements(value_type& data, uint32_t count, TransferFunction& transfer)
    {
        if constexpr (blob_transfer::kIsNativeBinaryRead<TransferFunction> && blob_transfer::kReadsAsBlock<T>)
        {
            // The block read fills every byte (zeros past the end of the data).
            data.count = 0;
            data.data.Set(nullptr);
            if (count == 0)
                return;
            kinovar::memory::Allocator* allocator = transfer.GetAllocator();
            void* memory = allocator != nullptr ? allocator->Allocate(size_t(count) * sizeof(T), alignof(T) > 4 ? alignof(T) : 4)
                                                : nullptr;
            if (memory == nullptr)
            {
                transfer.GetCachedReader().Skip(size_t(count) * sizeof(T));
                return;
            }
            transfer.GetCachedReader().Read(memory, size_t(count) * sizeof(T));
            data.count = count;
            data.data.Set(static_cast<T*>(memory));
            return;
        }
        if (!kinovar::ResizeBlobArray(data, count, transfer.GetAllocator()))
        {
            T element{};
            for (uint32_t i = 0; i < count; ++i)
                transfer.Transfer(element, "data");
            return;
        }
        T* elements = data.data.Get();
        for (uint32_t i = 0; i < count; ++i)
            transfer.Transfer(elements[i], "data");
    }
};

template<class T, uint32_t N>
struct SerializeTraits<kinovar::StaticArray<T, N>>
{
    typedef kinovar::StaticArray<T, N> value_type;
    static const char* GetTypeString(const value_type*) { return "staticvector"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr size_t MinimumStoredSize() { return 4; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, ReferenceRemap>)
            return;
        else if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerate>)
        {
            T element{};
            transfer.BeginArrayField("Array", "Array", nullptr, 0);
            transfer.Transfer(element, "data");
            transfer.EndArrayField();
        }
        else if constexpr (std::is_same_v<TransferFunction, BinaryWrite>)
        {
            int32_t count = int32_t(N);
            transfer.GetCachedWriter().Write(count);
            for (T& element : data)
                transfer.Transfer(element, "data");
        }
        else if constexpr (blob_transfer::kIsBinaryRead<TransferFunction>)
        {
            int32_t count = 0;
            transfer.ReadCount(count, SerializeTraits<T>::MinimumStoredSize());
            if constexpr (blob_transfer::kIsNativeBinaryRead<TransferFunction> && blob_transfer::kReadsAsBlock<T>)
            {
                if (uint32_t(count) == N)
                {
                    transfer.GetCachedReader().Read(data.elements, sizeof(data.elements));
                    return;
                }
            }
            for (int32_t i = 0; i < count; ++i)
            {
                if (uint32_t(i) < N)
                    transfer.Transfer(data.elements[i], "data");
                else
                {
                    T surplus{};
                    transfer.Transfer(surplus, "data");
                }
            }
        }
        else
        {
            static_assert(std::is_same_v<TransferFunction, VersionedRead>);
            int32_t count = int32_t(N);
            if (!transfer.BeginArrayField("Array", "Array", count))
                return;
            if (!transfer.CheckStoredCount(count))
                count = 0;
            // Positions come from the stored tree: the surplus is not visited.
            const uint32_t kept = uint32_t(count) < N ? uint32_t(count) : N;
            for (uint32_t i = 0; i < kept; ++i)
                transfer.Transfer(data.elements[i], "data");
            transfer.EndArrayField();
        }
    }
};
