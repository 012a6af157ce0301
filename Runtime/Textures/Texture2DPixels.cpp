// Texture2D's pixel access, read-back and mip rebuilding.
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/TexturePixels.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
void LogOnce(const std::string& message, int32_t instanceID)
{
    LogMessageOnce(message, kLogScriptingError, instanceID);
}

}

// Guards SetPixels, GetPixels32 and GetPixelBilinear: true means m_TexData is non-null, holds
// pixels and has two non-zero sides, so those methods use it without testing again. The reason for
// a failure is logged here, not by them.
bool Texture2D::CheckPixelAccess() const
{
    if (m_TexData != nullptr && m_TexData->HasPixels())
    {
        if (m_TexData->GetWidth() != 0 && m_TexData->GetHeight() != 0)
            return true;
        LogOnce(FormatString("Texture '%s' is degenerate (dimensions %dx%d)", GetName(), m_TexData->GetWidth(),
                             m_TexData->GetHeight()),
                GetInstanceID());
        return false;
    }
    // Both branches fail; m_IsReadable only picks the message, separating a readable texture
    // without pixels from one closed to scripts.
    if (m_IsReadable)
        LogOnce(FormatString("Texture '%s' has no data", GetName()), GetInstanceID());
    else
        LogOnce(FormatString("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
                             "can make the texture readable in the Texture Import Settings.",
                             GetName()),
                GetInstanceID());
    return false;
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t colorCount,
                          const ColorRGBAf* colors, int32_t mipLevel, int32_t imageIndex)
{
    if (blockWidth == 0 || blockHeight == 0 || !CheckPixelAccess())
        return;
    if (mipLevel < 0 || mipLevel >= m_TexData->GetMipCount())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return;
    }
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
    {
        ErrorStringObject(FormatString("SetPixels called on an undefined image (valid values are 0 - %d",
                                       m_TexData->GetImageCount() - 1),
                          GetInstanceID());
        return;
    }
    // Comes after the checks, so a rejected call leaves shared data alone, and before the data
    // pointer is taken, so the write lands in storage this texture holds for itself.
    UnshareTextureData();
    // The offset selects image and level within one buffer, and GetBytesFrom bounds the write to
    // what is left after it. A 64x16 texture at level 5 measures 2x1: 16 >> 5 is 0, but a side
    // stays at least 1.
    const size_t offset = m_TexData->GetLevelOffset(imageIndex, mipLevel);
    ::SetPixels(m_TexData->GetData().data() + offset, m_TexData->GetBytesFrom(offset),
                GetMipLevelSide(m_TexData->GetWidth(), mipLevel), GetMipLevelSide(m_TexData->GetHeight(), mipLevel),
                m_TexData->GetFormat(), x, y, blockWidth, blockHeight, colorCount, colors);
}

bool Texture2D::GetPixels32(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t mipLevel,
                            ColorRGBA32* colors, int32_t imageIndex) const
{
    // An empty block counts as success, even on an unreadable texture, and leaves colors
    // unwritten. The failures below return false.
    if (blockWidth == 0 || blockHeight == 0)
        return true;
    if (!CheckPixelAccess())
        return false;
    if (mipLevel < 0 || mipLevel >= m_TexData->GetMipCount())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
    {
        ErrorStringObject(FormatString("GetPixels called on an undefined image (valid values are 0 - %d",
                                       m_TexData->GetImageCount() - 1),
                          GetInstanceID());
        return false;
    }
    const size_t offset = m_TexData->GetLevelOffset(imageIndex, mipLevel);
    return ::GetPixels32(m_TexData->GetData().data() + offset, m_TexData->GetBytesFrom(offset),
                         GetMipLevelSide(m_TexData->GetWidth(), mipLevel), GetMipLevelSide(m_TexData->GetHeight(), mipLevel),
                         m_TexData->GetFormat(), x, y, blockWidth, blockHeight, colors);
}

// Samples level 0 of one image. The return type has no room for an error, so unreadable pixels or
// a bad image index are logged and give opaque white.
ColorRGBAf Texture2D::GetPixelBilinear(int32_t imageIndex, float u, float v) const
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!CheckPixelAccess())
        return white;
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
    {
        ErrorStringObject(FormatString("GetPixelBilinear called on an undefined image (valid values are 0 - %d",
                                       m_TexData->GetImageCount() - 1),
                          GetInstanceID());
        return white;
    }
    const size_t offset = m_TexData->GetLevelOffset(imageIndex, 0);
    return ::GetPixelBilinear(m_TexData->GetData().data() + offset, m_TexData->GetBytesFrom(offset),
                              m_TexData->GetWidth(), m_TexData->GetHeight(), m_TexData->GetFormat(),
                              m_TextureSettings.m_WrapMode == 1, u, v);
}

// Gives SetPixels32 and ReadPixels a writable view of one level. Without pixels it returns false,
// logs nothing and leaves image untouched; ReadPixels then reports an error, while SetPixels32
// just returns. The view is taken after unsharing, so that writes through it stay in this texture.
bool Texture2D::GetWriteImageReference(ImageReference& image, int32_t imageIndex, int32_t mipLevel)
{
    if (m_TexData == nullptr || !m_TexData->HasPixels())
        return false;
    UnshareTextureData();
    return m_TexData->GetImageReference(image, imageIndex, mipLevel);
}

void Texture2D::SetPixels32(int32_t mipLevel, const ColorRGBA32* colors, int32_t count)
{
    ImageReference level;
    // The reference is fetched first because level has its sides only after that succeeds. The
    // area is computed in 64 bits: 65536 x 65536 is 4294967296, which 32 bits would wrap to 0,
    // matching an empty array.
    if (!GetWriteImageReference(level, 0, mipLevel) || int64_t(count) != int64_t(level.GetWidth()) * level.GetHeight())
        return;
    // Wraps the caller's array without copying, as packed rows of four bytes per pixel. The
    // const_cast only satisfies the constructor; the array is the blit's source.
    const ImageReference source(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32,
                                const_cast<ColorRGBA32*>(colors));
    BlitImage(level, source, 0);
}

bool Texture2D::ExtractImage(ImageReference& destination, int32_t blitMode, int32_t imageIndex) const
{
    if (m_TexData == nullptr || !m_TexData->HasPixels())
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    return m_TexData->ExtractImage(destination, blitMode, false, imageIndex);
}

// Derives the smaller levels from level 0, so level 0 must be final first; ReadPixels calls this
// last, after its flip.
void Texture2D::RebuildMipMap()
{
    if (!HasMipMap() || m_TexData == nullptr || !m_TexData->HasPixels())
        return;
    if (IsAnyCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    UnshareTextureData();
    for (int32_t image = 0; image < m_TexData->GetImageCount(); ++image)
    {
        // An image's levels start at its level 0 and span GetImageSize bytes, so one call covers
        // one image. The depth is 1 here; Texture3D passes its own depth to the same function.
        const size_t offset = m_TexData->GetLevelOffset(image, 0);
        GenerateTextureMipLevels(m_TexData->GetData().data() + offset, size_t(m_TexData->GetImageSize()),
                                 m_TexData->GetWidth(), m_TexData->GetHeight(), 1, m_TexData->GetFormat(),
                                 m_TexData->GetMipCount());
    }
}

void Texture2D::ReadPixels(int32_t imageIndex, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
                           int32_t destinationX, int32_t destinationY, bool flip, bool recalculateMipMaps)
{
    // Only the destination corner must lie inside the texture. A rectangle running past the far
    // edge is cut down later instead of being refused.
    if (destinationX < 0 || destinationY < 0 || destinationX >= m_Width || destinationY >= m_Height)
    {
        ErrorStringObject("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorStringObject("Negative read pixels rectangle width|height", GetInstanceID());
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Logs without returning, so the read-back still goes ahead. The message needs a valid active
    // surface that is a back buffer; reading from another render target outside a frame logs
    // nothing.
    if (!device.IsInsideFrame())
    {
        const RenderSurfaceHandle active = device.GetActiveRenderColorSurface(0);
        if (active.IsValid() && active.object->backBuffer != 0)
            ErrorStringObject("ReadPixels was called to read pixels from system frame buffer, while not inside "
                              "drawing frame.",
                              GetInstanceID());
    }
    if (imageIndex < 0 || imageIndex >= GetImageCount())
    {
        ErrorStringObject(FormatString("ReadPixels called on undefined image %d (valid values are 0 - %d", imageIndex,
                                       GetImageCount() - 1),
                          GetInstanceID());
        return;
    }
    const int32_t format = m_TextureFormat;
    const GfxDeviceRenderer renderer = device.GetRenderer();
    const bool alphaAllowed = format == kTexFormatAlpha8 && (renderer == kGfxRendererOpenGLES20 ||
                                                            renderer == kGfxRendererOpenGLES3x ||
                                                            renderer == kGfxRendererMetal);
    if (format != kTexFormatRGB24 && format != kTexFormatARGB32 && format != kTexFormatARGBFloat &&
        format != kTexFormatRGBAHalf && format != kTexFormatRGBAFloat && !alphaAllowed)
    {
        ErrorStringObject("Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf",
                          GetInstanceID());
        return;
    }
    ImageReference image;
    if (!GetWriteImageReference(image, imageIndex, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    // Cuts off the part of the source before 0: sourceX -10 with width 64 becomes 0 with width 54,
    // while the destination corner stays put. The result may be negative, which the empty test
    // below catches.
    if (sourceX < 0)
    {
        width += sourceX;
        sourceX = 0;
    }
    if (sourceY < 0)
    {
        height += sourceY;
        sourceY = 0;
    }
    // The corner was checked above, so at least one pixel of room remains. In a texture 256 wide,
    // width 100 at destinationX 200 becomes 56.
    if (width > m_Width - destinationX)
        width = m_Width - destinationX;
    if (height > m_Height - destinationY)
        height = m_Height - destinationY;
    // Nothing left after clipping: no read-back with an empty rectangle.
    if (width <= 0 || height <= 0)
        return;
    device.ReadbackImage(image, sourceX, sourceY, width, height, destinationX, destinationY);
    // Works on the clipped rectangle, so only the pixels just read are flipped, not the rest of
    // the level.
    if (flip)
        image.ClipImage(destinationX, destinationY, width, height).FlipImageY();
    if (recalculateMipMaps && HasMipMap())
        RebuildMipMap();
}
