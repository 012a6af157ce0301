/*
 * Converts references between instance IDs and pairs of file ID and path ID, where path ID 0 means
 * null in both directions.
 */
#include "Runtime/Serialize/TransferPPtr.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"

int32_t FileFormToInstanceID(int32_t fileID, int64_t pathID)
{
    if (pathID == 0)
        return kInstanceIDNone;
    return LocalFileAndPathIDToInstanceID(fileID, pathID);
}

void InstanceIDToFileForm(int32_t instanceID, int32_t& fileID, int64_t& pathID)
{
    fileID = 0;
    pathID = 0;
    if (instanceID == kInstanceIDNone)
        return;
    InstanceIDToLocalFileAndPathID(instanceID, fileID, pathID);
    // Keeps null in its single form {0, 0}.
    if (pathID == 0)
        fileID = 0;
}
