#include "Runtime/GfxDevice/DynamicVBO.h"

#include <atomic>

#include "Runtime/Threads/CurrentThread.h"

namespace
{
std::atomic<uint32_t> s_CurrentFrame{0};
std::atomic<uint32_t> s_MainThreadChunkCounter{0};
// Used only by the one off-main-thread buffer (the render thread's).
uint32_t s_OffThreadChunkCounter = 0;
}

DynamicVBO::DynamicVBO() : m_OffMainThread(!CurrentThread::IsMainThread()) {}

uint32_t DynamicVBO::AdvanceFrame()
{
    s_MainThreadChunkCounter.store(0, std::memory_order_relaxed);
    return s_CurrentFrame.fetch_add(1, std::memory_order_acq_rel);
}

uint32_t DynamicVBO::GetCurrentFrame() { return s_CurrentFrame.load(std::memory_order_relaxed); }

// Only the off-main-thread buffer numbers its chunks with that counter:
// another buffer's new frame (the client's, on the main thread) leaves it.
void DynamicVBO::NewFrame(uint32_t)
{
    if (m_OffMainThread)
        s_OffThreadChunkCounter = 0;
}

DynamicVBOChunkHandle DynamicVBO::AllocateChunkHandle()
{
    DynamicVBOChunkHandle handle;
    if (m_OffMainThread)
    {
        handle.chunkNumber = s_OffThreadChunkCounter++;
        handle.frameIndex = DynamicVBOChunkHandle::kOffMainThreadStamp;
    }
    else
    {
        handle.chunkNumber = s_MainThreadChunkCounter.fetch_add(1, std::memory_order_acq_rel);
        handle.frameIndex = GetCurrentFrame() & 0x7FFFFFFFu;
    }
    return handle;
}
