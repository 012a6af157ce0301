/*
 * Decides whether a compressed texture has to be decoded on the CPU, and routes the decoding to
 * the decoder for its format. TextureFormatNeedsDecompression asks the device capabilities,
 * PrintDecompressionWarning reports the fallback, and DecompressNativeTextureFormat maps the
 * format number to one decoder call. The argument check is shared with the decoders and is not
 * called by the dispatch here. No state is kept between calls.
 */
#include "Runtime/Image/TextureDecompression.h"

#include "Runtime/Image/TextureDecompressionInternal.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/StringUtilities.h"

bool CheckDecompressionArguments(const char* kind, const void* source, size_t sourceSize, int32_t width,
                                 int32_t height, int32_t destWidth, int32_t destHeight, const void* destination)
{
    const char* problem = nullptr;
    // The first problem found is the one logged. An empty destination (a side of 0) passes even
    // with a null pointer, and so does a null source with a byte count of 0, so a decoder must
    // cope with both.
    if (width <= 0 || height <= 0)
        problem = "the image has no pixels";
    else if (destWidth < 0 || destHeight < 0)
        problem = "the destination size is negative";
    else if (destination == nullptr && destWidth > 0 && destHeight > 0)
        problem = "there is no destination";
    else if (source == nullptr && sourceSize > 0)
        problem = "there is no source";
    if (problem == nullptr)
        return true;
    ErrorString(FormatString("Cannot decode a %d x %d %s image into %d x %d pixels: %s", width, height, kind,
                             destWidth, destHeight, problem).c_str());
    return false;
}

bool TextureFormatNeedsDecompression(int32_t format)
{
    // The capabilities are asked only about compressed formats; an uncompressed format gives false
    // even if the device lacks it.
    return IsAnyCompressedTextureFormat(format) && !GetGraphicsCaps().SupportsTextureFormat(format);
}

void PrintDecompressionWarning(int32_t format)
{
    const char* family = nullptr;
    if (IsCompressedDXTTextureFormat(format))
        family = "DXT";
    else if (IsCompressedPVRTCTextureFormat(format))
        family = "PVRTC";
    else if (IsCompressedETCTextureFormat(format))
        family = "ETC";
    else if (IsCompressedATCTextureFormat(format))
        family = "ATC";
    else if (IsCompressedEACTextureFormat(format))
        family = "EAC";
    else if (IsCompressedETC2TextureFormat(format))
        family = "ETC2";
    else if (IsCompressedASTCTextureFormat(format))
        family = "ASTC";
    else if (IsCompressedCrunchTextureFormat(format))
        family = "Crunch";
    // A number outside the families above has no name to print, so the message shows the number
    // itself.
    if (family != nullptr)
        PrintConsoleMessage("WARNING: %s texture format is not supported, decompressing texture\n", family);
    else
        PrintConsoleMessage("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n", format);
}

bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, const void* source,
                                   size_t sourceSize, int32_t destWidth, int32_t destHeight, void* destination)
{
    switch (format)
    {
        // RGB and RGBA variants share a decoder; only the bits per pixel differ, passed as true
        // for 2 and false for 4.
        case kTexFormatPVRTC_RGB2:
        case kTexFormatPVRTC_RGBA2:
            return DecompressPVRTC(source, sourceSize, width, height, true, destWidth, destHeight, destination);
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4:
            return DecompressPVRTC(source, sourceSize, width, height, false, destWidth, destHeight, destination);
        // ETC2 RGB is a superset of ETC1, so one decoder reads both formats.
        case kTexFormatETC_RGB4:
        case kTexFormatETC2_RGB:
            return DecompressETC2RGB(source, sourceSize, width, height, destWidth, destHeight, destination);
        case kTexFormatETC2_RGBA1:
            return DecompressETC2RGBA1(source, sourceSize, width, height, destWidth, destHeight, destination);
        case kTexFormatETC2_RGBA8:
            return DecompressETC2RGBA8(source, sourceSize, width, height, destWidth, destHeight, destination);
        default:
            break;
    }
    // The edge is 0 for anything but ASTC, which skips the call and ends in false. Format 50 and
    // format 56 both give 6: RGB and RGBA blocks are decoded alike.
    if (const int32_t edge = GetASTCBlockEdge(format))
        return DecompressASTC(source, sourceSize, width, height, edge, destWidth, destHeight, destination);
    return false;
}

bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, int32_t, const void* source,
                                   size_t sourceSize, int32_t destWidth, int32_t destHeight, void* destination)
{
    // This call has one argument fewer, so it resolves to the overload above and does not recurse.
    return DecompressNativeTextureFormat(format, width, height, source, sourceSize, destWidth, destHeight,
                                         destination);
}
