// GPU program blobs: the type peek and the full read on arbitrary bytes,
// with a fresh keyword registry and property-name table per input. A record that reads must hold
// only what its bytes can carry: program data no longer than the blob, slot
// bindings within the 28 input slots.

#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GpuProgramBlob.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

namespace
{
int DropConsoleLine(int32_t, const char*, va_list) { return 0; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Silenced = [] {
        SetConsoleHook(&DropConsoleLine);
        return true;
    }();
    (void)s_Silenced;
    ShaderKeywordRegistry::Destroy();
    ShaderKeywordRegistry::Create();
    CleanupShaderPropertyNames();
    InitializeShaderPropertyNames();
    const uint32_t type = GetGpuProgramBlobType(data, data + size);
    GpuProgramBlobRecord* record = ReadGpuProgramBlob(data, data + size);
    if (record == nullptr)
        return 0;
    if (record->programType != type || record->programData.size() > size)
        abort();
    // Buffer bindings size their list: never past the 64 allowed.
    if (record->parameters.GetBufferParams().size() > GpuProgramParameters::kMaxBufferBindings)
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
