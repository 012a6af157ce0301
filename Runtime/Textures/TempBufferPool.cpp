#include "Runtime/Textures/TempBufferPool.h"

#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr int32_t kHiddenAndNeverSaved = 61;

struct PooledTexture
{
    InstanceID texture;
    int32_t width, height, depthFormat, format, antiAliasing;
    bool taken;
};

std::vector<PooledTexture, StlAllocator<PooledTexture, kMemTexture>>& Pool()
{
    static std::vector<PooledTexture, StlAllocator<PooledTexture, kMemTexture>> s_Pool;
    return s_Pool;
}

RenderTexture* Resolve(const PooledTexture& entry)
{
    return dynamic_object_cast<RenderTexture>(FindLiveObject(entry.texture));
}

int32_t DepthFormatOfBits(int32_t bits) { return bits <= 0 ? 0 : (bits <= 16 ? 1 : 2); }
}

namespace TempBufferPool
{
RenderTexture* GetTempBuffer(int32_t width, int32_t height, int32_t depthBits, int32_t format, int32_t antiAliasing,
                             const char* name)
{
    const int32_t depthFormat = DepthFormatOfBits(depthBits);
    for (PooledTexture& entry : Pool())
    {
        if (entry.taken || entry.width != width || entry.height != height || entry.depthFormat != depthFormat ||
            entry.format != format || entry.antiAliasing != antiAliasing)
            continue;
        if (RenderTexture* texture = Resolve(entry))
        {
            entry.taken = true;
            return texture;
        }
    }
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::Produce(kClassRenderTexture, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(kHiddenAndNeverSaved);
    texture->SetName(name);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetDepthFormat(depthFormat);
    texture->SetColorFormat(format);
    texture->SetAntiAliasing(antiAliasing);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Pool().push_back(PooledTexture{texture->GetInstanceID(), width, height, depthFormat, format, antiAliasing, true});
    return texture;
}

void ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    for (PooledTexture& entry : Pool())
        if (entry.texture == texture->GetInstanceID())
            entry.taken = false;
}

void DestroyAll()
{
    auto& pool = Pool();
    for (const PooledTexture& entry : pool)
        if (RenderTexture* texture = Resolve(entry))
            Object::DestroySingleObject(texture);
    pool.clear();
    pool.shrink_to_fit();
}

int32_t GetPooledCount() { return int32_t(Pool().size()); }

int32_t GetTakenCount()
{
    int32_t taken = 0;
    for (const PooledTexture& entry : Pool())
        taken += entry.taken ? 1 : 0;
    return taken;
}
}
