#pragma once
// The Metal device's per-draw constants: four 512 KiB shared buffers used in
// turn, one per frame (and the next one whenever the current fills). Each
// draw lays out a block of 256-byte aligned stage parts (BeginLayout,
// ReserveStage, EndLayout), programs write their values into the parts
// (StageData), BindStage points the encoder at them, and CopyForward starts
// the next draw's block as a copy of this one, so a draw only rewrites what
// changed. A buffer the GPU may still read (taken in a frame after the last
// completed one) is never written again: it is replaced by a new one.
//
// Sizes come from shader data: a stage part above 512 KiB, or a block that
// no buffer could hold, is refused (logged) and gets no constants; value
// writes check the stage's reserved size (StageSize).
//
// Threads: the device's thread. Allocates only when a buffer is replaced.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Platform/Metal/MetalCommandBuffer.h"

class ConstantBufferRing
{
public:
    enum
    {
        kBufferSize = 524288,
        kBufferCount = 4,
        kBlockAlignment = 256,
    };

    ConstantBufferRing() = default;
    ~ConstantBufferRing() { Reset(); }
    ConstantBufferRing(const ConstantBufferRing&) = delete;
    ConstantBufferRing& operator=(const ConstantBufferRing&) = delete;

    // Moves to the next buffer (frame start: also a new, empty block).
    void NextBuffer(bool frameStart = true);
    void BeginLayout();
    // False (logged) when the stage is outside 1-5 or the size above 512 KiB.
    bool ReserveStage(int32_t stage, uint32_t size);
    void EndLayout();
    // The stage's part of the current block; null outside 1-5 or before the
    // first buffer.
    uint8_t* StageData(int32_t stage);
    // Bytes reserved for the stage in the current block (0 when refused).
    uint32_t StageSize(int32_t stage) const;
    void BindStage(int32_t stage, MTLRenderCommandEncoder* encoder);
    void CopyForward();
    // Releases the four buffers.
    void Reset();

    uint32_t GetBlockStart() const { return m_BlockStart; }
    uint32_t GetBlockSize() const { return m_BlockSize; }
    uint32_t GetStageOffset(int32_t stage) const;
    uint32_t GetCurrentIndex() const { return m_Current; }
    MTLBuffer* GetBuffer(uint32_t index) const { return index < kBufferCount ? m_Buffers[index].Get() : nullptr; }
    MTLBuffer* GetCurrentBuffer() const { return m_Buffers[m_Current].Get(); }

private:
    static uint32_t Align(uint32_t size) { return (size + kBlockAlignment - 1) & ~uint32_t(kBlockAlignment - 1); }
    void RefuseLayout();

    uint32_t m_BlockStart = 0;
    uint32_t m_StageOffsets[kShaderTypeCount] = {};
    uint32_t m_StageSizes[kShaderTypeCount] = {};
    uint32_t m_BlockSize = 0;
    MetalRef<MTLBuffer> m_Buffers[kBufferCount];
    uint8_t* m_Contents = nullptr;
    // NextBuffer moves to m_Current + 1 first: the first call takes buffer 0.
    uint32_t m_Current = kBufferCount - 1;
    uint32_t m_TakenFrame[kBufferCount] = {};
};
