/*
 * Keeps one heap-allocated ordered map from texture ID to owning object, whose pointer is null
 * outside Initialize and Cleanup.
 */
#include "Runtime/Textures/TextureIDMap.h"

#include <map>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
typedef std::map<int32_t, Texture*, std::less<int32_t>, StlAllocator<std::pair<const int32_t, Texture*>, kMemTexture>>
    IDMap;
IDMap* s_Map = nullptr;
}

namespace TextureIDMap
{
void Initialize()
{
    if (s_Map == nullptr)
        s_Map = TAVIX_NEW(IDMap, kMemTexture)();
}

void Cleanup()
{
    TAVIX_DELETE(s_Map, kMemTexture);
    s_Map = nullptr;
}

void Insert(TextureID texture, Texture* owner)
{
    // emplace leaves an ID that is already present with its first owner, even when a different
    // owner is passed.
    if (s_Map != nullptr)
        s_Map->emplace(texture, owner);
}

bool Erase(TextureID texture)
{
    return s_Map != nullptr && s_Map->erase(texture) != 0;
}

Texture* Find(TextureID texture)
{
    if (s_Map == nullptr)
        return nullptr;
    const IDMap::const_iterator found = s_Map->find(texture);
    return found != s_Map->end() ? found->second : nullptr;
}
}
