/*
 * Places shader constants in CPU-visible Metal buffers by moving a block window through them.
 * Stage offsets count from the block's start, so a block can move to another place or buffer
 * without its layout changing. A layout runs BeginLayout, ReserveStage for the stages used, then
 * EndLayout, which may switch buffers; StageData pointers are therefore taken after it, and again
 * after CopyForward. Whether a buffer can be reused is decided from the frame numbers in
 * MetalBackendState.
 */
#include "Runtime/GfxDevice/metal/ConstantBufferRing.h"

#include <cstring>

#include "Runtime/GfxDevice/metal/MetalBackendState.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

void ConstantBufferRing::NextBuffer(bool frameStart)
{
    MetalBackendState& state = GetMetalBackendState();
    const uint32_t frame = state.frameCounter.load(std::memory_order_relaxed);
    m_Current = (m_Current + 1) % kBufferCount;
    // With frame 5 the last completed, a buffer taken in frame 5 is reused, while one taken in
    // frame 6 is replaced. This also covers four moves within one frame, which come back to a
    // buffer filled earlier in that frame.
    if (!m_Buffers[m_Current] || m_TakenFrame[m_Current] > state.lastCompletedFrame.load(std::memory_order_relaxed))
    {
        // The GPU may still read the old one: Metal keeps it alive for the
        // command buffers that use it.
        MTLDevice* device = state.device.Get() != nullptr ? state.device.Get() : GetMetalSystemDefaultDevice();
        m_Buffers[m_Current].Adopt(device->newBufferWithLength(kBufferSize, 0));
        m_Buffers[m_Current]->label = FormatString("ConstBuffer_%i", int(frame));
    }
    m_TakenFrame[m_Current] = frame;
    m_Contents = static_cast<uint8_t*>(m_Buffers[m_Current]->contents());
    m_BlockStart = 0;
    // A move in mid-frame keeps offsets and sizes, because EndLayout and CopyForward still need
    // the block they describe.
    if (frameStart)
    {
        std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
        std::memset(m_StageSizes, 0, sizeof(m_StageSizes));
        m_BlockSize = 0;
    }
}

void ConstantBufferRing::BeginLayout()
{
    m_BlockStart += m_BlockSize;
    m_BlockSize = 0;
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
    std::memset(m_StageSizes, 0, sizeof(m_StageSizes));
}

bool ConstantBufferRing::ReserveStage(int32_t stage, uint32_t size)
{
    if (stage <= kShaderNone || stage >= kShaderTypeCount || size > kBufferSize)
    {
        ErrorString(FormatString("Metal: constant block of %u bytes for stage %d refused", size, stage));
        return false;
    }
    m_StageOffsets[stage] = m_BlockSize;
    m_StageSizes[stage] = size;
    // A 300-byte stage at offset 0 puts the next one at 512.
    m_BlockSize = Align(m_BlockSize + size);
    return true;
}

void ConstantBufferRing::RefuseLayout()
{
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
    std::memset(m_StageSizes, 0, sizeof(m_StageSizes));
    // With size 0 the next BeginLayout starts at the same place, so a refused block takes up no
    // room.
    m_BlockSize = 0;
}

void ConstantBufferRing::EndLayout()
{
    m_BlockSize = Align(m_BlockSize);
    if (m_BlockSize > kBufferSize)
    {
        ErrorString(FormatString("Metal: constant block of %u bytes refused", m_BlockSize));
        RefuseLayout();
        return;
    }
    // A block may end exactly at the buffer's end: 512 bytes from 523776 still fit, 768 move to
    // the next buffer.
    if (m_Contents == nullptr || m_BlockStart + m_BlockSize > kBufferSize)
        NextBuffer(false);
}

uint8_t* ConstantBufferRing::StageData(int32_t stage)
{
    if (stage <= kShaderNone || stage >= kShaderTypeCount || m_Contents == nullptr)
        return nullptr;
    return m_Contents + m_BlockStart + m_StageOffsets[stage];
}

uint32_t ConstantBufferRing::StageSize(int32_t stage) const
{
    return stage > kShaderNone && stage < kShaderTypeCount ? m_StageSizes[stage] : 0;
}

uint32_t ConstantBufferRing::GetStageOffset(int32_t stage) const
{
    return stage > kShaderNone && stage < kShaderTypeCount ? m_StageOffsets[stage] : 0;
}

void ConstantBufferRing::BindStage(int32_t stage, MTLRenderCommandEncoder* encoder)
{
    if (encoder == nullptr || !m_Buffers[m_Current])
        return;
    if (stage == kShaderVertex)
        encoder->setVertexBuffer(m_Buffers[m_Current].Get(), m_BlockStart + m_StageOffsets[kShaderVertex], 0);
    else
        encoder->setFragmentBuffer(m_Buffers[m_Current].Get(), m_BlockStart + m_StageOffsets[kShaderFragment], 0);
}

void ConstantBufferRing::CopyForward()
{
    if (m_BlockSize == 0 || m_Contents == nullptr)
        return;
    // The old buffer stays referenced until its block is copied.
    MetalRef<MTLBuffer> source(m_Buffers[m_Current].Get());
    const uint8_t* from = m_Contents + m_BlockStart;
    m_BlockStart += m_BlockSize;
    // NextBuffer sets the start back to 0 and changes m_Contents, so the source address had to be
    // taken before.
    if (m_BlockStart + m_BlockSize > kBufferSize)
        NextBuffer(false);
    std::memcpy(m_Contents + m_BlockStart, from, m_BlockSize);
}

void ConstantBufferRing::Reset()
{
    for (MetalRef<MTLBuffer>& buffer : m_Buffers)
        buffer.Reset();
    m_Contents = nullptr;
    m_BlockStart = 0;
    m_BlockSize = 0;
    m_Current = kBufferCount - 1;
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
    std::memset(m_StageSizes, 0, sizeof(m_StageSizes));
    std::memset(m_TakenFrame, 0, sizeof(m_TakenFrame));
}
