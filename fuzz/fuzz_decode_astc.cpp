// ASTC levels from untrusted bytes through the astcenc wrapper: any block
// size, sides, destination size and number of block bytes (a grid the
// source does not fill is completed with zeroed blocks, whose pixels are
// cleared). Input: DecoderFuzzSupport.h; the selector picks one of the
// twelve ASTC formats.

#include "fuzz/DecoderFuzzSupport.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecoderFuzzInput in;
    if (!ReadDecoderFuzzInput(data, size, in))
        return 0;
    const int32_t format = kTexFormatASTC_RGB_4x4 + in.selector % 12;
    std::vector<uint8_t> dest(size_t(in.destWidth) * in.destHeight * 4);
    const bool decoded = DecompressNativeTextureFormat(format, in.width, in.height, in.size > 0 ? in.data : nullptr,
                                                       in.size, in.destWidth, in.destHeight, dest.data());
    if (decoded != (in.width > 0 && in.height > 0))
        abort();
    return 0;
}
