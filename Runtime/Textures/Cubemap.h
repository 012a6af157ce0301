#pragma once
// Cubemap (class 89, base Texture2D): six square, power-of-two faces held
// as six images of the 2D texture's shared data, uploaded as one cube
// texture (always clamped). Storage, copy-on-write, pixel access and
// streaming are Texture2D's; a stored cube map must hold six images.
// Stored: Texture2D's fields, then "m_SourceTextures" (vector of
// PPtr<Texture2D>, aligned).
//
// Main thread.

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Textures/Texture2D.h"

class Cubemap : public Texture2D
{
    DECLARE_OBJECT_CLASS(Cubemap, Texture2D, kClassCubemap)
public:
    Cubemap(int32_t memoryLabel, int32_t creationMode);
    ~Cubemap() override;

    int32_t GetDimension() const override { return kTextureDimensionCube; }
    // Image count is ignored: always six faces.
    bool InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t imageCount,
                     int32_t mipCount, intptr_t nativeTexture) override;
    void UploadTexture(bool force) override;
    void RebuildMipMap() override;

    std::vector<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    int32_t GetExpectedImageCount() const override { return 6; }
    // All six faces in one request, at the device size, clamped; false for
    // data the upload at once refuses (it logs why).
    bool FillAsyncUploadDesc(AsyncUploadRequest& request) override;

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};
