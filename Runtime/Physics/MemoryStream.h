#pragma once
// A growable byte buffer that the cooker writes and mesh creation reads.
//
// Over a caller's bytes (data given) the stream does not own them and is
// only read: reads stop at the given size and writes are refused. Without
// data it owns a buffer of the given size (0 allowed) from label File,
// 16-byte aligned; writes grow it (by 4096 bytes for writes of up to 4096,
// else by twice the write) and reads stop at the written length, so what
// was never written is never read back.
//
// One thread at a time.

#include <cstdint>

#include "Runtime/Platform/PhysX/PxMeshes.h"

class MemoryStream : public PxOutputStream, public PxInputStream
{
public:
    MemoryStream(uint8_t* data, uint32_t size);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // n, or 0 when the stream does not own its buffer or cannot grow.
    uint32_t write(const void* bytes, uint32_t n) override;
    // The count copied.
    uint32_t read(void* buffer, uint32_t n) override;

    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetWrittenLength() const { return m_WrittenLength; }
    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }
    bool OwnsBuffer() const { return m_OwnsBuffer; }

private:
    bool m_OwnsBuffer;
    uint32_t m_ReadPosition = 0;
    uint32_t m_WrittenLength = 0;
    uint32_t m_Capacity;
    uint8_t* m_Data;
};
