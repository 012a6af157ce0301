#pragma once
// The textures real-time GI writes: every system of a system atlas writes
// its outputs into its own rectangle of the atlas's three Texture2D objects
// (0 irradiance, 1 directional output, both RGBM; 2 directionality, the
// systems' "rgb" data), kept by one GIAtlasTextures record per atlas hash.
// The kit asks each system for its output textures (AtlasedSystem); their
// updaters point at the system's texel in the atlas texture's CPU pixels,
// or are null when the rectangle does not fit the atlas (the kit then
// writes nothing). Written textures are uploaded once per frame.
//
// Threads: main thread, except AtlasedSystem's destructor (the kit's
// worker, when it removes a system): use counts change atomically.

#include <atomic>
#include <cstdint>

#include "Runtime/GI/Kit/EnlightenKit.h"
#include "Runtime/Utilities/Hash128.h"

class Cubemap;
class Texture2D;

struct GIAtlasTextures
{
    int32_t textures[3] = {0, 0, 0}; // instance IDs of the Texture2D objects; 0 = none yet
    uint8_t dirty[3] = {0, 0, 0};
    std::atomic<int32_t> useCount{1};
    int32_t secondCount = 0;
};

class TavixGPUTextureUpdater final : public Enlighten::IGpuTextureUpdater
{
public:
    TavixGPUTextureUpdater(int32_t kind, int32_t rowPitch, int32_t width, int32_t height, void* pixels,
                           int32_t outputIndex)
        : m_Kind(kind), m_RowPitch(rowPitch), m_Width(width), m_Height(height), m_Pixels(pixels),
          m_OutputIndex(outputIndex)
    {
    }
    // Through the kit's allocator; null when that fails.
    static TavixGPUTextureUpdater* Create(int32_t kind, int32_t rowPitch, int32_t width, int32_t height, void* pixels,
                                          int32_t outputIndex);

    void Release() override;
    // The texel in the atlas texture's pixels as they are now: the texture
    // may have replaced its pixel block since the updater was made (an
    // upload that shared it, then a write that unshared it), so the
    // address is found again from the texture; null when it is gone.
    void* GetTextureData() override;
    // The texture whose pixels the address lies in and the texel's byte offset.
    void SetAtlasTexel(int32_t textureInstanceID, size_t byteOffset)
    {
        m_TextureInstanceID = textureInstanceID;
        m_ByteOffset = byteOffset;
    }
    int32_t GetRowPitch() override { return m_RowPitch; }
    int32_t GetSlicePitch() override { return 0; }
    int32_t GetDepth() override { return 1; }
    void EndUpdate() override {}
    void BeginUpdate() override {}
    void Prepare() override {}
    void Commit() override {}
    bool IsOfKind(int32_t kind) override { return kind == m_Kind; }

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetOutputIndex() const { return m_OutputIndex; }

private:
    int32_t m_Kind;
    int32_t m_RowPitch;
    int32_t m_Width;
    int32_t m_Height;
    void* m_Pixels;
    int32_t m_OutputIndex;
    int32_t m_TextureInstanceID = 0;
    size_t m_ByteOffset = 0;
};

class TavixGPUTexture final : public Enlighten::IGpuTexture
{
public:
    explicit TavixGPUTexture(TavixGPUTextureUpdater* updater) : m_Updater(updater) {}
    static TavixGPUTexture* Create(TavixGPUTextureUpdater* updater);
    void Release() override;
    Enlighten::IGpuTextureUpdater* GetTextureUpdater() override { return m_Updater; }

private:
    TavixGPUTextureUpdater* m_Updater;
};

class TavixGPUTextureAllocator final : public Enlighten::IGpuTextureAllocator
{
public:
    Enlighten::IGpuTexture* CreateIrradianceTexture(int32_t, int32_t, int32_t) override { return nullptr; }
    Enlighten::IGpuTexture* CreateDirectionalTexture(int32_t, int32_t, int32_t) override { return nullptr; }
    // Makes a GI cubemap (the kit never asks: no cube maps are added) and answers null.
    Enlighten::IGpuTexture* CreateCubeMapTexture(int32_t size, int32_t format) override;
    Enlighten::IGpuTexture* CreateProbeTexture(int32_t, int32_t, int32_t) override { return nullptr; }
};

class AtlasedSystem final : public Enlighten::CpuSystem
{
public:
    explicit AtlasedSystem(const Enlighten::SystemCreateInfo& info);
    ~AtlasedSystem() override;

    Enlighten::IGpuTexture* CreateOutputTexture(Enlighten::IGpuTextureAllocator* allocator, int32_t index,
                                                int32_t kind) override;
    void OnOutputsWritten() override;

    GIAtlasTextures* GetAtlasRecord() const { return m_AtlasRecord; }

private:
    GIAtlasTextures* m_AtlasRecord = nullptr;
};

// GI texture kinds of CreateGITexture: 0 debug view, 1 albedo, 2 emission,
// 3 irradiance and directional output, 4 directionality, 7 input lighting.
Texture2D* CreateGITexture(int32_t width, int32_t height, int32_t kind, const char* name);
Cubemap* CreateGICubemap(int32_t size, bool mipmaps);
// GetRowBytes(atlas size, RGBA32) of the system's atlas; 0 when the system
// is not in the scene mapping.
int32_t GetAtlasRowPitch(const Hash128& systemGuid);
// The system's texel in atlas texture (index 1: 1, else 0), the record made
// or its use counted; null pixels when the mapping lacks the system or its
// rectangle does not fit the atlas.
uint8_t* AcquireAtlasTexel(const Hash128& systemGuid, GIAtlasTextures*& record, int32_t index,
                           int32_t* textureInstanceID = nullptr, size_t* byteOffset = nullptr);
