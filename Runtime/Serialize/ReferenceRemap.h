#pragma once
// The reference-remap transfer kind: visits every object reference of an
// object and hands it, with the meta flags of the fields around it, to a
// GenerateIDFunctor; with write-back on, the functor's answer replaces the
// reference. Nothing is read or written. One thread.

#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/TransferBase.h"

class ReferenceRemap : public TransferBase
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;
    static constexpr bool kIsStream = false;

    ReferenceRemap(GenerateIDFunctor& functor, bool writeBack, uint32_t flags = 0)
        : TransferBase(flags), m_Functor(&functor), m_WriteBack(writeBack)
    {
        m_MetaFlagStack.push_back(0);
    }

    bool IsWriteBack() const { return m_WriteBack; }
    GenerateIDFunctor& GetFunctor() const { return *m_Functor; }

    // The meta flags in force: the union of the pushed fields' flags.
    uint32_t GetMetaFlags() const { return m_MetaFlagStack.back(); }
    void PushMetaFlag(uint32_t flags) { m_MetaFlagStack.push_back(m_MetaFlagStack.back() | flags); }
    void PopMetaFlag()
    {
        if (m_MetaFlagStack.size() > 1)
            m_MetaFlagStack.pop_back();
    }

    template<class T>
    void Transfer(T& data, const char* /*name*/, uint32_t metaFlags = 0)
    {
        if constexpr (SerializeTraits<T>::MightContainPPtr())
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != 0)
                PopMetaFlag();
        }
    }
    template<class T>
    void TransferBasicData(T&) {}

    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags = 0)
    {
        typedef typename Container::value_type Element;
        if constexpr (SerializeTraits<Element>::MightContainPPtr())
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            for (auto& element : data)
                Transfer(element, "data");
            if (metaFlags != 0)
                PopMetaFlag();
        }
    }
    // Keys of maps and sets may hold references too: the entries are
    // visited as copies and the container rebuilt when writing back.
    template<class Container>
    void TransferSTLStyleMap(Container& data, uint32_t /*metaFlags*/ = 0)
    {
        typedef std::pair<typename Container::key_type, typename Container::mapped_type> Pair;
        if constexpr (SerializeTraits<Pair>::MightContainPPtr())
        {
            Container result;
            for (auto& entry : data)
            {
                Pair pair(entry);
                Transfer(pair, "data");
                result.insert(std::move(pair));
            }
            if (m_WriteBack)
                data.swap(result);
        }
    }
    template<class Container>
    void TransferSTLStyleSet(Container& data, uint32_t /*metaFlags*/ = 0)
    {
        typedef typename Container::value_type Element;
        if constexpr (SerializeTraits<Element>::MightContainPPtr())
        {
            Container result;
            for (auto& entry : data)
            {
                Element element(entry);
                Transfer(element, "data");
                result.insert(std::move(element));
            }
            if (m_WriteBack)
                data.swap(result);
        }
    }

    void Align() {}
    void TransferTypelessDataSize(int32_t&, const char*, uint32_t = 0) {}
    void TransferTypelessDataBytes(int32_t, const void*) {}

    void TransferPPtr(int32_t& instanceID, const void* /*fieldAddress*/ = nullptr)
    {
        int32_t result = m_Functor->GenerateInstanceID(instanceID, GetMetaFlags());
        if (m_WriteBack)
            instanceID = result;
    }

private:
    GenerateIDFunctor* m_Functor;
    bool m_WriteBack;
    std::vector<uint32_t, StlAllocator<uint32_t, kMemTempAlloc>> m_MetaFlagStack;
};
