#include "Runtime/GameObject/NamedObject.h"

#include <cstring>

#include "Runtime/Serialize/TransferUtility.h"

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    // The same name again costs nothing and keeps the stored string.
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.assign(name);
}

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
}

// Subclasses call this body from their own transfers: one instance per kind.
template void NamedObject::Transfer<BinaryWrite>(BinaryWrite&);
template void NamedObject::Transfer<BinaryRead>(BinaryRead&);
template void NamedObject::Transfer<ReferenceRemap>(ReferenceRemap&);
template void NamedObject::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void NamedObject::Transfer<BinaryReadSwapped>(BinaryReadSwapped&);
template void NamedObject::Transfer<VersionedRead>(VersionedRead&);

IMPLEMENT_OBJECT_CLASS(NamedObject, true)

