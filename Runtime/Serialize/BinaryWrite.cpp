#include "Runtime/Serialize/BinaryWrite.h"

#include "Runtime/Serialize/PPtrResolver.h"

void BinaryWrite::TransferPPtr(int32_t& instanceID)
{
    int32_t fileID = instanceID;
    int64_t pathID = 0;
    if (NeedsInstanceIDRemapping())
        InstanceIDToLocalFileAndPathIDOrNull(instanceID, fileID, pathID);
    m_Cache.Write(fileID);
    m_Cache.Write(pathID);
}
