// PVRTC decoding of untrusted levels: any sides (powers of two or not,
// padded grids, sides far beyond the data), any destination size and any
// number of block bytes. Input: DecoderFuzzSupport.h; the selector's low two
// bits pick PVRTC_RGB2, RGBA2, RGB4 or RGBA4.

#include "fuzz/DecoderFuzzSupport.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecoderFuzzInput in;
    if (!ReadDecoderFuzzInput(data, size, in))
        return 0;
    const int32_t format = kTexFormatPVRTC_RGB2 + (in.selector & 3);
    std::vector<uint8_t> dest(size_t(in.destWidth) * in.destHeight * 4);
    const bool powersOfTwo = in.width > 0 && in.height > 0 && (in.width & (in.width - 1)) == 0 &&
                             (in.height & (in.height - 1)) == 0;
    const bool decoded = DecompressNativeTextureFormat(format, in.width, in.height, in.size > 0 ? in.data : nullptr,
                                                       in.size, in.destWidth, in.destHeight, dest.data());
    if (decoded != powersOfTwo)
        abort();
    return 0;
}
