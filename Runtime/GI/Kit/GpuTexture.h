#pragma once
// The textures a system writes its outputs into. The kit asks the system
// for an IGpuTexture per output (CpuSystem::CreateOutputTexture) and writes
// texels through its updater: width x height RGBA texels of 4 bytes from
// the updater's pixels, a row pitch apart. Null pixels: the output is not
// written.
//
// Threads: the kit calls the updater on the main thread (when it hands a
// solve's results over, at the start of an update).

#include <cstdint>

namespace Enlighten
{
class IGpuTextureUpdater
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTextureUpdater() = default;
    virtual void* GetTextureData() = 0;
    virtual int32_t GetRowPitch() = 0;
    virtual int32_t GetSlicePitch() = 0;
    virtual int32_t GetDepth() = 0;
    // Called by the system's owner after the kit reported the output written.
    virtual void EndUpdate() = 0;
    virtual void BeginUpdate() = 0;
    virtual void Prepare() = 0;
    virtual void Commit() = 0;
    virtual bool IsOfKind(int32_t kind) = 0;
};

class IGpuTexture
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTexture() = default;
    virtual IGpuTextureUpdater* GetTextureUpdater() = 0;
};

class IGpuTextureAllocator
{
public:
    virtual ~IGpuTextureAllocator() = default;
    virtual IGpuTexture* CreateIrradianceTexture(int32_t width, int32_t height, int32_t format) = 0;
    virtual IGpuTexture* CreateDirectionalTexture(int32_t width, int32_t height, int32_t format) = 0;
    virtual IGpuTexture* CreateCubeMapTexture(int32_t size, int32_t format) = 0;
    virtual IGpuTexture* CreateProbeTexture(int32_t width, int32_t height, int32_t format) = 0;
};

// The kind of every output texture the kit asks for.
constexpr int32_t kOutputTextureKind = 3;
// Output indices.
enum : int32_t
{
    kOutputIrradiance = 0,
    kOutputDirectional = 1,
    kOutputCount = 5,
};
} // namespace Enlighten
