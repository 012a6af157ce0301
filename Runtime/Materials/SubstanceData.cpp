#include "Runtime/Materials/SubstanceData.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/TransferUtility.h"

void SubstanceRefCounted::Release()
{
    if (m_Count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TAVIX_DELETE(this, kMemSubstance);
}

SubstanceLinkedData* SubstanceLinkedData::Create()
{
    return TAVIX_NEW(SubstanceLinkedData, kMemSubstance)();
}

SubstancePackageData* SubstancePackageData::Create()
{
    return TAVIX_NEW(SubstancePackageData, kMemSubstance)();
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
    transfer.Transfer(m_PackageData->assembly, "m_PackageData");
    transfer.Align();
}

IMPLEMENT_OBJECT_CLASS(SubstanceArchive, false)
