/*
 * Wraps GL buffer objects and recycles them through one pool per usage. Acquire takes a fitting
 * pooled buffer or makes a new one; Release pools it at once or parks it in the pending list until
 * enough frames have passed; AdvanceFrame moves parked buffers on and deletes idle ones. The
 * manager's frame counter stamps each buffer, and MarkUsed is what moves the stamp that recycling
 * reads, so it has to be called for frames that draw with the buffer. A buffer held by a caller is
 * in neither list, and ReleaseAll does not reach it.
 */
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
BufferManagerGLES* s_Manager = nullptr;

// Frames a released buffer may still be read by the GPU.
constexpr uint32_t kFramesInFlight = 3;

bool IsValidUsage(int32_t usage) { return usage >= 0 && usage < kDataBufferUsageCountGLES; }

ApiGLES& GetApi() { return *g_ApiGLES; }

// The target index a usage uploads through (before BindBuffer's own rule).
BufferTargetGLES GetUsageTarget(int32_t usage, const GraphicsCapsGLES& gles)
{
    // Without copy-buffer support the array target stands in. With it, usage 1 uploads through
    // copy-write and usage 5 through copy-read; on Mali they use the array and element-array
    // targets.
    const BufferTargetGLES copyOrArray = gles.hasCopyBuffer ? kBufferTargetCopyWrite : kBufferTargetArray;
    if (usage >= 0 && usage <= 2)
        return gles.isMali ? kBufferTargetArray : copyOrArray;
    // Index buffers upload through the other copy target: chunks written in
    // turn into a vertex and an index buffer (the dynamic VBO's) then keep
    // their bindings instead of rebinding one target four times a chunk.
    if (usage >= 4 && usage <= 6)
        return gles.isMali ? kBufferTargetElementArray
                           : (gles.hasCopyBuffer ? kBufferTargetCopyRead : kBufferTargetElementArray);
    return copyOrArray;
}
}

// --- DataBufferGLES ------------------------------------------------------------

DataBufferGLES::DataBufferGLES(BufferManagerGLES& manager, uint32_t size, int32_t usage, bool clear)
    : m_Manager(manager)
    , m_Size(size)
    , m_Usage(usage)
    , m_LastAllocationFrame(manager.GetFrame())
    , m_LastWriteFrame(manager.GetFrame())
    , m_LastUseFrame(manager.GetFrame())
{
    if (IsValidUsage(usage))
        m_GLUsage = TranslateGLES::GetBufferUsage(usage);
    else
    {
        PrintConsoleMessage("ERROR: Invalid DataBufferGLES usage: %d", usage);
        m_GLUsage = GL_DYNAMIC_DRAW;
    }
    m_Target = GetUsageTarget(usage, GetApi().GetCaps().gles);
    // Clear allocates through m_Target and m_GLUsage, so both are set before it.
    if (clear)
        Clear();
}

DataBufferGLES::~DataBufferGLES()
{
    // A buffer without storage has no GL name, and g_ApiGLES is then not touched. Otherwise that
    // pointer must still be valid here.
    if (m_Buffer != 0)
        GetApi().DeleteBuffer(m_Buffer);
}

void DataBufferGLES::Allocate(uint32_t size, const void* data)
{
    // An existing name is kept and its storage redefined. m_Size changes too, and with it the key
    // under which AddToPool later files the buffer.
    if (m_Buffer != 0)
        GetApi().BufferData(m_Buffer, m_Target, GLsizeiptr(size), data, m_GLUsage);
    else
        m_Buffer = GetApi().CreateBuffer(m_Target, GLsizeiptr(size), data, m_GLUsage);
    m_Size = size;
    m_LastAllocationFrame = m_Manager.GetFrame();
    m_Allocated = true;
}

void DataBufferGLES::EnsureSize(uint32_t size)
{
    if (!m_Allocated || m_Size < size)
        Allocate(size, nullptr);
}

void DataBufferGLES::Upload(uint32_t offset, uint32_t size, const void* data)
{
    if (!m_Allocated)
    {
        if (offset == 0 && size == m_Size)
        {
            Allocate(size, data);
            return;
        }
        Allocate(m_Size, nullptr);
    }
    if (data != nullptr)
        GetApi().BufferSubData(m_Buffer, m_Target, GLintptr(offset), GLsizeiptr(size), data);
    m_LastWriteFrame = m_Manager.GetFrame();
}

void* DataBufferGLES::Map(uint32_t offset, uint32_t size, GLbitfield access)
{
    if (!m_Allocated)
        Allocate(m_Size, nullptr);
    // Remembered for Unmap, which leaves the write stamp alone after a read-only mapping.
    m_ReadOnlyMapping = (access & GL_MAP_READ_BIT) != 0 && (access & GL_MAP_WRITE_BIT) == 0;
    return GetApi().MapBufferRange(m_Buffer, m_Target, GLintptr(offset), GLsizeiptr(size), access);
}

void DataBufferGLES::Flush(uint32_t offset, uint32_t size)
{
    if (GetApi().GetCaps().gles.hasMapBufferRange)
        GetApi().FlushMappedBufferRange(m_Buffer, m_Target, GLintptr(offset), GLsizeiptr(size));
}

void DataBufferGLES::Unmap()
{
    GetApi().UnmapBuffer(m_Buffer, m_Target);
    if (!m_ReadOnlyMapping)
        m_LastWriteFrame = m_Manager.GetFrame();
}

void DataBufferGLES::CopyFrom(const DataBufferGLES& source, uint32_t sourceOffset, uint32_t destinationOffset,
                              uint32_t size)
{
    if (!m_Allocated)
        Allocate(m_Size, nullptr);
    // The source's GL name is passed as it is, so the source must already have storage; just the
    // destination is allocated on demand.
    GetApi().CopyBufferSubData(source.m_Buffer, m_Buffer, GLintptr(sourceOffset), GLintptr(destinationOffset),
                               GLsizeiptr(size));
    m_LastWriteFrame = m_Manager.GetFrame();
}

void DataBufferGLES::Clear()
{
    if (!m_Allocated)
        Allocate(m_Size, nullptr);
    // Drivers without clear-buffer objects zero the range through a mapping.
    ApiGLES& api = GetApi();
    if (api.GetCaps().gles.hasClearBufferObject)
        api.ClearBuffer(m_Buffer, m_Target);
    else
        api.ClearBufferSubData(m_Buffer, m_Target, 0, GLsizeiptr(m_Size));
    m_LastWriteFrame = m_Manager.GetFrame();
}

void DataBufferGLES::MarkWritten() { m_LastWriteFrame = m_Manager.GetFrame(); }

void DataBufferGLES::MarkUsed() { m_LastUseFrame = m_Manager.GetFrame(); }

// Last used in frame 10, a buffer is in flight through frame 13 and free from frame 14. The
// unsigned subtraction stays right when the frame counter wraps.
bool DataBufferGLES::IsInFlight() const { return m_Manager.GetFrame() - m_LastUseFrame <= kFramesInFlight; }

void DataBufferGLES::Release() { m_Manager.Release(this); }

// --- BufferManagerGLES ------------------------------------------------------------

BufferManagerGLES& BufferManagerGLES::Get()
{
    if (s_Manager == nullptr)
        s_Manager = TAVIX_NEW(BufferManagerGLES, kMemGfxDevice)();
    return *s_Manager;
}

void BufferManagerGLES::Destroy()
{
    if (s_Manager == nullptr)
        return;
    TAVIX_DELETE(s_Manager, kMemGfxDevice);
    s_Manager = nullptr;
}

BufferManagerGLES::~BufferManagerGLES() { ReleaseAll(); }

void BufferManagerGLES::DeleteBuffer(DataBufferGLES* buffer) { TAVIX_DELETE(buffer, kMemGfxDevice); }

size_t BufferManagerGLES::GetPooledCount() const
{
    size_t count = 0;
    for (const Pool& pool : m_Pools)
        count += pool.size();
    return count;
}

DataBufferGLES* BufferManagerGLES::Acquire(uint32_t size, int32_t usage, bool clear)
{
    if (IsValidUsage(usage))
    {
        Pool& pool = m_Pools[usage];
        const auto found = pool.lower_bound(size);
        // A request for 1000 bytes takes a pooled buffer of 1000 to 1999 bytes. The 64-bit product
        // keeps a doubled size from wrapping, and a size of 0 matches nothing, so it makes a new
        // buffer.
        if (found != pool.end() && uint64_t(found->first) < uint64_t(size) * 2)
        {
            DataBufferGLES* buffer = found->second;
            pool.erase(found);
            if (clear)
                buffer->Clear();
            return buffer;
        }
    }
    return TAVIX_NEW(DataBufferGLES, kMemGfxDevice)(*this, size, usage, clear);
}

void BufferManagerGLES::AddToPool(DataBufferGLES* buffer)
{
    // A buffer of an invalid usage has no pool.
    if (!IsValidUsage(buffer->m_Usage))
    {
        DeleteBuffer(buffer);
        return;
    }
    m_Pools[buffer->m_Usage].emplace(buffer->m_Size, buffer);
}

void BufferManagerGLES::Release(DataBufferGLES* buffer)
{
    // A new buffer starts with the current frame as its last use, so even one that was not drawn
    // waits in the pending list if released straight away.
    if (m_Frame - buffer->m_LastUseFrame > kFramesInFlight)
        AddToPool(buffer);
    else
        m_Pending.push_back(buffer);
}

void BufferManagerGLES::AdvanceFrame()
{
    ++m_Frame;

    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES* buffer = m_Pending[i];
        if (m_Frame - buffer->m_LastUseFrame > kFramesInFlight)
        {
            // The last entry fills the gap, so i stays put and that entry is tested next. The
            // order of the pending list is not kept.
            m_Pending[i] = m_Pending.back();
            m_Pending.pop_back();
            AddToPool(buffer);
        }
        else
            ++i;
    }

    if (m_Frame % 10 != 0)
        return;
    // Idle frames plus a size penalty (one frame per 6000 bytes, at most 50)
    // reaching 59 deletes a pooled buffer.
    for (Pool& pool : m_Pools)
    {
        for (auto it = pool.begin(); it != pool.end();)
        {
            DataBufferGLES* buffer = it->second;
            // Age counts from the last use, not from the time of pooling. A 60000-byte buffer has
            // a penalty of about 10, so it is due at about age 49 and goes at the next frame
            // divisible by 10.
            const float age = float(m_Frame - buffer->m_LastUseFrame);
            const float penalty = std::min(float(buffer->m_Size) * 0.00016666666f, 50.0f);
            if (age + penalty >= 59.0f)
            {
                it = pool.erase(it);
                DeleteBuffer(buffer);
            }
            else
                ++it;
        }
    }
}

void BufferManagerGLES::ReleaseAll()
{
    for (DataBufferGLES* buffer : m_Pending)
        DeleteBuffer(buffer);
    m_Pending.clear();
    for (Pool& pool : m_Pools)
    {
        for (auto& entry : pool)
            DeleteBuffer(entry.second);
        pool.clear();
    }
}
