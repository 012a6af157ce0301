/*
 * Keeps the contents of engine index and vertex buffers in GL buffers borrowed from
 * BufferManagerGLES. Update replaces everything in one call, while BeginWrite opens a range that
 * EndWrite must close before another can open. m_Writing tracks the open write, and m_Mapped tells
 * whether it goes through a GL mapping or through m_Staging. EnsureStorage may trade the GL buffer
 * for another, so a GL name fetched before a write can be stale after it.
 */
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"

#include <algorithm>

#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Write with invalidated range and explicit flushes; unsynchronised on top.
constexpr GLbitfield kMapWriteAccess = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT;
constexpr GLbitfield kMapWriteUnsynchronizedAccess = kMapWriteAccess | GL_MAP_UNSYNCHRONIZED_BIT;
// Write 2, invalidate range 4 and explicit flush 16 make 22; unsynchronised adds 32, giving 54.
static_assert(kMapWriteAccess == 22 && kMapWriteUnsynchronizedAccess == 54);

// GL buffers are sized in 32 bits.
constexpr size_t kMaxBufferBytes = 0xFFFFFFFFu;
}

// The common part is a second base class, so the pointer goes down to the concrete class first and
// the compiler adjusts it on the way up. Any kind other than index is taken as a vertex buffer.
DrawBufferCommonGLES* GetDrawBufferGLES(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    if (buffer->GetKind() == kGfxBufferKindIndex)
        return static_cast<IndexBufferGLES*>(static_cast<IndexBuffer*>(buffer));
    return static_cast<VertexBufferGLES*>(static_cast<VertexBuffer*>(buffer));
}

DrawBufferCommonGLES::~DrawBufferCommonGLES()
{
    // Unmapping comes first, so that the manager does not get back a buffer that is still mapped.
    if (m_Mapped && m_DataBuffer != nullptr)
        m_DataBuffer->Unmap();
    ReleaseDataBuffer();
}

GLuint DrawBufferCommonGLES::GetGLName() const { return m_DataBuffer != nullptr ? m_DataBuffer->GetBuffer() : 0; }

void DrawBufferCommonGLES::MarkUsed()
{
    if (m_DataBuffer != nullptr)
        m_DataBuffer->MarkUsed();
}

void DrawBufferCommonGLES::ReleaseDataBuffer()
{
    if (m_DataBuffer != nullptr)
        m_DataBuffer->Release();
    m_DataBuffer = nullptr;
}

void DrawBufferCommonGLES::EnsureStorage(size_t size)
{
    if (m_DataBuffer != nullptr && (m_DataBuffer->GetSize() < size || m_DataBuffer->IsInFlight()))
        ReleaseDataBuffer();
    if (m_DataBuffer == nullptr)
        m_DataBuffer = BufferManagerGLES::Get().Acquire(uint32_t(size), m_GLUsage, false);
    if (m_GLUsage == 3)
        m_DataBuffer->EnsureSize(uint32_t(size));
}

void DrawBufferCommonGLES::Update(GfxBuffer& self, int32_t glUsageForNewUsage, int32_t usage, int32_t mode,
                                  size_t size, const void* data)
{
    // Refusing before any member changes leaves the old contents and an open write as they were,
    // and keeps the uint32_t casts below from truncating.
    if (size > kMaxBufferBytes)
    {
        ErrorString(FormatString("Buffer update of %zu bytes refused: GL buffers hold at most 4 GB", size));
        return;
    }
    // An update cancels an open write: with m_Writing cleared, a late EndWrite only logs an error.
    if (m_Mapped)
    {
        m_DataBuffer->Unmap();
        m_Mapped = false;
    }
    m_Writing = false;
    self.m_Mode = mode;
    // Engine usages are compared, not GL ones: index usages 1 and 3 both map to 5, yet the change
    // still releases the buffer.
    if (usage != self.m_Usage)
    {
        self.m_Usage = usage;
        m_GLUsage = glUsageForNewUsage;
        ReleaseDataBuffer();
    }
    self.m_BufferSize = size;
    if (size == 0)
        return;
    EnsureStorage(size);
    m_DataBuffer->Upload(0, uint32_t(size), data);
}

void* DrawBufferCommonGLES::BeginWrite(GfxBuffer& self, const GraphicsCaps& caps, size_t offset, size_t size)
{
    const size_t bufferSize = self.m_BufferSize;
    if (size == 0 && offset <= bufferSize)
        size = bufferSize - offset;
    // Testing the offset first keeps bufferSize - offset from wrapping. In a 100-byte buffer,
    // offset 40 with size 0 has become 60 bytes, while offset 100 leaves 0 and is refused.
    if (offset > bufferSize || size > bufferSize - offset || size == 0 || m_Writing)
    {
        ErrorString(FormatString("BeginBufferWrite: %zu bytes at offset %zu do not fit the %zu-byte buffer%s", size,
                                 offset, bufferSize, m_Writing ? " (a write is already open)" : ""));
        return nullptr;
    }

    if (caps.gles.hasMapBufferRange)
    {
        GLbitfield access = kMapWriteAccess;
        if (self.m_Usage == kGfxBufferUsageStream && m_DataBuffer != nullptr && m_DataBuffer->GetSize() >= bufferSize)
            access = offset != 0 ? kMapWriteUnsynchronizedAccess : kMapWriteAccess;
        else
        {
            EnsureStorage(bufferSize);
            if (caps.gles.usesUnsynchronizedMapping)
                access = kMapWriteUnsynchronizedAccess;
        }
        void* mapped = m_DataBuffer->Map(uint32_t(offset), uint32_t(size), access);
        if (mapped == nullptr)
            return nullptr;
        m_Mapped = true;
        m_Writing = true;
        m_WriteOffset = offset;
        m_WriteSize = size;
        return mapped;
    }

    // Staging spans the whole buffer, so the same offset serves the returned pointer and the
    // upload in EndWrite.
    m_Staging.resize_uninitialized(bufferSize);
    m_Writing = true;
    m_WriteOffset = offset;
    m_WriteSize = size;
    return m_Staging.data() + offset;
}

void DrawBufferCommonGLES::EndWrite(GfxBuffer& self, size_t written)
{
    if (!m_Writing)
    {
        ErrorString("EndBufferWrite: no write was begun on this buffer");
        return;
    }
    m_Writing = false;
    const bool fits = written <= m_WriteSize;
    if (!fits)
        ErrorString(FormatString("EndBufferWrite: %zu bytes written, but only %zu were begun; nothing is kept",
                                 written, m_WriteSize));

    if (m_Mapped)
    {
        // Flush offsets count from the start of the mapped range, hence 0 even for a write begun
        // further in.
        if (fits && written > 0)
            m_DataBuffer->Flush(0, uint32_t(written));
        m_DataBuffer->Unmap();
        m_Mapped = false;
        return;
    }
    if (fits && written > 0)
    {
        EnsureStorage(m_WriteOffset + written);
        m_DataBuffer->Upload(uint32_t(m_WriteOffset), uint32_t(written), m_Staging.data() + m_WriteOffset);
    }
    if (self.m_Usage == kGfxBufferUsageStatic)
        m_Staging.clear_dealloc();
}
