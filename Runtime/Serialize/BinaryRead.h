#pragma once
// The read transfer kinds: BinaryRead reads fields in native byte order,
// BinaryReadSwapped reverses every scalar and count after reading. Both read
// the current layout only (the versioned read handles older ones).
//
// Stored counts are checked before anything is allocated: a negative count,
// or one whose elements cannot fit in the bytes left of the read, is
// treated as corruption (logged once, the container left empty, the rest of
// the read returns zeros). One thread.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferBase.h"

template<bool kSwap>
class StreamedBinaryRead : public TransferBase
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;
    static constexpr bool kIsStream = true;

    explicit StreamedBinaryRead(uint32_t flags = 0, int32_t memoryLabel = kMemDefault)
        : TransferBase(flags), m_MemoryLabel(memoryLabel) {}

    CachedReader& GetCachedReader() { return m_Cache; }
    int32_t GetMemoryLabel() const { return m_MemoryLabel; }
    void SetMemoryLabel(int32_t label) { m_MemoryLabel = label; }
    bool ConvertEndianess() const { return kSwap; }

    template<class T>
    void Transfer(T& data, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template<class T>
    void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte;
            m_Cache.Read(byte);
            data = byte != 0;
        }
        else
        {
            m_Cache.Read(data);
            if constexpr (kSwap)
                SwapEndianBytes(data);
        }
    }

    // Reads a stored element count; false (count 0) when it is corrupt.
    bool ReadCount(int32_t& count, size_t minimumElementSize)
    {
        m_Cache.Read(count);
        if constexpr (kSwap)
            SwapEndianBytes(count);
        if (count < 0 || static_cast<uint64_t>(count) * minimumElementSize > m_Cache.GetBytesLeft())
        {
            m_Cache.ReportCorruption();
            count = 0;
            return false;
        }
        return true;
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t /*metaFlags*/ = 0)
    {
        typedef typename Container::value_type Element;
        int32_t count;
        ReadCount(count, SerializeTraits<Element>::MinimumStoredSize());
        PrepareContainerForRead(data, m_MemoryLabel);
        ResizeForRead(data, static_cast<size_t>(count));
        if constexpr (IsContiguousContainer<Container>() &&
                      (IsBlockTransferable<Element>() || (!kSwap && IsStoredAsInMemory<Element>())))
        {
            if (count > 0)
            {
                m_Cache.Read(data.data(), static_cast<size_t>(count) * sizeof(Element));
                if constexpr (kSwap)
                    SwapEndianArray(data.data(), sizeof(Element), static_cast<size_t>(count));
            }
        }
        else
        {
            for (auto& element : data)
                Transfer(element, "data");
        }
    }
    template<class Container>
    void TransferSTLStyleMap(Container& data, uint32_t /*metaFlags*/ = 0)
    {
        typedef std::pair<typename Container::key_type, typename Container::mapped_type> Pair;
        int32_t count;
        ReadCount(count, SerializeTraits<Pair>::MinimumStoredSize());
        data.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            Pair pair{};
            Transfer(pair, "data");
            data.insert(std::move(pair));
        }
    }
    template<class Container>
    void TransferSTLStyleSet(Container& data, uint32_t /*metaFlags*/ = 0)
    {
        typedef typename Container::value_type Element;
        int32_t count;
        ReadCount(count, SerializeTraits<Element>::MinimumStoredSize());
        data.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            Element element{};
            Transfer(element, "data");
            data.insert(std::move(element));
        }
    }

    void Align() { m_Cache.Align(); }

    // Byte blobs: the size (checked against the bytes left), then the bytes
    // into the destination or skipped when there is none, then Align.
    void TransferTypelessDataSize(int32_t& size, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        ReadCount(size, 1);
    }
    void TransferTypelessDataBytes(int32_t size, void* data)
    {
        if (size > 0)
        {
            if (data != nullptr)
                m_Cache.Read(data, static_cast<size_t>(size));
            else
                m_Cache.Skip(static_cast<size_t>(size));
        }
        m_Cache.Align();
    }

    // References: {m_FileID, m_PathID} mapped to an instance ID in file
    // form; else the instance ID, and 8 bytes dropped.
    void TransferPPtr(int32_t& instanceID, const void* /*fieldAddress*/ = nullptr)
    {
        int32_t fileID;
        int64_t pathID;
        TransferBasicData(fileID);
        TransferBasicData(pathID);
        instanceID = NeedsInstanceIDRemapping() ? MapFileAndPathID(fileID, pathID) : fileID;
    }

private:
    static int32_t MapFileAndPathID(int32_t fileID, int64_t pathID);

    CachedReader m_Cache;
    int32_t m_MemoryLabel;
};

class BinaryRead : public StreamedBinaryRead<false>
{
public:
    using StreamedBinaryRead<false>::StreamedBinaryRead;
};

class BinaryReadSwapped : public StreamedBinaryRead<true>
{
public:
    using StreamedBinaryRead<true>::StreamedBinaryRead;
};
