/*
 * Stores the object's fields through one template that serves reading and writing alike, and
 * registers the class from the class table.
 */
#include "Runtime/BaseClasses/PreloadData.h"

#include "Runtime/BaseClasses/GeneratedClassList.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/TransferUtility.h"

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    // The base's fields come first in the stored data.
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}

// Registered from the class table: its registered base is NamedObject.
void PreloadData::RegisterClass()
{
    RegisterBuiltinClassFromTable(kClassPreloadData);
}

IMPLEMENT_OBJECT_FACTORY(PreloadData, false)
IMPLEMENT_OBJECT_SERIALIZE(PreloadData)
