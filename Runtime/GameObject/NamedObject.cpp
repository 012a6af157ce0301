#include "Runtime/GameObject/NamedObject.h"

#include "Runtime/Serialize/TransferConstantString.h"
#include "Runtime/Serialize/TransferUtility.h"

void NamedObject::SetName(const char* name)
{
    // The same name again costs nothing and keeps the stored text.
    if (m_Name == name)
        return;
    m_Name.Assign(name, GetMemoryLabel());
}

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferConstantString(transfer, m_Name, "m_Name", GetMemoryLabel(), kHideInEditorMask);
}

// Subclasses call this body from their own transfers: one instance per kind.
template void NamedObject::Transfer<BinaryWrite>(BinaryWrite&);
template void NamedObject::Transfer<BinaryRead>(BinaryRead&);
template void NamedObject::Transfer<ReferenceRemap>(ReferenceRemap&);
template void NamedObject::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void NamedObject::Transfer<BinaryReadSwapped>(BinaryReadSwapped&);
template void NamedObject::Transfer<VersionedRead>(VersionedRead&);

IMPLEMENT_OBJECT_CLASS(NamedObject, true)

