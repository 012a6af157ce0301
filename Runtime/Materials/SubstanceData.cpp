/*
 * Implements lifetime and byte ownership for the records that procedural materials share. Graph
 * bytes have one of two owners: a SubstanceLinkedData that copied them, or a package's store, at
 * which the linked record then merely points. A linked graph is therefore taken in either through
 * CopyData, or through StoreLinkedData, GetLinkedData and UsePackageData in that order. Dropping
 * the last reference runs the destructor, which frees what the record itself owns.
 */
#include "Runtime/Materials/SubstanceData.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Materials/SubstanceSystem.h"
#include "Runtime/Serialize/TransferUtility.h"

void SubstanceRefCounted::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference;
    // acq_rel lets the deleting thread see the other holders' earlier writes.
    if (m_Count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TAVIX_DELETE(this, kMemSubstance);
}

SubstanceLinkedData* SubstanceLinkedData::Create()
{
    return TAVIX_NEW(SubstanceLinkedData, kMemSubstance)();
}

SubstanceLinkedData::~SubstanceLinkedData()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
    {
        system->UnregisterLinkedData(*this);
        // The handle is opened on m_Data, so it has to go before FreeData.
        if (engineHandle != nullptr)
            system->ReleaseEngineHandle(engineHandle);
    }
    engineHandle = nullptr;
    FreeData();
}

void SubstanceLinkedData::FreeData()
{
    if (m_Data != nullptr && !m_PackageOwned)
        TAVIX_FREE(kMemSubstance, m_Data);
    m_Data = nullptr;
    m_DataSize = 0;
    m_PackageOwned = false;
}

bool SubstanceLinkedData::CopyData(const uint8_t* bytes, size_t size)
{
    // The old bytes go first, so a false return leaves the record empty, and bytes must not point
    // into it.
    FreeData();
    if (bytes == nullptr || size == 0)
        return false;
    m_Data = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemSubstance, size, 32));
    if (m_Data == nullptr)
        return false;
    std::memcpy(m_Data, bytes, size);
    m_DataSize = size;
    return true;
}

// Takes no reference on the package: its store must outlive this use and keep the entry
// unreplaced.
void SubstanceLinkedData::UsePackageData(const uint8_t* bytes, size_t size)
{
    FreeData();
    m_Data = const_cast<uint8_t*>(bytes);
    m_DataSize = bytes != nullptr ? size : 0;
    m_PackageOwned = bytes != nullptr;
}

SubstancePackageData* SubstancePackageData::Create()
{
    return TAVIX_NEW(SubstancePackageData, kMemSubstance)();
}

SubstancePackageData::~SubstancePackageData()
{
    for (auto& entry : m_Store)
        TAVIX_FREE(kMemSubstance, entry.second.bytes);
}

bool SubstancePackageData::HasLinkedData(const std::string& prototypeName) const
{
    return m_Store.count(prototypeName) != 0;
}

bool SubstancePackageData::StoreLinkedData(const std::string& prototypeName, const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return false;
    // Copying before touching the map keeps an earlier graph intact when the allocation fails.
    uint8_t* copy = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemSubstance, size, 32));
    if (copy == nullptr)
        return false;
    std::memcpy(copy, bytes, size);
    StoredGraph& stored = m_Store[prototypeName];
    if (stored.bytes != nullptr)
        TAVIX_FREE(kMemSubstance, stored.bytes);
    stored.bytes = copy;
    stored.size = size;
    return true;
}

const uint8_t* SubstancePackageData::GetLinkedData(const std::string& prototypeName, size_t* size) const
{
    auto found = m_Store.find(prototypeName);
    if (size != nullptr)
        *size = found != m_Store.end() ? found->second.size : 0;
    return found != m_Store.end() ? found->second.bytes : nullptr;
}

SubstanceArchive::SubstanceArchive(int32_t memoryLabel, int32_t creationMode) : NamedObject(memoryLabel, creationMode)
{
    m_PackageData = SubstancePackageData::Create();
}

SubstanceArchive::~SubstanceArchive()
{
    if (m_PackageData != nullptr)
        m_PackageData->Release();
}

template<class TransferFunction>
void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The field named m_PackageData holds the assembly bytes alone; m_Store is not transferred.
    transfer.Transfer(m_PackageData->assembly, "m_PackageData");
    transfer.Align();
}

IMPLEMENT_OBJECT_CLASS(SubstanceArchive, false)
