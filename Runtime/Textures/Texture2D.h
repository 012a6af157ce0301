#pragma once
// Texture2D (class 28, base Texture): the ordinary image asset. Its CPU
// pixels (every mip level of one or more images) live in a shared,
// reference-counted SharedTextureData that uploads hold while the device
// reads them; writers copy first. Uploads go through the device at the
// device size: as they are when the device can sample them so, else as a
// scaled copy at the next powers of two plus a padded copy under a second,
// unscaled texture ID. A texture that is not readable frees its pixels
// after the first upload.
//
// Stored (type-tree version 2) after the name: "m_Width", "m_Height",
// "m_CompleteImageSize" (bytes of one image with its mips),
// "m_TextureFormat", "m_MipCount" (version 1: "m_MipMap" bool),
// "m_IsReadable", "m_ReadAllowed", align, "m_ImageCount",
// "m_TextureDimension", "m_TextureSettings", "m_LightmapFormat",
// "m_ColorSpace", "image data" (image size x image count bytes, or none),
// "m_StreamData" (pixels kept in another file). Stored textures are
// untrusted: one is kept only with sides 0-16384, a valid format, its image
// count (1; 6 for a cube map), a mip count from 1 to the full chain, an
// image size at least its levels' bytes and a byte count of 0 or image size
// x image count; otherwise the read logs an error and the texture has no
// pixels. A file without the bytes gets them from "m_StreamData" (paths
// outside the data are refused): read in the background by the
// asynchronous upload manager when the texture was loaded on a loading
// thread and the device takes the pixels as they are, else read and
// uploaded at once when the texture awakens.
//
// Main thread; a loading thread reads the fields.

#include <cstdint>

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture.h"

// Creation flags of InitTexture.
constexpr uint32_t kTextureCreateMipMap = 1;
constexpr uint32_t kTextureCreateUploadFlag4 = 8;  // passed to the device as upload flag 4
constexpr uint32_t kTextureCreateDontFillMemory = 16;
constexpr uint32_t kTextureCreateKeepDeviceTexture = 32;
constexpr uint32_t kTextureCreateNativeTexture = 64;  // no CPU pixels: a native texture was given

// Upload flags handed to the device.
constexpr uint32_t kUploadTextureNew = 3;  // bits 0 and 1: a first or forced full upload
constexpr uint32_t kUploadTextureUpdate = 1;
constexpr uint32_t kUploadTextureFlag4 = 4;
constexpr uint32_t kUploadTextureReadable = 16;

// The device size of one side: rounded to whole blocks, to a power of two
// for compressed formats on devices that need it, and to a power of two
// when the device cannot use the size as it is.
int32_t GetTextureDeviceSize(int32_t side, bool mipMapped, int32_t format);

class Texture2D : public Texture
{
    DECLARE_OBJECT_CLASS(Texture2D, Texture, kClassTexture2D)
public:
    Texture2D(int32_t memoryLabel, int32_t creationMode);
    ~Texture2D() override;

    void CleanupBeforeDestroy() override;
    // Loading thread: queues the upload of streamed pixels (see above).
    void AwakeFromLoadThreaded() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    void Reset() override;

    // ---- Texture ----
    int32_t GetDimension() const override { return m_TextureDimension; }
    TextureID GetUnscaledTextureID() const override { return m_UnscaledUploaded ? m_UnscaledTexID : m_TexID; }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    bool SupportsNonPowerOfTwo() const override;
    int32_t GetGLWidth() const override { return m_GLWidth; }
    int32_t GetGLHeight() const override { return m_GLHeight; }
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageReference& destination, int32_t blitMode, int32_t imageIndex) const override;

    // ---- Texture2D's own ----
    virtual void UploadTexture(bool force);
    virtual int32_t GetTextureFormat() const { return m_TextureFormat; }
    // Out of range requests log and leave the texture as it was.
    virtual bool InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t imageCount,
                             int32_t mipCount, intptr_t nativeTexture);
    virtual void UpdateImageData();
    virtual void UpdateImageDataDontTouchMipmap();
    virtual void RebuildMipMap();

    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void UnshareTextureData();
    bool GetWriteImageReference(ImageReference& image, int32_t imageIndex, int32_t mipLevel);

    // ---- Pixel access ----
    bool CheckPixelAccess() const;
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t colorCount,
                   const ColorRGBAf* colors, int32_t mipLevel, int32_t imageIndex);
    bool GetPixels32(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t mipLevel,
                     ColorRGBA32* colors, int32_t imageIndex) const;
    ColorRGBAf GetPixelBilinear(int32_t imageIndex, float u, float v) const;
    void SetPixels32(int32_t mipLevel, const ColorRGBA32* colors, int32_t count);
    // Copies a rectangle of the active render target into level 0 of the
    // image (the device copy is not updated: the caller applies).
    void ReadPixels(int32_t imageIndex, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
                    int32_t destinationX, int32_t destinationY, bool flip, bool recalculateMipMaps);

    // ---- State ----
    const SharedTextureData* GetTextureData() const { return m_TexData; }
    // The pixel data made private first (UnshareTextureData); null without pixels.
    SharedTextureData* GetWritableTextureData()
    {
        UnshareTextureData();
        return m_TexData;
    }
    int32_t GetImageCount() const { return m_TexData != nullptr ? m_TexData->GetImageCount() : 0; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUploaded() const { return m_Uploaded; }
    // Texels written on the device directly (a font atlas): reloads never
    // upload the CPU-side image over them; the writer fills them again.
    void SetTexelsWrittenOnDevice(bool written) { m_TexelsWrittenOnDevice = written; }
    bool AreTexelsWrittenOnDevice() const { return m_TexelsWrittenOnDevice; }
    bool IsUnscaledUploaded() const { return m_UnscaledUploaded; }
    TextureID GetUnscaledTextureIDValue() const { return m_UnscaledTexID; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    void SetStreamData(const StreamingInfo& info) { m_StreamData = info; }
    // Keeps the pixels in a stream file (which the caller writes): records
    // where they are and drops the CPU copy, keeping the data's shape, so
    // that the stored form holds none. The texture is no longer readable.
    void KeepPixelsInStreamFile(const StreamingInfo& info);

    // The pending upload of streamed pixels; no request when none.
    AsyncUploadHandle GetAsyncUploadHandle() const { return m_AsyncUpload; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    // Fills the sizes, the sampler state and the upload of a request for the
    // streamed pixels, with the two device-size copies a conversion job makes
    // when the device cannot take them as they are; false (nothing queued:
    // the pixels are read and uploaded at once) for shapes the upload at
    // once refuses.
    virtual bool FillAsyncUploadDesc(AsyncUploadRequest& request);
    // The device takes the pixels only as a copy at its size (sides not
    // whole blocks, or not a power of two where it needs one).
    bool NeedsDeviceCopy() const;
    int32_t GetDeviceCopyMipCount() const;
    // The first copy's format: compressed pixels are scaled as RGBA32.
    int32_t GetScaledCopyFormat() const;
    // A device-size copy also goes, padded and unscaled, to the second ID.
    bool UploadsUnscaledCopy() const;
    // Waits until the pending upload of streamed pixels finished.
    void WaitForAsyncUpload();
    // The stream file's absolute path; false (logged) when the stored data
    // does not match the texture or the path leaves the data.
    bool GetStreamedDataPath(std::string& path) const;
    // The image count a stored texture of this class must have.
    virtual int32_t GetExpectedImageCount() const { return 1; }
    // Releases the pixel data (none afterwards).
    void ReleaseTextureData();
    // Deletes the device textures of both IDs and clears the upload flags.
    void DeleteGfxTextures();
    // Device sizes, texel size, power-of-two flag and the clamp rule of
    // restricted devices.
    void UpdateSizesFromData(bool mipMapped);
    // Reads the stand-in stream file into the pixels; false (logged) when
    // it cannot.
    bool ReadStreamedPixels();
    int32_t GetDataMemoryLabel() const;

    SharedTextureData* m_TexData = nullptr;
    int32_t m_TextureDimension = kTextureDimension2D;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_TextureFormat = -1;
    int32_t m_GLWidth = 0;
    int32_t m_GLHeight = 0;
    uint32_t m_CreationFlags = 0;
    bool m_PowerOfTwo = true;
    bool m_Uploaded = false;
    bool m_UnscaledUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_CpuCopyDiscarded = false;
    bool m_TexelsWrittenOnDevice = false;
    TextureID m_UnscaledTexID = 0;
    StreamingInfo m_StreamData;
    AsyncUploadHandle m_AsyncUpload;

private:
    // Copies at the device size when the data cannot be uploaded as it is
    // (see UploadTexture).
    void PrepareUploadData(SharedTextureData*& main, SharedTextureData*& second);
    template<class TransferFunction> void ReadTexture(TransferFunction& transfer);
};

// A new Texture2D made in code (built-in textures, script-made textures):
// produced under the label with a fresh instance ID, reset and awoken with
// the mode; it holds no pixels until InitTexture. Null when it cannot be made.
Texture2D* CreateTexture2DObject(int32_t memoryLabel, int32_t awakeMode);
