/*
 * Defines the reference mapping out of line and instantiates the native and byte-swapped readers
 * that use it.
 */
#include "Runtime/Serialize/BinaryRead.h"

#include "Runtime/Serialize/TransferPPtr.h"

template<bool kSwap>
int32_t StreamedBinaryRead<kSwap>::MapFileAndPathID(int32_t fileID, int64_t pathID)
{
    return FileFormToInstanceID(fileID, pathID);
}

template class StreamedBinaryRead<false>;
template class StreamedBinaryRead<true>;
