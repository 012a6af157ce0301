/*
 * Keeps two parallel vectors, keys and entries, where one index names the same buffer in both. Add
 * appends to both, Find turns a name and size into that index, SetData edits the CPU copy through
 * it, and Upload later passes the changes to GL. Nothing is removed singly, so an index stays
 * valid until Clear.
 */
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

ConstantBuffersGLES::ConstantBuffersGLES(ApiGLES& api) : m_Api(&api) {}

ConstantBuffersGLES::~ConstantBuffersGLES()
{
    // Copies only: the GL buffers went with Clear (or with the context).
    for (Entry& entry : m_Entries)
        TAVIX_FREE(kMemGfxDevice, entry.data);
}

void ConstantBuffersGLES::Add(int32_t nameID, uint32_t size)
{
    if (size > 0xFFFFu)
    {
        ErrorString(FormatString("Constant buffer of %u bytes is larger than the 65535 bytes the device supports",
                                 size));
        return;
    }
    // Size is part of the identity: name 3 with 64 bytes gives 0x00400003, so the same name with
    // 128 bytes gets its own entry.
    const uint32_t key = MakeKey(nameID, size);
    for (uint32_t existing : m_Keys)
        if (existing == key)
            return;
    Entry entry;
    // A zero-size buffer still gets one byte, so the copy has a real allocation.
    entry.data = static_cast<uint8_t*>(TAVIX_MALLOC(kMemGfxDevice, size > 0 ? size : 1));
    std::memset(entry.data, 0, size);
    entry.buffer = m_Api->CreateBuffer(kBufferTargetUniform, GLsizeiptr(size), nullptr, GL_DYNAMIC_DRAW);
    entry.bindSlot = -1;
    // The GL buffer is created without contents; starting dirty makes the first Upload send the
    // zeros.
    entry.dirty = true;
    m_Keys.push_back(key);
    m_Entries.push_back(entry);
}

int32_t ConstantBuffersGLES::Find(int32_t nameID, int32_t bindSlot, uint32_t size)
{
    const uint32_t key = MakeKey(nameID, size);
    for (size_t index = 0; index < m_Keys.size(); ++index)
    {
        if (m_Keys[index] != key)
            continue;
        // A negative slot leaves the earlier binding in place.
        if (bindSlot >= 0)
            m_Entries[index].bindSlot = int16_t(bindSlot);
        return int32_t(index);
    }
    return -1;
}

void ConstantBuffersGLES::SetData(int32_t index, uint32_t offset, const void* source, uint32_t size)
{
    // The -1 of a failed Find ends here silently.
    if (index < 0 || size_t(index) >= m_Entries.size() || source == nullptr)
        return;
    // The sum is taken in 64 bits: offset 0xFFFFFFF0 plus 32 would wrap to 16 in 32 bits and pass
    // the test.
    const uint32_t bufferSize = GetSize(index);
    // Offsets come from a program's parameter layout: a write past the end
    // would land outside the copy.
    if (uint64_t(offset) + size > bufferSize)
    {
        ErrorString(FormatString("Constant buffer write of %u bytes at offset %u does not fit its %u bytes", size,
                                 offset, bufferSize));
        return;
    }
    Entry& entry = m_Entries[size_t(index)];
    uint8_t* destination = entry.data + offset;
    if (size == 4)
    {
        uint32_t current;
        uint32_t incoming;
        std::memcpy(&current, destination, 4);
        std::memcpy(&incoming, source, 4);
        if (current == incoming)
            return;
    }
    else if (std::memcmp(destination, source, size) == 0)
        return;
    std::memcpy(destination, source, size);
    entry.dirty = true;
}

void ConstantBuffersGLES::Upload()
{
    for (size_t index = 0; index < m_Entries.size(); ++index)
    {
        Entry& entry = m_Entries[index];
        // The copy-write target leaves the uniform binding points alone during the transfer.
        if (entry.dirty)
            m_Api->BufferSubData(entry.buffer, kBufferTargetCopyWrite, 0, GLsizeiptr(m_Keys[index] >> 16), entry.data);
        // Binding happens on each Upload, even for unchanged entries.
        if (entry.bindSlot >= 0)
            m_Api->BindUniformBuffer(entry.bindSlot, entry.buffer);
        entry.dirty = false;
    }
}

void ConstantBuffersGLES::Clear()
{
    for (Entry& entry : m_Entries)
    {
        TAVIX_FREE(kMemGfxDevice, entry.data);
        m_Api->DeleteBuffer(entry.buffer);
    }
    m_Keys.clear();
    m_Keys.shrink_to_fit();
    m_Entries.clear();
    m_Entries.shrink_to_fit();
}
