// ETC1, ETC2 and EAC levels from untrusted bytes: any sides, any
// destination size, any number of block bytes (short levels decode their
// blocks and zero the rest). Input: DecoderFuzzSupport.h; the selector picks
// ETC_RGB4, the four EAC formats (never decoded: nothing may be written) or
// the three ETC2 formats.

#include "fuzz/DecoderFuzzSupport.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecoderFuzzInput in;
    if (!ReadDecoderFuzzInput(data, size, in))
        return 0;
    static const int32_t kFormats[8] = {kTexFormatETC_RGB4, kTexFormatEAC_R,       kTexFormatEAC_R_SIGNED,
                                        kTexFormatEAC_RG,   kTexFormatEAC_RG_SIGNED, kTexFormatETC2_RGB,
                                        kTexFormatETC2_RGBA1, kTexFormatETC2_RGBA8};
    const int32_t format = kFormats[in.selector & 7];
    std::vector<uint8_t> dest(size_t(in.destWidth) * in.destHeight * 4, 0xA5);
    const bool decoded = DecompressNativeTextureFormat(format, in.width, in.height, in.size > 0 ? in.data : nullptr,
                                                       in.size, in.destWidth, in.destHeight, dest.data());
    const bool decodable = !IsCompressedEACTextureFormat(format) && in.width > 0 && in.height > 0;
    if (decoded != decodable)
        abort();
    if (!decoded)
        for (uint8_t b : dest)
            if (b != 0xA5)
                abort();
    return 0;
}
