// ApiGLES: buffer objects. Every target index goes through BindBuffer's
// upload-target rule, and deleting a buffer resets every binding cache that
// names it.
#include <cstring>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
// Zero is GL's own "no object" and kInvalidNameGLES marks a handle that was already deleted, so
// neither is passed on to a GL delete call.
bool IsValidName(GLuint name) { return name != 0 && name != kInvalidNameGLES; }

// The zero word glClearBuffer(Sub)Data replicates.
const GLuint kZeroWord = 0;
}

// The buffer is created and filled through whichever target BindBuffer picks, and it stays bound
// there. A null data pointer makes GL allocate size bytes with undefined contents.
GLuint ApiGLES::CreateBuffer(BufferTargetGLES target, GLsizeiptr size, const void* data, GLenum usage)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // glGenBuffers only reserves a name and the first bind creates the object. The upload must
    // then name the target that was really bound, which can differ from the requested one.
    const GLenum glTarget = BindBuffer(buffer, target);
    glBufferData(glTarget, size, data, usage);
    return buffer;
}

void ApiGLES::BufferData(GLuint buffer, BufferTargetGLES target, GLsizeiptr size, const void* data, GLenum usage)
{
    // BindBuffer runs as an argument, so the buffer is bound before glBufferData executes. The
    // whole data store is replaced, so earlier contents are lost.
    glBufferData(BindBuffer(buffer, target), size, data, usage);
    // UnbindBuffer applies the same upload-target rule as BindBuffer, so it clears exactly the
    // binding this upload used.
    if (m_Caps->gles.requiresUnbindAfterUpload)
        UnbindBuffer(target);
}

void ApiGLES::BufferSubData(GLuint buffer, BufferTargetGLES target, GLintptr offset, GLsizeiptr size,
                            const void* data)
{
    glBufferSubData(BindBuffer(buffer, target), offset, size, data);
    if (m_Caps->gles.requiresUnbindAfterUpload)
        UnbindBuffer(target);
}

// Returns null when the entry point is missing or the driver refuses the mapping, so callers must
// test the pointer before writing.
void* ApiGLES::MapBufferRange(GLuint buffer, BufferTargetGLES target, GLintptr offset, GLsizeiptr length,
                              GLbitfield access)
{
    if (glMapBufferRange == nullptr)
        return nullptr;
    return glMapBufferRange(BindBuffer(buffer, target), offset, length, access);
}

// glUnmapBuffer acts on the target's current binding. The buffer is bound again here because
// another upload may have taken the target since it was mapped.
void ApiGLES::UnmapBuffer(GLuint buffer, BufferTargetGLES target)
{
    if (glUnmapBuffer != nullptr)
        glUnmapBuffer(BindBuffer(buffer, target));
}

// GL counts offset from the start of the mapped range, not of the buffer: after mapping at byte
// 256, an offset of 16 flushes from byte 272.
void ApiGLES::FlushMappedBufferRange(GLuint buffer, BufferTargetGLES target, GLintptr offset, GLsizeiptr length)
{
    if (glFlushMappedBufferRange != nullptr)
        glFlushMappedBufferRange(BindBuffer(buffer, target), offset, length);
}

void ApiGLES::CopyBufferSubData(GLuint source, GLuint destination, GLintptr sourceOffset,
                                GLintptr destinationOffset, GLsizeiptr size)
{
    if (glCopyBufferSubData == nullptr)
        return;
    // Source and destination sit on two different targets, so that binding one does not displace
    // the other.
    BindBuffer(destination, kBufferTargetCopyWrite);
    BindBufferTarget(kBufferTargetCopyRead, source);
    glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, sourceOffset, destinationOffset, size);
}

// Integer internal formats take their data in an integer format
// (GL_RED_INTEGER): with GL_RED the driver refuses the clear.
void ApiGLES::ClearBuffer(GLuint buffer, BufferTargetGLES target)
{
    if (glClearBufferData == nullptr)
        return;
    glClearBufferData(BindBuffer(buffer, target), GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, &kZeroWord);
}

// Zeroes size bytes from offset, first by a GL clear and otherwise by mapping the range. As the
// clear works in 4-byte GL_R32UI texels, offset and size must be multiples of 4.
void ApiGLES::ClearBufferSubData(GLuint buffer, BufferTargetGLES target, GLintptr offset, GLsizeiptr size)
{
    if (size <= 0)
        return;
    if (m_Caps->gles.hasClearBufferObject && glClearBufferSubData != nullptr)
    {
        glClearBufferSubData(BindBuffer(buffer, target), GL_R32UI, offset, size, GL_RED_INTEGER, GL_UNSIGNED_INT,
                             &kZeroWord);
        return;
    }
    if (m_Caps->gles.hasMapBufferRange && glMapBufferRange != nullptr && glUnmapBuffer != nullptr)
    {
        const GLenum glTarget = BindBuffer(buffer, target);
        // The old bytes may be discarded because the memset below overwrites the whole mapped
        // range.
        void* memory = glMapBufferRange(glTarget, offset, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
        if (memory != nullptr)
        {
            std::memset(memory, 0, size_t(size));
            glUnmapBuffer(glTarget);
        }
    }
}

// Clears the cached and the GL bindings together, so that no cache entry still names the buffer
// once it is gone.
void ApiGLES::UnbindBufferEverywhere(GLuint buffer)
{
    const GraphicsCapsGLES& gles = m_Caps->gles;
    auto resetTarget = [this, buffer](BufferTargetGLES target) {
        if (m_Buffers[target] != buffer)
            return;
        m_Buffers[target] = 0;
        glBindBuffer(m_Translate->GetBufferTarget(target), 0);
    };
    resetTarget(kBufferTargetArray);
    // The comparison must come before resetTarget, which zeroes the entry it looks at. The index
    // binding is part of vertex input, so the device state is told to set that up again.
    if (m_Buffers[kBufferTargetElementArray] == buffer)
    {
        resetTarget(kBufferTargetElementArray);
        if (g_DeviceStateGLES != nullptr)
            g_DeviceStateGLES->MarkVertexInputDirty();
    }
    // Optional targets are touched only where the driver knows them, since glBindBuffer raises an
    // error for an unknown target.
    if (gles.hasQueryBufferObject)
        resetTarget(kBufferTargetQuery);
    if (gles.hasIndirectParameters)
        resetTarget(kBufferTargetParameter);
    if (gles.hasCopyBuffer)
    {
        resetTarget(kBufferTargetCopyRead);
        resetTarget(kBufferTargetCopyWrite);
    }
    if (m_Caps->hasComputeShaders)
        resetTarget(kBufferTargetDispatchIndirect);
    if (m_Caps->hasIndirectDraw)
        resetTarget(kBufferTargetDrawIndirect);
    // Targets only a "Mali" driver binds directly (its uploads keep their
    // requested target), and the generic bindings glBindBufferBase set.
    for (BufferTargetGLES target : {kBufferTargetPixelPack, kBufferTargetPixelUnpack, kBufferTargetUniform,
                                    kBufferTargetTransformFeedback, kBufferTargetShaderStorage,
                                    kBufferTargetAtomicCounter})
        resetTarget(target);

    // One buffer can sit in several slots of the same kind, so the scan goes on after a match.
    auto resetSlots = [this, buffer](GLenum target, GLuint* slots, int32_t count) {
        for (int32_t slot = 0; slot < count; ++slot)
        {
            if (slots[slot] != buffer)
                continue;
            slots[slot] = 0;
            glBindBufferBase(target, GLuint(slot), 0);
        }
    };
    resetSlots(GL_UNIFORM_BUFFER, m_UniformBuffers, kMaxUniformBufferBindingsGLES);
    resetSlots(GL_TRANSFORM_FEEDBACK_BUFFER, m_TransformFeedbackBuffers, kMaxTransformFeedbackBindingsGLES);
    resetSlots(GL_SHADER_STORAGE_BUFFER, m_StorageBuffers, kMaxStorageBufferBindingsGLES);
    resetSlots(GL_ATOMIC_COUNTER_BUFFER, m_AtomicCounterBuffers, kMaxAtomicCounterBindingsGLES);

    // GL may hand the deleted name out again. A record still naming it could then equal a new
    // attribute, and IssueVertexAttrib would skip the pointer call; the 0xFF pattern prevents that
    // match.
    for (VertexAttribRecordGLES& record : m_VertexAttribs)
        if (record.buffer == buffer)
            std::memset(&record, 0xFF, sizeof(record));
}

void ApiGLES::DeleteBuffer(GLuint& buffer)
{
    if (!IsValidName(buffer))
        return;
    // This has to run while the name is still valid, because the caches are searched by it.
    UnbindBufferEverywhere(buffer);
    glDeleteBuffers(1, &buffer);
    buffer = kInvalidNameGLES;
}
