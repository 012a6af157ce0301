/*
 * Maps texture IDs to pooled records that hold a texture reference. The registry keeps no index of
 * its own: records sit in the process-wide map, and the pool's address ranges tell which of them
 * are this registry's. The pool deals only in memory and never releases a texture, so the
 * registry's destructor unregisters its IDs before the pool member goes.
 */
#include "Runtime/GfxDevice/metal/TextureRegistryMetal.h"

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/Platform/Metal/MetalDevice.h"

TextureRecordPoolMetal::~TextureRecordPoolMetal()
{
    for (Block* block = m_First; block != nullptr;)
    {
        Block* next = block->next;
        TAVIX_FREE(kMemGfxDevice, block);
        block = next;
    }
}

uint32_t TextureRecordPoolMetal::GetBlockCount() const
{
    uint32_t count = 0;
    for (const Block* block = m_First; block != nullptr; block = block->next)
        ++count;
    return count;
}

TextureRecordMetal* TextureRecordPoolMetal::Allocate()
{
    // The block used last is tried first, then the chain from the newest block on; a new block is
    // allocated only when none has room.
    Block* block = m_Remembered != nullptr && m_Remembered->freeCount > 0 ? m_Remembered : nullptr;
    for (Block* at = m_First; block == nullptr && at != nullptr; at = at->next)
        if (at->freeCount > 0)
            block = at;
    if (block == nullptr)
    {
        block = static_cast<Block*>(TAVIX_MALLOC(kMemGfxDevice, sizeof(Block)));
        std::memset(static_cast<void*>(block), 0, sizeof(Block));
        // Free records form a chain of indices: 0 points to 1, and 254 holds 255, the end mark,
        // which still fits the one-byte firstFree.
        for (uint32_t i = 0; i < kRecordsPerBlock; ++i)
            block->records[i].nextFree = i + 1 < kRecordsPerBlock ? i + 1 : uint32_t(kNoRecord);
        block->firstFree = 0;
        block->freeCount = kRecordsPerBlock;
        block->next = m_First;
        m_First = block;
    }
    m_Remembered = block;
    TextureRecordMetal* record = &block->records[block->firstFree];
    // Has to come before the memset, which wipes nextFree along with the rest.
    block->firstFree = uint8_t(record->nextFree);
    --block->freeCount;
    std::memset(static_cast<void*>(record), 0, sizeof(*record));
    return record;
}

TextureRecordPoolMetal::Block* TextureRecordPoolMetal::FindBlock(const TextureRecordMetal* record) const
{
    auto inside = [record](const Block* block) {
        return record >= block->records && record < block->records + kRecordsPerBlock;
    };
    if (m_Remembered != nullptr && inside(m_Remembered))
        return m_Remembered;
    for (Block* block = m_First; block != nullptr; block = block->next)
        if (inside(block))
            return block;
    return nullptr;
}

void TextureRecordPoolMetal::Release(TextureRecordMetal* record)
{
    Block* block = record != nullptr ? FindBlock(record) : nullptr;
    if (block == nullptr)
        return;
    record->texture = nullptr;
    // The record becomes the head of its block's chain and the block is remembered, so the next
    // Allocate returns this same record. Release a record only once.
    record->nextFree = block->firstFree;
    block->firstFree = uint8_t(record - block->records);
    ++block->freeCount;
    m_Remembered = block;
}

TextureRegistryMetal::~TextureRegistryMetal()
{
    NativeTextureMap* map = GetNativeTextureMap();
    if (map == nullptr)
        return;
    struct Collect
    {
        const TextureRecordPoolMetal* pool;
        std::vector<TextureID> ids;
    } collect{&m_Pool, {}};
    // IDs are gathered first because Unregister erases from the map that ForEach is walking.
    map->ForEach(
        [](TextureID id, void* record, void* context) {
            Collect& c = *static_cast<Collect*>(context);
            if (c.pool->Owns(record))
                c.ids.push_back(id);
        },
        &collect);
    for (TextureID id : collect.ids)
        Unregister(id);
}

void TextureRegistryMetal::Register(TextureID id, MTLTexture* texture)
{
    if (id == 0)
        return;
    CreateNativeTextureMaps();
    if (TextureRecordMetal* record = Find(id))
    {
        // Retained before the old one is released: registering the same texture again at a count
        // of 1 goes 1, 2, 1, not through 0. The record's sampler settings stay.
        MetalRetain(texture);
        MetalRelease(record->texture);
        record->texture = texture;
        return;
    }
    TextureRecordMetal* record = m_Pool.Allocate();
    record->texture = MetalRetain(texture);
    GetNativeTextureMap()->Insert(id, record);
}

void TextureRegistryMetal::Unregister(TextureID id)
{
    TextureRecordMetal* record = Find(id);
    if (record == nullptr)
        return;
    MTLTexture* texture = record->texture;
    record->texture = nullptr;
    MetalRelease(texture);
    m_Pool.Release(record);
    GetNativeTextureMap()->Erase(id);
}

TextureRecordMetal* TextureRegistryMetal::Find(TextureID id) const
{
    NativeTextureMap* map = GetNativeTextureMap();
    return map != nullptr && id != 0 ? static_cast<TextureRecordMetal*>(map->Find(id)) : nullptr;
}

MTLTexture* TextureRegistryMetal::FindTexture(TextureID id) const
{
    TextureRecordMetal* record = Find(id);
    // Borrowed: the caller gets no reference of its own.
    return record != nullptr ? record->texture : nullptr;
}
