// Any bytes replayed as a command stream on the recording device, with the
// temporary-texture pool and render textures available: replay must end
// cleanly (no read past the stream, no crash) whatever the IDs, records,
// counts and property-block sizes say, and the buffer's temporaries must all
// go back to the pool.

#include <cstdint>
#include <cstdlib>

#include "TextureFuzzSupport.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Textures/TempBufferPool.h"

namespace
{
void TearDown()
{
    GetTempBufferPool()->ReleaseAll();
    DestroyTempBufferPool();
    StopTextureFuzzEngine();
}

void SetUp()
{
    StartTextureFuzzEngine();
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderTextures = true;
    caps.maxRenderTextureSize = 256;
    caps.npotRenderTextures = kNPOTFull;
    for (bool& supported : caps.supportsRenderTextureFormat)
        supported = true;
    CreateTempBufferPool();
    std::atexit(&TearDown);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create("Fuzz");
    buffer->AppendRaw(data, size);
    ShaderPassContext context;
    buffer->Execute(context);
    buffer->Execute(context);
    buffer->ReleaseTemporaryRenderTextures();
    buffer->Release();
    if (GetTempBufferPool()->GetTakenCount() != 0)
        abort();
    GetTempBufferPool()->GarbageCollect(0);
    return 0;
}
