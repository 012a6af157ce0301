/*
 * Serializes PreloadData; the order of the transfer calls is the stored layout, so base data,
 * assets and dependencies must keep it.
 */
#include "Runtime/PersistentManager/PreloadData.h"

#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/TransferUtility.h"

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}

IMPLEMENT_OBJECT_CLASS(PreloadData, false)
