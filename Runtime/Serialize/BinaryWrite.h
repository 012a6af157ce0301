#pragma once
// The write transfer kind: every field in native byte order through a
// CachedWriter, in transfer order, with no names and no padding other than
// the Align calls of the transfer routines. One thread.

#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/TransferBase.h"

class BinaryWrite : public TransferBase
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = true;
    static constexpr bool kIsStream = true;

    explicit BinaryWrite(uint32_t flags = 0) : TransferBase(flags) {}
    BinaryWrite(uint32_t flags, CacheWriterBase& sink) : TransferBase(flags) { m_Cache.InitWrite(sink); }

    void SetupWrite(CacheWriterBase& sink) { m_Cache.InitWrite(sink); }
    bool CompleteWriting() { return m_Cache.CompleteWriting(); }
    CachedWriter& GetCachedWriter() { return m_Cache; }

    template<class T>
    void Transfer(T& data, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template<class T>
    void TransferBasicData(T& data) { m_Cache.Write(data); }

    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t /*metaFlags*/ = 0)
    {
        typedef typename Container::value_type Element;
        int32_t count = static_cast<int32_t>(data.size());
        m_Cache.Write(count);
        if constexpr (IsBlockTransferable<Element>() && IsContiguousContainer<Container>())
        {
            if (count > 0)
                m_Cache.Write(data.data(), static_cast<size_t>(count) * sizeof(Element));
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
        int32_t count = static_cast<int32_t>(data.size());
        m_Cache.Write(count);
        for (auto& entry : data)
        {
            std::pair<typename Container::key_type, typename Container::mapped_type> pair(entry);
            Transfer(pair, "data");
        }
    }
    template<class Container>
    void TransferSTLStyleSet(Container& data, uint32_t /*metaFlags*/ = 0)
    {
        int32_t count = static_cast<int32_t>(data.size());
        m_Cache.Write(count);
        for (auto& entry : data)
        {
            typename Container::value_type element(entry);
            Transfer(element, "data");
        }
    }

    void Align() { m_Cache.Align(); }

    // Byte blobs: the size, then the bytes and Align.
    void TransferTypelessDataSize(int32_t& size, const char* /*name*/, uint32_t /*metaFlags*/ = 0) { m_Cache.Write(size); }
    void TransferTypelessDataBytes(int32_t size, const void* data)
    {
        if (size > 0 && data != nullptr)
            m_Cache.Write(data, static_cast<size_t>(size));
        m_Cache.Align();
    }

    // References: {m_FileID, m_PathID} in file form, else {instance ID, 0}.
    void TransferPPtr(int32_t& instanceID, const void* fieldAddress = nullptr);

private:
    CachedWriter m_Cache;
};
