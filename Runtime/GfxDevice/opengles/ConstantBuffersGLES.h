#pragma once
// ConstantBuffersGLES: the uniform buffers behind a device's constant
// buffers, each with a CPU copy. Writes compare against the copy first and
// mark the entry dirty only when the bytes change; Upload sends dirty
// entries whole and binds entries to their slots. One per device.
//
// Threads: the GL thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

class ConstantBuffersGLES
{
public:
    struct Entry
    {
        uint8_t* data;       // the CPU copy, as many bytes as the key's size
        GLuint buffer;
        int16_t bindSlot;    // -1: not bound
        bool dirty;
    };

    explicit ConstantBuffersGLES(ApiGLES& api);
    // Clear must have run while the context was current.
    ~ConstantBuffersGLES();
    ConstantBuffersGLES(const ConstantBuffersGLES&) = delete;
    ConstantBuffersGLES& operator=(const ConstantBuffersGLES&) = delete;

    // The key of a constant buffer: its 16-bit name identifier in the low
    // half, its size in bytes in the high half.
    static uint32_t MakeKey(int32_t nameID, uint32_t size) { return (uint32_t(nameID) & 0xFFFFu) | (size << 16); }

    // A zeroed buffer of that size for the name, unless one exists. Sizes
    // above 65535 bytes do not fit a key and are refused with a logged error.
    void Add(int32_t nameID, uint32_t size);
    // The entry's index or -1; a bind slot of 0 or more is stored in it.
    int32_t Find(int32_t nameID, int32_t bindSlot, uint32_t size);
    // Copies the bytes at the offset when they differ from the copy. A write
    // that does not fit the buffer is refused with a logged error.
    void SetData(int32_t index, uint32_t offset, const void* source, uint32_t size);
    // Uploads dirty entries whole and binds entries that have a slot.
    void Upload();
    // Frees every copy and deletes every GL buffer.
    void Clear();

    size_t GetCount() const { return m_Keys.size(); }
    const Entry& GetEntry(int32_t index) const { return m_Entries[size_t(index)]; }
    uint32_t GetSize(int32_t index) const { return m_Keys[size_t(index)] >> 16; }

private:
    ApiGLES* m_Api;
    std::vector<uint32_t, StlAllocator<uint32_t, kMemGfxDevice>> m_Keys;
    std::vector<Entry, StlAllocator<Entry, kMemGfxDevice>> m_Entries;
};
