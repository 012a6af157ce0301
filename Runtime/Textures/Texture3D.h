#pragma once
// Texture3D (class 117, base Texture): a volume texture with its own plain
// pixel buffer (level m measures max(side >> m, 1) along each of the three
// sides; levels back to back), kept for its whole life.
//
// Stored (type-tree version 2) after the name: "m_Width", "m_Height",
// "m_Depth", "m_Format", "m_MipCount" (version 1: "m_MipMap" bool), align,
// "m_DataSize", "m_TextureSettings", "image data" (m_DataSize bytes).
// Stored volumes are untrusted: one is kept only with sides 0-2048, a
// format of 1-9, a mip count from 1 to the full chain, "m_DataSize" at
// least its levels' bytes and exactly that many bytes stored; otherwise the
// read logs an error and the texture has no pixels.
//
// Main thread; a loading thread reads the fields.

#include <cstdint>

#include "Runtime/Textures/Texture.h"

class Texture3D : public Texture
{
    DECLARE_OBJECT_CLASS(Texture3D, Texture, kClassTexture3D)
public:
    Texture3D(int32_t memoryLabel, int32_t creationMode);
    ~Texture3D() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    void Reset() override;
    int32_t GetRuntimeMemorySize() const override { return int32_t(m_DataSize); }

    int32_t GetDimension() const override { return kTextureDimension3D; }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    // Level 0's first slice.
    bool ExtractImage(ImageReference& destination, int32_t blitMode, int32_t imageIndex) const override;

    bool InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipMaps);
    void Apply(bool updateMipmaps);
    void UploadTexture(bool force);
    void RebuildMipMap();

    int32_t GetDepth() const { return m_Depth; }
    int32_t GetFormat() const { return m_Format; }
    uint8_t* GetPixels() { return m_Data; }
    uint32_t GetDataSize() const { return m_DataSize; }
    bool IsUploaded() const { return m_Uploaded; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    void FreePixels();
    void DeleteGfxTexture();
    // A buffer of size plus one pixel (32-byte aligned), null on failure.
    uint8_t* AllocatePixels(uint32_t size, int32_t format);
    template<class TransferFunction> void ReadTexture(TransferFunction& transfer);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = 5;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    bool m_Uploaded = false;
};

// Bytes of the first mipCount levels of a volume (64-bit).
uint64_t CalculateVolumeMipMapSize(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t mipCount);
