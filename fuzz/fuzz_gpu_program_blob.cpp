// GPU program blobs: the type peek and the full read on arbitrary bytes,
// with a fresh keyword registry per input. A record that reads must hold
// only what its bytes can carry: program data no longer than the blob, slot
// bindings within the 28 input slots.

#include <cstdint>
#include <cstdlib>

#include "Runtime/Shaders/GpuProgramBlob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ShaderKeywordRegistry::Destroy();
    ShaderKeywordRegistry::Create();
    const uint32_t type = GetGpuProgramBlobType(data, data + size);
    GpuProgramBlobRecord* record = ReadGpuProgramBlob(data, data + size);
    if (record == nullptr)
        return 0;
    if (record->programType != type || record->programData.size() > size)
        abort();
    if ((record->channelBindings.slotMask >> VertexChannelBindings::kInputSlotCount) != 0)
        abort();
    for (int32_t slot = 0; slot < VertexChannelBindings::kInputSlotCount; ++slot)
    {
        const bool bound = (record->channelBindings.slotMask >> slot) & 1u;
        if (bound && record->channelBindings.slots[slot] >= 32)
            abort();
    }
    DeleteGpuProgramBlobRecord(record);
    return 0;
}
