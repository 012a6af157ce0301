#pragma once
// The Metal device's textures by texture ID: a record per ID (the texture,
// holding one reference, and its sampler settings) kept in the process-wide
// texture-ID map (NativeTextureMap.h). Records come from a pool of 4096-byte
// blocks of 255 records each, chained as free lists, so a texture costs no
// general allocation; blocks are freed with the pool.
//
// Threads: the device's thread.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/metal/RenderStateCachesMetal.h"

class MTLTexture;

struct TextureRecordMetal
{
    MTLTexture* texture;
    MetalSamplerKey sampler;
    uint32_t nextFree;  // while free: the next free record of the block
};
static_assert(sizeof(TextureRecordMetal) == 16);

class TextureRecordPoolMetal
{
public:
    enum { kRecordsPerBlock = 255, kBlockSize = 4096, kNoRecord = 255 };

    TextureRecordPoolMetal() = default;
    ~TextureRecordPoolMetal();
    TextureRecordPoolMetal(const TextureRecordPoolMetal&) = delete;
    TextureRecordPoolMetal& operator=(const TextureRecordPoolMetal&) = delete;

    TextureRecordMetal* Allocate();
    void Release(TextureRecordMetal* record);
    bool Owns(const void* record) const { return FindBlock(static_cast<const TextureRecordMetal*>(record)) != nullptr; }
    uint32_t GetBlockCount() const;

private:
    struct Block
    {
        TextureRecordMetal records[kRecordsPerBlock];
        Block* next;
        uint8_t firstFree;
        uint8_t freeCount;
        uint8_t padding[6];
    };
    static_assert(sizeof(Block) == kBlockSize);

    Block* FindBlock(const TextureRecordMetal* record) const;

    Block* m_First = nullptr;
    Block* m_Remembered = nullptr;
};

class TextureRegistryMetal
{
public:
    TextureRegistryMetal() = default;
    // Unregisters every ID whose record is this registry's.
    ~TextureRegistryMetal();
    TextureRegistryMetal(const TextureRegistryMetal&) = delete;
    TextureRegistryMetal& operator=(const TextureRegistryMetal&) = delete;

    // Stores the texture (retained) under the ID, replacing the texture of
    // a registered ID.
    void Register(TextureID id, MTLTexture* texture);
    // Releases the texture and the record; nothing for an unknown ID.
    void Unregister(TextureID id);
    TextureRecordMetal* Find(TextureID id) const;
    MTLTexture* FindTexture(TextureID id) const;
    uint32_t GetPoolBlockCount() const { return m_Pool.GetBlockCount(); }

private:
    TextureRecordPoolMetal m_Pool;
};
