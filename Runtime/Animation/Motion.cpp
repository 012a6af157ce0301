/*
 * Supplies what concrete motions share: links to their users, removal of those links on
 * destruction, and a stored form that adds nothing to the base class's, since Transfer only calls
 * the base body.
 */
#include "Runtime/Animation/Motion.h"

#include "Runtime/Serialize/TransferUtility.h"

IMPLEMENT_OBJECT_CLASS(Motion, true)

Motion::Motion(int32_t memoryLabel, int32_t creationMode) : NamedObject(memoryLabel, creationMode), m_UserList(this)
{
}

Motion::~Motion() = default;

void Motion::CleanupBeforeDestroy()
{
    // The links go first, while the object is still whole, so none is left when the base class
    // cleans up.
    m_UserList.Clear();
    Super::CleanupBeforeDestroy();
}

template<class TransferFunction>
void Motion::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

void Motion::AddUser(UserList& user)
{
    m_UserList.AddUser(user);
}

// AnimationClip's transfers call this body: one instance per kind.
template void Motion::Transfer<BinaryWrite>(BinaryWrite&);
template void Motion::Transfer<BinaryRead>(BinaryRead&);
template void Motion::Transfer<ReferenceRemap>(ReferenceRemap&);
template void Motion::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void Motion::Transfer<BinaryReadSwapped>(BinaryReadSwapped&);
template void Motion::Transfer<VersionedRead>(VersionedRead&);
