// The OpenGL ES device's compute side: compute buffers by ID, the
// storage-counter buffers of append/consume buffers, random-write slots,
// compute programs with their resources, uniforms and constant buffers,
// dispatches, indirect draws, and the lazy memory barriers that draws and
// dispatches share.

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ComputeProgramResources.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// DataBufferGLES usages: uniform data of compute constant buffers, compute
// buffers, storage counters.
constexpr int32_t kComputeConstantUsage = 8;
// BufferManagerGLES gets these codes with each Acquire, so a replacement buffer has to ask for the
// same usage as the one it replaces.
constexpr int32_t kComputeBufferUsage = 9;
constexpr int32_t kStorageCounterUsage = 10;
// Room for 256 counters of four bytes in each counter buffer. The last one starts at byte 1020.
constexpr uint32_t kStorageCounterBytes = 1024;
// glDrawArraysIndirect's arguments: count, instances, first, reserved.
constexpr uint32_t kDrawArraysIndirectBytes = 16;
// The property-sheet kind of a buffer, kept in a resolved buffer's
// parameter entry.
constexpr int32_t kBufferPropertyKind = 4;

// Value type codes of a GLSL layout's value parameters (GlslParamsGLES.cpp).
constexpr int32_t kLayoutInt = 1;
constexpr int32_t kLayoutBool = 2;
constexpr int32_t kLayoutUInt = 5;

// A compute program: the GL program (0 after a failed link).
struct ComputeProgramGLES
{
    GLuint program = 0;
};

GLuint GetProgramName(ComputeProgramHandle handle) { return GetComputeProgramNameGLES(handle); }

ComputeUniformParam ToComputeUniform(const GpuProgramParameters::ValueParameter& value)
{
    ComputeUniformParam param;
    // Bools go through the int setters, which GL accepts for bool uniforms. Every type code other
    // than the three named here is treated as float.
    param.type = value.type == kLayoutUInt ? kComputeUniformUInt
                 : value.type == kLayoutInt || value.type == kLayoutBool ? kComputeUniformInt
                                                                         : kComputeUniformFloat;
    param.location = value.index;
    param.arraySize = value.arraySize;
    param.columns = value.columnCount;
    param.rows = value.rowCount;
    return param;
}

// The program's buffer parameter of that name (GL keeps buffers at their
// binding, with empty entries between), null when it has none.
const GpuProgramParameters::BufferParameter* FindBufferParam(const GpuProgramParameters& layout, int32_t name)
{
    // Empty entries carry the name -1. The second test keeps a search for -1 from returning one of
    // them as a match.
    for (const GpuProgramParameters::BufferParameter& buffer : layout.GetBufferParams())
        if (buffer.name == name && buffer.name != -1)
            return &buffer;
    return nullptr;
}

// Moves the elements as raw bytes, so T must be trivially copyable, and index must be below the
// size. Order is kept, which parallel arrays depend on.
template<class T>
void EraseAt(dynamic_array<T>& array, size_t index)
{
    // With five elements and index 1, the three after it move down one place and the size becomes
    // 4. For the last element the move covers zero bytes.
    std::memmove(array.data() + index, array.data() + index + 1, (array.size() - index - 1) * sizeof(T));
    array.resize_uninitialized(array.size() - 1);
}

// Replaces the low half of a word and keeps the high half: 0x00030002 with 5 becomes 0x00030005.
// The work is done unsigned, so a set top bit survives without sign trouble.
int32_t WithLow16(int32_t word, int32_t low) { return int32_t((uint32_t(word) & 0xFFFF0000u) | (uint32_t(low) & 0xFFFFu)); }
}

// A null handle and a program whose link failed both give 0, so callers need a single test for
// both.
GLuint GetComputeProgramNameGLES(ComputeProgramHandle program)
{
    return program != nullptr ? static_cast<const ComputeProgramGLES*>(program)->program : 0;
}

// --- Barriers --------------------------------------------------------------------------

void GfxDeviceGLES::BarrierForRead(uint32_t writeTime, int32_t kind)
{
    // A barrier is needed when the write is newer than the last barrier of this kind. With a write
    // at time 4, a last barrier at 4 or later is enough, while one at 3 sends a new barrier out.
    if (kind < 0 || kind >= kBarrierKindCountGLES || m_State.lastBarrierTimes[kind] >= writeTime ||
        m_Api.glMemoryBarrier == nullptr)
        return;
    const uint32_t bit = TranslateGLES::GetMemoryBarrier(kind);
    m_Api.glMemoryBarrier(bit);
    m_State.lastBarrierTimes[kind] = m_State.barrierCounter;
    // The counter moves on, so writes stamped from now on compare as newer than this barrier.
    // Dropping the bit from the pending set below spares the next flush from issuing it again.
    ++m_State.barrierCounter;
    m_State.pendingBarriers &= ~bit;
}

void GfxDeviceGLES::FlushMemoryBarriers() { FlushMemoryBarriersInline(); }

void GfxDeviceGLES::IssuePendingBarriers()
{
    // Only kinds that the coming draw or dispatch allows are issued; the others wait. With pending
    // 110 and allowed 011 in binary, 010 goes out and 100 stays pending for a later call.
    const uint32_t issue = m_State.pendingBarriers & m_State.allowedBarriers;
    if (m_Api.glMemoryBarrier == nullptr)
        return;
    m_Api.glMemoryBarrier(issue);
    for (int32_t kind = 0; kind < kBarrierKindCountGLES; ++kind)
        if ((issue & TranslateGLES::GetMemoryBarrier(kind)) != 0)
            m_State.lastBarrierTimes[kind] = m_State.barrierCounter;
    m_State.pendingBarriers &= ~issue;
}

// --- Compute buffers ---------------------------------------------------------------------

ComputeBufferGLES* GfxDeviceGLES::FindComputeBufferRecord(ComputeBufferID buffer) const
{
    // Gives null for an unknown ID, which the callers take as a reason to return. The map owns the
    // record, so the pointer is good until DestroyComputeBuffer or a full release.
    const auto found = m_ComputeBuffers.find(buffer);
    return found != m_ComputeBuffers.end() ? found->second : nullptr;
}

const ComputeBufferGLES* GfxDeviceGLES::FindComputeBuffer(ComputeBufferID buffer) const
{
    return FindComputeBufferRecord(buffer);
}

namespace
{
// A GL buffer of the size with zeroed contents.
DataBufferGLES* AcquireZeroedComputeBuffer(uint32_t size)
{
    DataBufferGLES* buffer = BufferManagerGLES::Get().Acquire(size, kComputeBufferUsage, false);
    // The storage has to exist before it can be mapped. Invalidating the range lets the driver
    // drop the old contents, which is fine as each byte is written here; if the mapping fails,
    // Clear takes over.
    buffer->EnsureSize(size);
    if (void* memory = buffer->Map(0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT))
    {
        std::memset(memory, 0, size);
        buffer->Unmap();
    }
    else
        buffer->Clear();
    return buffer;
}
}

void GfxDeviceGLES::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    if (!m_Api.GetCaps().hasComputeShaders || buffer == 0)
        return;
    // An ID already present keeps its record (and its buffer).
    if (FindComputeBufferRecord(buffer) != nullptr)
        return;
    // Dividing the limit avoids an overflow in count * stride. For a stride of 16 the largest
    // count is 134217727, or 2147483632 bytes. Zero is tested first, which also keeps the division
    // valid.
    if (count == 0 || stride == 0 || count > 0x7FFFFFFFu / stride)
    {
        ErrorString(FormatString("Compute buffer %u of %zu elements of %zu bytes cannot be created.", buffer, count,
                                 stride));
        return;
    }
    const uint32_t size = uint32_t(count * stride);
    ComputeBufferGLES* record = TAVIX_NEW(ComputeBufferGLES, kMemGfxDevice)();
    record->buffer = AcquireZeroedComputeBuffer(size);
    record->count = uint32_t(count);
    record->stride = uint32_t(stride);
    record->size = size;
    record->flags = flags;
    // From here the map owns the record and the record holds its GL buffer. DestroyComputeBuffer
    // and ReleaseComputeObjects are the places that give both back.
    m_ComputeBuffers.emplace(buffer, record);
}

void GfxDeviceGLES::DestroyComputeBuffer(ComputeBufferID buffer)
{
    const auto found = m_ComputeBuffers.find(buffer);
    if (found == m_ComputeBuffers.end())
        return;
    // The pointer is taken out before the erase, which makes the iterator invalid.
    ComputeBufferGLES* record = found->second;
    m_ComputeBuffers.erase(found);
    // A slot naming it would bind a buffer that is gone.
    for (ComputeBufferID& slot : m_RandomWriteBuffers)
        if (slot == buffer)
            slot = 0;
    if (record->buffer != nullptr)
        record->buffer->Release();
    TAVIX_DELETE(record, kMemGfxDevice);
}

void GfxDeviceGLES::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    ComputeBufferGLES* record = FindComputeBufferRecord(buffer);
    if (record == nullptr || data == nullptr || size == 0)
        return;
    // Keeps the size within what the 32-bit cast below can hold; nothing is changed in the record
    // when the data is refused.
    if (size > 0x7FFFFFFFu)
    {
        ErrorString(FormatString("Compute buffer %u: %zu bytes of data cannot be uploaded.", buffer, size));
        return;
    }
    const uint32_t bytes = uint32_t(size);
    if (record->buffer->IsInFlight() || record->buffer->GetSize() < bytes)
    {
        // A fresh buffer: the GPU may still read the old one.
        record->buffer->Release();
        record->buffer = BufferManagerGLES::Get().Acquire(bytes, kComputeBufferUsage, false);
    }
    else
        BarrierForRead(record->lastWrite, kBarrierKindBufferUpdateGLES);
    record->buffer->Upload(0, bytes, data);
    // Later reads and binds compare this stamp with the last barrier of the kind they need, just
    // as they do for writes made by shaders.
    record->lastWrite = m_State.barrierCounter;
    m_State.RequireBarrier(record->lastWrite, kBarrierKindBufferUpdateGLES);
}

void GfxDeviceGLES::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    ComputeBufferGLES* record = FindComputeBufferRecord(buffer);
    if (record == nullptr || destination == nullptr || size == 0)
        return;
    // The limit is the size the buffer was created with. A request past it is refused whole rather
    // than cut short, and destination is left untouched.
    if (size > record->size)
    {
        ErrorString(FormatString("Compute buffer %u holds %u bytes; %zu cannot be read.", buffer, record->size, size));
        return;
    }
    // The barrier comes before the mapping, so that writes of earlier dispatches are visible to
    // the read. If the mapping fails, destination keeps its old contents and no error is reported.
    BarrierForRead(record->lastWrite, kBarrierKindBufferUpdateGLES);
    const void* memory = record->buffer->Map(0, uint32_t(size), GL_MAP_READ_BIT);
    if (memory == nullptr)
        return;
    std::memcpy(destination, memory, size);
    record->buffer->Unmap();
}

void GfxDeviceGLES::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t byteOffset)
{
    ComputeBufferGLES* from = FindComputeBufferRecord(source);
    ComputeBufferGLES* to = FindComputeBufferRecord(destination);
    // A binding below 0 means that BindStorageBuffer has not yet given the source a counter, so
    // there is no count to copy.
    if (from == nullptr || to == nullptr || from->binding < 0)
        return;
    // The sum is made in 64 bits: an offset of 0xFFFFFFFE plus 4 would wrap to 2 in 32 bits and
    // pass. In a buffer of 16 bytes, offset 12 is the last that fits.
    if (uint64_t(byteOffset) + 4u > to->size)
    {
        ErrorString(FormatString("Compute buffer %u holds %u bytes; its count cannot be written at byte %u.",
                                 destination, to->size, byteOffset));
        return;
    }
    // The count lives in a counter buffer shared by binding, not in the source itself, but its
    // writes carry the source's stamp. Hence two barriers on the source's time, one for buffer
    // updates and one for atomic counters.
    BarrierForRead(from->lastWrite, kBarrierKindBufferUpdateGLES);
    BarrierForRead(from->lastWrite, kBarrierKindAtomicCounterGLES);
    BarrierForRead(to->lastWrite, kBarrierKindBufferUpdateGLES);
    const DataBufferGLES* counters =
        from->binding < kStorageCounterBindingsGLES ? m_StorageCounterBuffers[from->binding] : nullptr;
    if (counters != nullptr && from->counterOffset + 4u <= kStorageCounterBytes)
        to->buffer->CopyFrom(*counters, from->counterOffset, byteOffset, 4);
}

DataBufferGLES* GfxDeviceGLES::GetStorageCounterBuffer(int32_t binding)
{
    // A reference to the table entry, so the buffer made on first use is stored for later calls.
    // The index is not tested here; the caller has to bring a binding inside the table.
    DataBufferGLES*& counters = m_StorageCounterBuffers[binding];
    if (counters == nullptr)
        counters = BufferManagerGLES::Get().Acquire(kStorageCounterBytes, kStorageCounterUsage, true);
    return counters;
}

// With keepRecords the IDs, sizes and flags survive while the GL buffers go, and
// RemakeComputeBuffers fills them in again. That has to happen before the next upload, read or
// bind, as those use the record's buffer directly.
void GfxDeviceGLES::ReleaseComputeObjects(bool keepRecords)
{
    for (DataBufferGLES*& counters : m_StorageCounterBuffers)
    {
        if (counters != nullptr)
            counters->Release();
        counters = nullptr;
    }
    for (auto& entry : m_ComputeBuffers)
    {
        ComputeBufferGLES* record = entry.second;
        if (record->buffer != nullptr)
            record->buffer->Release();
        // The null marks the record as one that RemakeComputeBuffers has to serve.
        record->buffer = nullptr;
        if (!keepRecords)
            TAVIX_DELETE(record, kMemGfxDevice);
    }
    if (!keepRecords)
        m_ComputeBuffers.clear();
}

void GfxDeviceGLES::RemakeComputeBuffers()
{
    for (auto& entry : m_ComputeBuffers)
    {
        ComputeBufferGLES* record = entry.second;
        // Records that still have a buffer keep it along with its contents, so a second call
        // changes nothing.
        if (record->buffer != nullptr)
            continue;
        // The contents went with the context: the buffer starts zeroed, as
        // at creation, and no counter or shader write is remembered.
        record->buffer = AcquireZeroedComputeBuffer(record->size);
        // A binding of -1 makes CopyComputeBufferCount return until the buffer is bound with a
        // counter again. The old counter buffers were released too, so the old place would hold no
        // valid count.
        record->binding = -1;
        record->counterOffset = 0;
        record->lastWrite = 0;
    }
}

// --- Random-write targets ------------------------------------------------------------------

void GfxDeviceGLES::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    if (!m_Api.GetCaps().hasComputeShaders)
        return;
    if (index < 0 || index >= kRandomWriteSlotsGLES)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    // Despite its name this holds the highest slot set so far, not a number of slots, and -1 when
    // there are none. Setting slot 3 alone gives 3, which is why the loops over the slots run with
    // <=.
    m_RandomWriteCount = std::max(m_RandomWriteCount, index);
    m_RandomWriteTextures[index] = texture;
    // A slot holds a texture or a buffer, not both. BindRandomWriteTargets looks at the texture
    // first, so one left behind would hide a buffer set later; SetRandomWriteTargetBuffer clears
    // the texture for that reason.
    m_RandomWriteBuffers[index] = 0;
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer)
{
    if (!m_Api.GetCaps().hasComputeShaders)
        return;
    if (index < 0 || index >= kRandomWriteSlotsGLES)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    m_RandomWriteCount = std::max(m_RandomWriteCount, index);
    m_RandomWriteBuffers[index] = buffer;
    m_RandomWriteTextures[index] = 0;
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    // Slots above the highest one set are already zero, so they are not visited. With -1 the loop
    // does not run at all.
    for (int32_t index = 0; index <= m_RandomWriteCount; ++index)
    {
        m_RandomWriteTextures[index] = 0;
        m_RandomWriteBuffers[index] = 0;
    }
    m_RandomWriteCount = -1;
}

bool GfxDeviceGLES::HasRandomWriteTargets() const { return m_RandomWriteCount != -1; }

void GfxDeviceGLES::BindRandomWriteTargets()
{
    // Slots between the used ones may be empty, or emptied by DestroyComputeBuffer, and are passed
    // over.
    for (int32_t index = 0; index <= m_RandomWriteCount; ++index)
    {
        if (m_RandomWriteTextures[index] != 0)
            BindImageTexture(m_RandomWriteTextures[index], index);
        else if (m_RandomWriteBuffers[index] != 0)
        {
            // The counter the current program declares for this binding.
            int64_t counter = kNoComputeCounter;
            if (m_CurrentParameters != nullptr)
            {
                const dynamic_array<GpuProgramParameters::BufferParameter>& buffers =
                    m_CurrentParameters->GetBufferParams();
                // The layout keeps a buffer parameter at the index of its binding, so the slot
                // number can index it directly. An empty entry, or a slot past the end, leaves the
                // buffer without a counter.
                if (size_t(index) < buffers.size() && buffers[size_t(index)].name != -1)
                    counter = MakeComputeCounterInfo(buffers[size_t(index)].value0, buffers[size_t(index)].value1);
            }
            // The flags ask for a counter reset and mark the buffer as written. An append buffer
            // therefore starts again from an empty count whenever the targets are bound through
            // this method, unlike in UpdateComputeResources.
            BindStorageBuffer(m_RandomWriteBuffers[index], index, counter, true, false, true);
        }
    }
}

void GfxDeviceGLES::BindImageTexture(TextureID texture, int32_t unit)
{
    if (texture == 0 || m_Api.glBindImageTexture == nullptr)
        return;
    TextureRecordGLES* record = FindTextureRecordGLES(texture);
    const RenderSurfaceGLES* surface = FindColorSurfaceGLES(texture);
    // The texture needs both a GL name and a color surface, because the image format is taken from
    // the surface's render texture format. Without them the unit keeps its earlier binding.
    if (record == nullptr || record->name == 0 || surface == nullptr)
        return;
    const GraphicsCaps& caps = m_Api.GetCaps();
    if (!caps.SupportsRandomWrite(surface->renderTextureFormat))
    {
        WarningString("Bad render texture format for random writes: Not supported as GL image unit format.");
        return;
    }
    // The requirement uses the time of the previous write, so it has to come before the new stamp
    // below replaces that time.
    m_State.RequireBarrier(record->lastWrite, kBarrierKindShaderImageAccessGLES);
    // The write happens in the draw or dispatch still to come, after any barrier issued on the way
    // there. With the counter at 7 the write is stamped 8, so a barrier recorded at 7 does not
    // pass for one that followed it.
    record->lastWrite = m_State.barrierCounter + 1;
    // Image units take the plain (not sRGB) format of the surface.
    const TranslateGLES& translate = m_Api.GetTranslate();
    const GLenum format =
        translate.GetFormatDesc(translate.GetRenderTextureFormat(surface->renderTextureFormat, false)).internalFormat;
    // Anything but a 2D texture is bound with all its layers, so that a shader can address each
    // slice or face. The mip level is fixed at 0, and the image is write-only to the shader.
    const GLboolean layered = record->target == kTexDim2D ? GL_FALSE : GL_TRUE;
    m_Api.glBindImageTexture(GLuint(unit), record->name, 0, layered, 0, GL_WRITE_ONLY, format);
}

// Binds the buffer, registers the barriers its earlier writes call for, stamps the coming write if
// there is one, and then attaches the counter. The barriers are only noted here; a later flush
// issues them.
void GfxDeviceGLES::BindStorageBuffer(ComputeBufferID buffer, int32_t binding, int64_t counter, bool resetCounter,
                                      bool markUsed, bool markWritten)
{
    if (buffer == 0)
        return;
    ComputeBufferGLES* record = FindComputeBufferRecord(buffer);
    if (record == nullptr)
        return;
    // 1.
    m_Api.BindStorageBuffer(binding, record->buffer->GetBuffer());
    if (markUsed)
        record->buffer->MarkUsed();
    // 2.
    m_State.RequireBarrier(record->lastWrite, kBarrierKindShaderStorageGLES);
    // A buffer that can serve as indirect arguments also asks for a command barrier, which the
    // storage barrier does not include.
    if ((record->flags & kComputeBufferIndirectArgsGLES) != 0)
        m_State.RequireBarrier(record->lastWrite, kBarrierKindCommandGLES);
    // 3.
    if (markWritten)
    {
        // This must follow the requirements above, which need the time of the earlier write. The
        // added 1 puts the write after a barrier recorded at the present counter, as in
        // BindImageTexture.
        record->lastWrite = m_State.barrierCounter + 1;
        record->buffer->MarkWritten();
    }
    // 4.
    const int32_t counterBinding = GetComputeCounterBinding(counter);
    const int32_t counterOffset = GetComputeCounterOffset(counter);
    // Either value below 0 means that the binding has no counter; the buffer itself is bound by
    // now. A binding and offset remembered from an earlier call stay in the record.
    if (counterBinding < 0 || counterOffset < 0)
        return;
    // A counter takes four bytes, so with buffers of 1024 bytes offset 1020 fits and 1021 does
    // not. The binding is tested here because GetStorageCounterBuffer indexes its table without a
    // test.
    if (counterBinding >= kStorageCounterBindingsGLES || uint32_t(counterOffset) + 4u > kStorageCounterBytes)
    {
        // Outside the counter table: the buffer is bound, its counter is not.
        const GLuint program = m_Api.GetProgram();
        // The warning is given once for each program, since a bind like this may repeat every
        // frame. DestroyComputeProgram takes the name off the list again.
        if (std::find(m_CounterWarnedPrograms.begin(), m_CounterWarnedPrograms.end(), program) ==
            m_CounterWarnedPrograms.end())
        {
            m_CounterWarnedPrograms.push_back(program);
            WarningString(FormatString("Compute buffer counter at binding %d, byte %d is outside the %d storage "
                                       "counter buffers of %u bytes; the buffer is bound without its counter.",
                                       counterBinding, counterOffset, int32_t(kStorageCounterBindingsGLES),
                                       kStorageCounterBytes));
        }
        return;
    }
    // Remembers where the count lives, so that CopyComputeBufferCount can find it after the
    // dispatch or draw.
    record->binding = counterBinding;
    record->counterOffset = uint32_t(counterOffset);
    DataBufferGLES* counters = GetStorageCounterBuffer(counterBinding);
    // Just the four bytes of this counter are reset. Other counters share the same buffer at other
    // offsets and keep their values.
    if (resetCounter)
        m_Api.ClearBufferSubData(counters->GetBuffer(), counters->GetTarget(), GLintptr(counterOffset), 4);
    m_Api.BindAtomicCounterBuffer(counterBinding, counters->GetBuffer());
}

// --- Programs ------------------------------------------------------------------------------

ComputeProgramHandle GfxDeviceGLES::CreateComputeProgram(const uint8_t* source, size_t sourceLength)
{
    if (!m_Api.GetCaps().hasComputeShaders || source == nullptr)
        return nullptr;
    // GL takes zero-terminated text.
    char* text = static_cast<char*>(TAVIX_MALLOC(kMemTempAlloc, sourceLength + 1));
    std::memcpy(text, source, sourceLength);
    text[sourceLength] = '\0';
    GLuint shader = m_Api.CreateShader(5, text);
    TAVIX_FREE(kMemTempAlloc, text);
    // A shader that does not compile gives a null handle, while a failed link below still gives a
    // handle, with program 0. The methods taking a handle do nothing for either.
    if (!m_Api.CheckShader(shader))
        return nullptr;
    GLuint program = m_Api.CreateComputeProgram(shader);
    // Linked or not, the program no longer needs its shader object.
    m_Api.DeleteShader(shader);
    if (!m_Api.CheckProgram(program))
    {
        ErrorString("ERROR: Unable to link compute shader!");
        program = 0;
    }
    ComputeProgramGLES* handle = TAVIX_NEW(ComputeProgramGLES, kMemGfxDevice)();
    handle->program = program;
    return handle;
}

void GfxDeviceGLES::DestroyComputeProgram(ComputeProgramHandle& program)
{
    if (program == nullptr)
        return;
    ComputeProgramGLES* handle = static_cast<ComputeProgramGLES*>(program);
    if (handle->program != 0)
    {
        // GL can give the name of a deleted program to a new one. Left in the list, the old name
        // would silence the counter warning of that new program.
        const auto warned = std::find(m_CounterWarnedPrograms.begin(), m_CounterWarnedPrograms.end(), handle->program);
        if (warned != m_CounterWarnedPrograms.end())
            EraseAt(m_CounterWarnedPrograms, size_t(warned - m_CounterWarnedPrograms.begin()));
        m_Api.DeleteProgram(handle->program);
    }
    TAVIX_DELETE(handle, kMemGfxDevice);
    program = nullptr;
}

// Fills the resource description from the linked program. Without keepExisting the texture,
// sampler and buffer lists are rebuilt; with it the entries stay, and their units, bindings and
// counters are matched to the program by name. A program name of 0 leaves everything as it was.
void GfxDeviceGLES::ResolveComputeProgramResources(ComputeProgramHandle program, ComputeProgramResources& resources,
                                                   bool keepExisting)
{
    const GLuint name = GetProgramName(program);
    if (name == 0)
        return;
    // 1.
    if (!keepExisting)
    {
        resources.textures.clear();
        resources.samplers.clear();
        resources.buffers.clear();
        resources.bufferParams.clear();
    }
    // Bind points belong to this program, so they are rebuilt in both modes, while the constant
    // buffer descriptions are kept and matched by name.
    resources.constantBufferBindings.clear();

    // 2.
    m_State.SetProgram(name, false, 0);
    GpuProgramParameters layout;
    FillParamsFromProgramGLES(m_Api, name, layout, nullptr);

    // 3.
    for (const GpuProgramParameters::ValueParameter& value : layout.GetValueParams())
        resources.uniforms.push_back(ComputeProgramResources::Uniform{value.name, ToComputeUniform(value)});

    // 4.
    for (const GpuProgramParameters::ConstantBuffer& buffer : layout.GetConstantBuffers())
    {
        auto description = std::find_if(resources.constantBuffers.begin(), resources.constantBuffers.end(),
                                        [&buffer](const ComputeProgramResources::ConstantBuffer& entry) {
                                            return entry.name == buffer.name;
                                        });
        if (description == resources.constantBuffers.end())
        {
            resources.constantBuffers.emplace_back();
            resources.constantBuffers.back().name = buffer.name;
            resources.constantBuffers.back().size = buffer.size;
            // Adding an element can move the array, which makes the old iterator invalid, so it is
            // taken again from the new end.
            description = resources.constantBuffers.end() - 1;
        }
        // A description that already has its uniforms is left as it is. One that came with just a
        // name and a size gets them from the program.
        if (description->uniforms.empty())
            for (const GpuProgramParameters::ValueParameter& value : buffer.values)
                description->uniforms.push_back(ComputeProgramResources::Uniform{value.name, ToComputeUniform(value)});
        resources.constantBufferBindings.push_back(
            ComputeProgramResources::ConstantBufferBinding{buffer.name, buffer.bindPoint});
    }

    // 5.
    for (const GpuProgramParameters::TextureParameter& texture : layout.GetTextureParams())
    {
        if (!keepExisting)
        {
            resources.textures.push_back(
                ComputeProgramResources::Texture{texture.name, texture.index, texture.samplerIndex, texture.dimension});
            continue;
        }
        auto kept = std::find_if(resources.textures.begin(), resources.textures.end(),
                                 [&texture](const ComputeProgramResources::Texture& entry) {
                                     return entry.name == texture.name;
                                 });
        if (kept != resources.textures.end())
        {
            kept->unit = texture.index;
            kept->sampler = texture.samplerIndex;
            kept->dimension = texture.dimension;
            continue;
        }
        // A name that is not among the textures may be in the sampler list, whose value then takes
        // the unit. A name found in neither list is ignored, as this mode adds no textures.
        auto sampler = std::find_if(resources.samplers.begin(), resources.samplers.end(),
                                    [&texture](const ComputeProgramResources::Sampler& entry) {
                                        return entry.name == texture.name;
                                    });
        if (sampler != resources.samplers.end())
            sampler->value = texture.index;
    }

    // 6.
    if (keepExisting)
    {
        // Goes from the back, because EraseAt moves the later entries down: those have been
        // handled already, and no entry is skipped. The decrement inside the condition ends the
        // loop at 0 without wrapping the unsigned index.
        for (size_t i = resources.buffers.size(); i-- > 0;)
        {
            ComputeProgramResources::Buffer& entry = resources.buffers[i];
            if (const GpuProgramParameters::BufferParameter* found = FindBufferParam(layout, entry.name))
            {
                // Only the low 16 bits hold the binding; the upper half of the existing word is
                // preserved here and in the matching parameter entry.
                entry.binding = WithLow16(entry.binding, found->index);
                entry.counter = MakeComputeCounterInfo(found->value0, found->value1);
                if (i < resources.bufferParams.size())
                    resources.bufferParams[i].value = WithLow16(resources.bufferParams[i].value, found->index);
                continue;
            }
            // The program has no buffer of this name, so the entry goes. Its partner in
            // bufferParams goes from the same index, since the two arrays run in parallel.
            EraseAt(resources.buffers, i);
            if (i < resources.bufferParams.size())
                EraseAt(resources.bufferParams, i);
        }
    }
    else
    {
        for (const GpuProgramParameters::BufferParameter& buffer : layout.GetBufferParams())
        {
            // Empty entries only fill gaps between bindings. They get no entry in either list, and
            // the two lists grow together so that their indices match.
            if (buffer.name == -1)
                continue;
            resources.buffers.push_back(ComputeProgramResources::Buffer{
                buffer.name, buffer.index, MakeComputeCounterInfo(buffer.value0, buffer.value1)});
            resources.bufferParams.push_back(ComputeProgramResources::BufferParam{kBufferPropertyKind, buffer.index});
        }
    }

    // 7. The program's images, each at its binding unit.
    for (const GpuProgramParameters::ImageParameter& image : layout.GetImageParams())
    {
        if (!keepExisting)
        {
            resources.samplers.push_back(ComputeProgramResources::Sampler{image.name, image.binding});
            continue;
        }
        auto kept = std::find_if(resources.samplers.begin(), resources.samplers.end(),
                                 [&image](const ComputeProgramResources::Sampler& entry) {
                                     return entry.name == image.name;
                                 });
        if (kept != resources.samplers.end())
            kept->value = image.binding;
    }
}

void GfxDeviceGLES::SetComputeUniform(ComputeProgramHandle program, const ComputeUniformParam& param,
                                      size_t byteSize, const void* data)
{
    const GLuint name = GetProgramName(program);
    if (name == 0 || data == nullptr)
        return;
    // Counts four-byte values, in 64 bits so that the product cannot overflow for ordinary shapes.
    // An array of two four-column vectors expects 4 * 1 * 2 = 8 values: 40 bytes give 10 and a
    // warning, 28 bytes give 7 and an error.
    const int64_t expected = int64_t(param.columns) * int64_t(param.rows) * int64_t(param.arraySize);
    const int64_t given = int64_t(byteSize / 4);
    if (given > expected)
        WarningString(FormatString("ComputeShader: Trying to set uniform with %i elements whereas only %i were "
                                   "expected. The excess data is being discarded.",
                                   int32_t(given), int32_t(expected)));
    else if (given < expected)
    {
        ErrorString(FormatString("ComputeShader: Trying to set uniform with %i elements whereas %i were expected. "
                                 "Could not set uniform.",
                                 int32_t(given), int32_t(expected)));
        return;
    }
    // Surplus data is harmless here, as the setters read only as many values as the parameter's
    // own shape asks for.
    SetComputeUniformSetters(name, param, data);
}

void GfxDeviceGLES::SetComputeUniformSetters(GLuint program, const ComputeUniformParam& param, const void* data)
{
    const GLint location = param.location;
    const GLsizei count = param.arraySize;
    // These ranges also keep the matrix table below within its bounds. A shape outside them is
    // dropped without a message.
    if (count <= 0 || param.columns < 1 || param.columns > 4 || param.rows < 1 || param.rows > 4)
        return;
    ApiGLES& api = m_Api;
    if (param.type == kComputeUniformInt || param.type == kComputeUniformUInt)
    {
        // GL has no setters for integer matrices, so integer data is limited to vectors of one to
        // four columns.
        if (param.rows != 1)
            return;
        const bool unsignedValues = param.type == kComputeUniformUInt;
        const GLint* ints = static_cast<const GLint*>(data);
        const GLuint* uints = static_cast<const GLuint*>(data);
        switch (param.columns)
        {
            case 1: unsignedValues ? api.glProgramUniform1uiv(program, location, count, uints)
                                   : api.glProgramUniform1iv(program, location, count, ints); break;
            case 2: unsignedValues ? api.glProgramUniform2uiv(program, location, count, uints)
                                   : api.glProgramUniform2iv(program, location, count, ints); break;
            case 3: unsignedValues ? api.glProgramUniform3uiv(program, location, count, uints)
                                   : api.glProgramUniform3iv(program, location, count, ints); break;
            case 4: unsignedValues ? api.glProgramUniform4uiv(program, location, count, uints)
                                   : api.glProgramUniform4iv(program, location, count, ints); break;
        }
        return;
    }
    if (param.type != kComputeUniformFloat)
        return;
    const GLfloat* floats = static_cast<const GLfloat*>(data);
    if (param.rows == 1)
    {
        switch (param.columns)
        {
            case 1: api.glProgramUniform1fv(program, location, count, floats); break;
            case 2: api.glProgramUniform2fv(program, location, count, floats); break;
            case 3: api.glProgramUniform3fv(program, location, count, floats); break;
            case 4: api.glProgramUniform4fv(program, location, count, floats); break;
        }
        return;
    }
    // GL names a matrix setter by columns, then rows.
    typedef void(GL_APIENTRY * MatrixSetter)(GLuint, GLint, GLsizei, GLboolean, const GLfloat*);
    // Indexed by columns - 2 and rows - 1: 3 columns and 4 rows give setters[1][3], the 3x4
    // setter. The first entry in each line stands for a single row, which the vector branch above
    // has handled.
    const MatrixSetter setters[3][4] = {
        {nullptr, api.glProgramUniformMatrix2fv, api.glProgramUniformMatrix2x3fv, api.glProgramUniformMatrix2x4fv},
        {nullptr, api.glProgramUniformMatrix3x2fv, api.glProgramUniformMatrix3fv, api.glProgramUniformMatrix3x4fv},
        {nullptr, api.glProgramUniformMatrix4x2fv, api.glProgramUniformMatrix4x3fv, api.glProgramUniformMatrix4fv},
    };
    // A single column with several rows has no matrix setter, and the index columns - 2 would be
    // negative.
    if (param.columns < 2)
        return;
    const MatrixSetter setter = setters[param.columns - 2][param.rows - 1];
    // GL_FALSE means the data is taken column by column as it stands, with no transposing.
    if (setter != nullptr)
        setter(program, location, count, GL_FALSE, floats);
}

// --- Constant buffers ----------------------------------------------------------------------

void GfxDeviceGLES::CreateComputeConstantBuffers(uint32_t count, const uint32_t* sizes,
                                                 ConstantBufferHandle* outBuffers)
{
    if (outBuffers == nullptr)
        return;
    // Without compute support, or without sizes, the outputs are still set to null, so
    // DestroyComputeConstantBuffers can be called on them.
    const bool compute = m_Api.GetCaps().hasComputeShaders && sizes != nullptr;
    for (uint32_t i = 0; i < count; ++i)
        outBuffers[i] = compute ? BufferManagerGLES::Get().Acquire(sizes[i], kComputeConstantUsage, false) : nullptr;
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(uint32_t count, ConstantBufferHandle* buffers)
{
    if (buffers == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (buffers[i] != nullptr)
            static_cast<DataBufferGLES*>(buffers[i])->Release();
        // The handle is cleared after the release, so a second call on the same array releases
        // nothing twice.
        buffers[i] = nullptr;
    }
}

void GfxDeviceGLES::UpdateComputeConstantBuffers(uint32_t count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                                 const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                                 const int32_t* bindPoints)
{
    if (buffers == nullptr || sizes == nullptr || offsets == nullptr || bindPoints == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        DataBufferGLES* buffer = static_cast<DataBufferGLES*>(buffers[i]);
        if (bindPoints[i] < 0 || buffer == nullptr)
            continue;
        // The mask has 32 bits, and shifting by 32 or more is undefined, so the index is tested
        // first. A buffer that is not dirty skips the upload and is just bound.
        if (i < 32 && (dirtyMask & (1u << i)) != 0 && data != nullptr)
        {
            // The GPU may still read the old contents, so a new buffer takes its place. Nothing is
            // lost, because the upload covers the whole buffer, but the caller's handle changes,
            // and copies of the old handle must not be used.
            if (buffer->IsInFlight())
            {
                buffer->Release();
                buffer = BufferManagerGLES::Get().Acquire(sizes[i], kComputeConstantUsage, false);
                buffers[i] = buffer;
            }
            buffer->Upload(0, sizes[i], data + offsets[i]);
        }
        // Bound on each call, dirty or not: uniform binding points belong to the context, and
        // another program may have used the same point in between.
        m_Api.BindUniformBuffer(bindPoints[i], buffer->GetBuffer());
        buffer->MarkUsed();
    }
}

// --- Dispatches and indirect draws ---------------------------------------------------------

void GfxDeviceGLES::UpdateComputeResources(const ComputeResourceBindings& bindings)
{
    if (!m_Api.GetCaps().hasComputeShaders)
        return;
    // 1.
    for (int32_t i = 0; i < bindings.textureCount; ++i)
    {
        const ComputeTextureBinding& binding = bindings.textures[i];
        if (binding.texture == 0)
            continue;
        const TextureRecordGLES* record = FindTextureRecordGLES(binding.texture);
        if (record != nullptr)
            m_State.RequireBarrier(record->lastWrite, kBarrierKindTextureFetchGLES);
        // An ID without a record binds texture 0 as 2D, so the unit does not keep a texture from
        // an earlier dispatch. An ID of 0 is skipped above and leaves the unit alone.
        m_State.SetTexture(record != nullptr ? record->name : 0, record != nullptr ? record->target : kTexDim2D,
                           binding.unit, binding.samplerKind);
    }
    // 2.
    for (int32_t i = 0; i < bindings.bufferCount; ++i)
    {
        const ComputeBufferBinding& binding = bindings.buffers[i];
        // Bound for reading: the counter keeps its value and no write is stamped, so a buffer
        // filled by one dispatch can be consumed by the next with its count intact.
        BindStorageBuffer(binding.buffer, binding.binding, binding.counter, false, true, false);
    }
    // 3.
    for (int32_t i = 0; i < bindings.randomWriteCount; ++i)
    {
        const ComputeRandomWriteBinding& binding = bindings.randomWrites[i];
        // The top bit of the unit tells an image from a buffer, and the mask removes it:
        // 0x80000003 is negative and binds image unit 3, while plain 3 binds a storage buffer at
        // binding 3.
        if (binding.unit < 0)
            BindImageTexture(TextureID(binding.id), binding.unit & 0x7FFFFFFF);
        else
            BindStorageBuffer(binding.id, binding.unit, binding.counter, false, false, true);
    }
}

void GfxDeviceGLES::DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z)
{
    const GLuint name = GetProgramName(program);
    if (name == 0 || m_Api.glDispatchCompute == nullptr)
        return;
    m_State.SetProgram(name, false, 0);
    // The allowed set has to be in place before the flush, which issues just those kinds and
    // leaves the rest pending. The flush in turn must precede the dispatch, or the shader could
    // read stale data.
    m_State.allowedBarriers = kBarrierMaskDispatchGLES;
    FlushMemoryBarriers();
    m_Api.glDispatchCompute(x, y, z);
}

void GfxDeviceGLES::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, uint32_t byteOffset)
{
    ComputeBufferGLES* record = FindComputeBufferRecord(buffer);
    if (record == nullptr || m_Api.glDrawArraysIndirect == nullptr)
        return;
    // GL wants indirect arguments at a multiple of four bytes, and all 16 bytes must lie in the
    // buffer. With 32 bytes, offset 16 is the last that passes and 20 is refused. The sum is made
    // in 64 bits so that a large offset cannot wrap.
    if ((byteOffset & 3u) != 0 || uint64_t(byteOffset) + kDrawArraysIndirectBytes > record->size)
    {
        ErrorString(FormatString("Compute buffer %u holds %u bytes; no indirect draw arguments start at byte %u.",
                                 buffer, record->size, byteOffset));
        return;
    }
    // Set ahead of the requirement and of BeforeDrawCall, so that a command barrier is among the
    // kinds this draw may issue.
    m_State.allowedBarriers = kBarrierMaskIndirectDrawGLES;
    // The arguments may come from a shader's writes: only a command barrier
    // makes them visible to the draw.
    m_State.RequireBarrier(record->lastWrite, kBarrierKindCommandGLES);
    BeforeDrawCall();
    m_Api.BindDrawIndirectBuffer(record->buffer->GetBuffer());
    m_Api.DrawArraysIndirect(topology, byteOffset);
    // The GPU reads the arguments some time after the call returns, so the buffer is marked as
    // used. SetComputeBufferData asks whether a buffer is in flight before it writes into it.
    record->buffer->MarkUsed();
}
