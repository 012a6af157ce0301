#include "Runtime/GfxDevice/NativeTextureMap.h"

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/SparseHashAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
const TextureID kEmptyKey = -1;
const TextureID kDeletedKey = -2;

NativeTextureMap* s_TextureMap = nullptr;
NativeTextureMap* s_SurfaceMap = nullptr;
}

// An open-addressing table starting with 32 buckets, grown past half full
// and shrunk below a fifth (sparsehash's dense map).
struct NativeTextureMap::Table
{
    google::dense_hash_map<TextureID, void*, std::hash<TextureID>, std::equal_to<TextureID>,
                           SparseHashAllocator<std::pair<const TextureID, void*>, kMemRenderer>>
        map;
};

NativeTextureMap::NativeTextureMap() : m_Table(TAVIX_NEW(Table, kMemRenderer)())
{
    m_Table->map.set_empty_key(kEmptyKey);
    m_Table->map.set_deleted_key(kDeletedKey);
    m_Table->map.min_load_factor(0.2f);
    m_Table->map.max_load_factor(0.5f);
}

NativeTextureMap::~NativeTextureMap()
{
    TAVIX_DELETE(m_Table, kMemRenderer);
}

void* NativeTextureMap::Find(TextureID texture) const
{
    if (texture == kEmptyKey || texture == kDeletedKey)
        return nullptr;
    auto it = m_Table->map.find(texture);
    return it != m_Table->map.end() ? it->second : nullptr;
}

void NativeTextureMap::Insert(TextureID texture, void* record)
{
    if (texture == kEmptyKey || texture == kDeletedKey)
    {
        ErrorString(FormatString("Texture ID %d cannot be registered with a native texture.", texture));
        return;
    }
    m_Table->map[texture] = record;
}

void NativeTextureMap::Erase(TextureID texture)
{
    if (texture != kEmptyKey && texture != kDeletedKey)
        m_Table->map.erase(texture);
}

size_t NativeTextureMap::Size() const
{
    return m_Table->map.size();
}

void NativeTextureMap::ForEach(void (*visit)(TextureID texture, void* record, void* context), void* context) const
{
    for (const auto& entry : m_Table->map)
        visit(entry.first, entry.second, context);
}

void CreateNativeTextureMaps()
{
    if (s_TextureMap == nullptr)
        s_TextureMap = TAVIX_NEW(NativeTextureMap, kMemRenderer)();
    if (s_SurfaceMap == nullptr)
        s_SurfaceMap = TAVIX_NEW(NativeTextureMap, kMemRenderer)();
}

void DestroyNativeTextureMaps()
{
    TAVIX_DELETE(s_TextureMap, kMemRenderer);
    TAVIX_DELETE(s_SurfaceMap, kMemRenderer);
    s_TextureMap = nullptr;
    s_SurfaceMap = nullptr;
}

NativeTextureMap* GetNativeTextureMap()
{
    return s_TextureMap;
}

NativeTextureMap* GetRenderSurfaceMap()
{
    return s_SurfaceMap;
}
