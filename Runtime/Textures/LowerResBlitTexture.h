#pragma once
// LowerResBlitTexture: the texture standing for the screen's lower-resolution
// blit target, which the screen manager renders into and blits from. It has
// no registration of its own (it reports Texture's class ID) and no pixels:
// dimension 2D, data size its two fields; settings, unloads and uploads do
// nothing. At clean-up its ID leaves the device's native-texture map.
//
// Main thread.

#include <cstdint>

#include "Runtime/Textures/Texture.h"

class LowerResBlitTexture : public Texture
{
public:
    LowerResBlitTexture(int32_t memoryLabel, int32_t creationMode) : Texture(memoryLabel, creationMode) {}

    // Allocated, given an instance ID, reset and awakened (as the screen
    // manager makes it), sized.
    static LowerResBlitTexture* Create(int32_t width, int32_t height);

    void CleanupBeforeDestroy() override;
    int32_t GetDimension() const override { return kTextureDimension2D; }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    void ApplySettings() override {}

    void SetSize(int32_t width, int32_t height)
    {
        m_Width = width;
        m_Height = height;
    }

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};
