#include "Runtime/Serialize/BinaryWrite.h"

#include "Runtime/Serialize/TransferPPtr.h"

// Both branches write 4 plus 8 bytes, so a reference takes the same space with or without
// remapping.
void BinaryWrite::TransferPPtr(int32_t& instanceID, const void*)
{
    int32_t fileID = instanceID;
    int64_t pathID = 0;
    if (NeedsInstanceIDRemapping())
        InstanceIDToFileForm(instanceID, fileID, pathID);
    m_Cache.Write(fileID);
    m_Cache.Write(pathID);
}
