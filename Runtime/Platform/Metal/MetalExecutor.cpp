/*
 * Plays a recorded command buffer on textures held in CPU memory, with no shading of its own. The
 * command walk tracks one open render pass: load actions fill the attachments at its beginning, an
 * optional observer gets the recorded range at its end, and store actions then resolve or
 * overwrite the contents. Copies and mipmap generation run at their place in the list. Clears turn
 * a colour, depth or stencil value into one pixel of the target format and repeat it, while
 * resolves and mipmaps share one averaging routine that picks its arithmetic from the pixel
 * format.
 */
#include "Runtime/Platform/Metal/MetalExecutor.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Platform/Metal/MetalCommandBuffer.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// --- Pixel values ----------------------------------------------------------------

double MetalLinearToSRGB(double value)
{
    // Clamping comes first, so the power below never sees a negative base. The curve is linear
    // near black and a power above it: 0.5 becomes about 0.735, which a byte channel stores as
    // 188.
    value = value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
    return value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(value, 1.0 / 2.4) - 0.055;
}

// Clamps, then rounds to the nearest step rather than truncating: 0.5 gives 127.5 and is stored as
// 128.
uint8_t MetalUnorm8(double value)
{
    value = value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
    return uint8_t(std::lround(value * 255.0));
}

// The same rounding for a channel of any width, with 2^bits - 1 as full scale: 0.5 in 5 bits is
// 15.5 and gives 16. The result never exceeds the field, so callers can shift and combine fields
// without masking. bits must stay below 32 for the shift; the callers here pass 2 to 10.
uint32_t MetalUnormBits(double value, uint32_t bits)
{
    value = value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
    return uint32_t(std::lround(value * double((1u << bits) - 1)));
}

uint16_t MetalHalf(float value)
{
    // Rounded conversion (a clear colour is exact in the usual cases).
    uint32_t f;
    std::memcpy(&f, &value, 4);
    // Moves the sign from bit 31 to bit 15, where each return below can simply combine it;
    // negative zero keeps its sign.
    const uint32_t sign = (f >> 16) & 0x8000;
    // Swaps the float's exponent bias of 127 for the half's 15. The result is signed because small
    // floats land at or below zero, which the subnormal branch relies on.
    const int32_t exponent = int32_t((f >> 23) & 0xFF) - 127 + 15;
    uint32_t mantissa = f & 0x7FFFFF;
    // Infinity and NaN share the all-ones exponent. A NaN gets a fixed mantissa bit, since
    // shifting its payload down could leave zero and turn it into infinity.
    if (((f >> 23) & 0xFF) == 0xFF)
        return uint16_t(sign | 0x7C00 | (mantissa != 0 ? 0x200 : 0));
    // Magnitudes of 65536 and up have no half exponent and become infinity.
    if (exponent >= 31)
        return uint16_t(sign | 0x7C00);
    // Too small for a normal half: the result is a subnormal, a count of 2^-24 steps with a zero
    // exponent field.
    if (exponent <= 0)
    {
        // Below 2^-25, less than half of the smallest subnormal, everything rounds to a signed
        // zero. This also keeps the shift below at 24 or less.
        if (exponent < -10)
            return uint16_t(sign);
        // A subnormal half has no implied leading one, so the float's own must be made explicit
        // before shifting. For 2^-15 the exponent is 0 and the shift 14, so 0x800000 becomes
        // 0x200, or 512 steps of 2^-24.
        mantissa |= 0x800000;
        const uint32_t shift = uint32_t(14 - exponent);
        return uint16_t(sign | ((mantissa + (1u << (shift - 1))) >> shift));
    }
    const uint32_t half = sign | (uint32_t(exponent) << 10) | (mantissa >> 13);
    // Adds the highest dropped bit, so ties round away from zero. A carry out of the mantissa runs
    // into the exponent, which is the right result: 65520 starts as 0x7BFF and becomes 0x7C00,
    // infinity.
    return uint16_t(half + ((mantissa >> 12) & 1));
}

// Exact, as a float can hold any half value. Subnormals are the mantissa times 2^-24; normal
// values put the implied bit back and scale by 2^(exponent - 25), so 0x3C00 is 1024 * 2^-10 = 1.
float MetalHalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    const uint32_t exponent = (half >> 10) & 0x1F;
    const uint32_t mantissa = half & 0x3FF;
    float value;
    if (exponent == 0)
        value = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        value = mantissa != 0 ? NAN : INFINITY;
    else
        value = std::ldexp(float(mantissa | 0x400), int(exponent) - 25);
    // The sign is applied last so that zero and infinity carry it too.
    return sign != 0 ? -value : value;
}

// How a format's pixel is averaged: bytes, 16-bit halves or 32-bit floats
// per channel; other formats take their first sample.
enum MetalChannelKind
{
    kMetalChannelsBytes,
    kMetalChannelsHalves,
    kMetalChannelsFloats,
    // Packed formats such as B5G6R5 end up here: their channels cross byte borders, so averaging
    // byte by byte would mix channels.
    kMetalChannelsOther,
};

MetalChannelKind GetMetalChannelKind(MTLPixelFormat format)
{
    switch (format)
    {
    case MTLPixelFormatA8Unorm:
    case MTLPixelFormatR8Unorm:
    case MTLPixelFormatR8Unorm_sRGB:
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
    case MTLPixelFormatStencil8: return kMetalChannelsBytes;
    case MTLPixelFormatR16Float:
    case MTLPixelFormatRG16Float:
    case MTLPixelFormatRGBA16Float: return kMetalChannelsHalves;
    case MTLPixelFormatR32Float:
    case MTLPixelFormatRG32Float:
    case MTLPixelFormatRGBA32Float:
    case MTLPixelFormatDepth32Float: return kMetalChannelsFloats;
    default: return kMetalChannelsOther;
    }
}

// Averages count pixels (bytes each) into out.
void MetalAveragePixels(MTLPixelFormat format, const uint8_t* const* pixels, uint32_t count, uint32_t bytes,
                        uint8_t* out)
{
    // count must be at least 1, since it is a divisor and the fallback reads pixels[0]. bytes is
    // the size of a whole pixel, from which each case derives its number of channels.
    switch (GetMetalChannelKind(format))
    {
    case kMetalChannelsBytes:
        for (uint32_t c = 0; c < bytes; ++c)
        {
            uint32_t sum = 0;
            for (uint32_t i = 0; i < count; ++i)
                sum += pixels[i][c];
            // Adding half the divisor rounds to nearest: 0, 0, 255, 255 sum to 510, and (510 + 2)
            // / 4 gives 128 instead of 127.
            out[c] = uint8_t((sum + count / 2) / count);
        }
        break;
    case kMetalChannelsHalves:
        for (uint32_t c = 0; c < bytes; c += 2)
        {
            float sum = 0.0f;
            for (uint32_t i = 0; i < count; ++i)
            {
                // Channels go through memcpy because the byte pointers promise no alignment for
                // wider types.
                uint16_t h;
                std::memcpy(&h, pixels[i] + c, 2);
                sum += MetalHalfToFloat(h);
            }
            const uint16_t h = MetalHalf(sum / float(count));
            std::memcpy(out + c, &h, 2);
        }
        break;
    case kMetalChannelsFloats:
        for (uint32_t c = 0; c < bytes; c += 4)
        {
            float sum = 0.0f;
            for (uint32_t i = 0; i < count; ++i)
            {
                float f;
                std::memcpy(&f, pixels[i] + c, 4);
                sum += f;
            }
            const float f = sum / float(count);
            std::memcpy(out + c, &f, 4);
        }
        break;
    case kMetalChannelsOther: std::memcpy(out, pixels[0], bytes); break;
    }
}

// --- Attachments -------------------------------------------------------------------

void MetalFillAttachment(MTLTexture& texture, uint64_t level, uint64_t slice, const uint8_t* pixel, uint32_t bytes)
{
    uint8_t* at = texture.LevelBytes(level, slice);
    if (at == nullptr)
        return;
    const uint64_t total = texture.LevelByteCount(level);
    if (pixel == nullptr)
    {
        std::memset(at, kMetalPoisonByte, total);
        return;
    }
    for (uint64_t offset = 0; offset + bytes <= total; offset += bytes)
        std::memcpy(at + offset, pixel, bytes);
}

// Only the value that suits the texture's format is used; callers pass placeholders for the
// others. Any load action besides clear and don't-care leaves the texture untouched, which is how
// earlier contents are kept.
void MetalRunLoadAction(const MTLRenderPassAttachmentDescriptor* attachment, const double color[4], double depth,
                        uint32_t stencil)
{
    if (attachment == nullptr || !attachment->texture)
        return;
    MTLTexture& texture = *attachment->texture.Get();
    if (attachment->loadAction == MTLLoadActionClear)
    {
        // Zeroed up front because a format without a clear encoding writes nothing here; it is
        // then filled with zero bytes. 16 bytes hold the largest encoded pixel, RGBA32Float.
        uint8_t pixel[16] = {};
        uint32_t bytes = EncodeMetalClearValue(texture.pixelFormat(), color, depth, stencil, pixel);
        // Falls back to the format's block size, as a step of 0 would keep the fill loop from
        // ending.
        if (bytes == 0)
            bytes = GetMTLPixelFormatLayout(texture.pixelFormat()).bytesPerBlock;
        MetalFillAttachment(texture, attachment->level, attachment->slice, pixel, bytes);
    }
    else if (attachment->loadAction == MTLLoadActionDontCare)
        MetalFillAttachment(texture, attachment->level, attachment->slice, nullptr, 0);
}

// A plain store needs no work, since rendering already happened in the texture's own memory.
void MetalRunStoreAction(const MTLRenderPassAttachmentDescriptor* attachment)
{
    if (attachment == nullptr || !attachment->texture)
        return;
    MTLTexture& texture = *attachment->texture.Get();
    if (attachment->storeAction == MTLStoreActionMultisampleResolve)
    {
        // The resolve has to read the samples before the fill below destroys them. Without a
        // resolve texture the samples are still overwritten.
        if (attachment->resolveTexture)
            MetalResolveTexture(texture, attachment->level, attachment->slice, *attachment->resolveTexture.Get(),
                                attachment->resolveLevel, attachment->resolveSlice);
        // The samples themselves are not kept.
        MetalFillAttachment(texture, attachment->level, attachment->slice, nullptr, 0);
    }
    else if (attachment->storeAction == MTLStoreActionDontCare)
        MetalFillAttachment(texture, attachment->level, attachment->slice, nullptr, 0);
}

// Serves both ends of a pass: load true runs the load actions, false the store actions, for
// colour, then depth, then stencil.
void MetalRunPassAttachments(const MTLRenderPassDescriptor& pass, bool load)
{
    for (const MetalRef<MTLRenderPassColorAttachmentDescriptor>& color : pass.colorAttachments)
    {
        // Colour slots may be empty, so gaps between used attachments are allowed.
        if (!color)
            continue;
        const double clear[4] = {color->clearColor.red, color->clearColor.green, color->clearColor.blue,
                                 color->clearColor.alpha};
        if (load)
            MetalRunLoadAction(color.Get(), clear, 1.0, 0);
        else
            MetalRunStoreAction(color.Get());
    }
    const double none[4] = {0, 0, 0, 0};
    if (pass.depthAttachment)
    {
        if (load)
            MetalRunLoadAction(pass.depthAttachment.Get(), none, pass.depthAttachment->clearDepth, 0);
        else
            MetalRunStoreAction(pass.depthAttachment.Get());
    }
    if (pass.stencilAttachment)
    {
        if (load)
            MetalRunLoadAction(pass.stencilAttachment.Get(), none, 1.0, pass.stencilAttachment->clearStencil);
        else
            MetalRunStoreAction(pass.stencilAttachment.Get());
    }
}

// --- Blits ---------------------------------------------------------------------------

void MetalCopyTexture(const MetalCommand& c)
{
    MTLTexture* source = c.Object<MTLTexture>(0);
    MTLTexture* destination = c.Object<MTLTexture>(1);
    // Pixels are moved as raw bytes without conversion, so the formats must match. A block width
    // of 1 keeps out block-compressed formats, whose rows are not rows of pixels.
    if (source == nullptr || destination == nullptr || source->pixelFormat() != destination->pixelFormat() ||
        source->sampleCount() != 1 || destination->sampleCount() != 1 ||
        GetMTLPixelFormatLayout(source->pixelFormat()).blockWidth != 1)
    {
        ErrorString("Metal: copyFromTexture: the textures differ in format or are not plain single-sample textures");
        return;
    }
    const MTLRegion from = MTLRegionMake3D(c.u[2], c.u[3], c.u[4], c.u[5], c.u[6], c.u[7]);
    // The destination takes its size from the source region; a copy never scales.
    const MTLRegion to = MTLRegionMake3D(c.u[10], c.u[11], c.u[12], c.u[5], c.u[6], c.u[7]);
    const uint64_t bytes = GetMTLPixelFormatLayout(source->pixelFormat()).bytesPerBlock;
    const uint64_t rowBytes = from.size.width * bytes;
    // Checked before the staging memory is sized from these numbers.
    if (from.size.width == 0 || from.size.height == 0 || from.size.depth == 0 ||
        from.size.width > (uint64_t(1) << 20) || from.size.height > (uint64_t(1) << 20))
    {
        ErrorString("Metal: copyFromTexture: empty or oversized region");
        return;
    }
    // The region passes through a tightly packed buffer, so a copy between overlapping parts of
    // one texture reads everything before it writes.
    std::vector<uint8_t> staging(rowBytes * from.size.height * from.size.depth);
    // A refused read ends the copy here, so the untouched staging zeros never reach the
    // destination.
    if (!source->getBytes(staging.data(), rowBytes, rowBytes * from.size.height, from, c.u[1], c.u[0]))
        return;
    destination->replaceRegion(to, c.u[9], c.u[8], staging.data(), rowBytes, rowBytes * from.size.height);
}
}

// Writes one pixel to out and returns its byte count, or 0 with out untouched for a format it does
// not encode. out needs room for 16 bytes. Colour formats ignore depth and stencil, and the depth
// and stencil formats ignore the colour.
uint32_t EncodeMetalClearValue(MTLPixelFormat format, const double color[4], double depth, uint32_t stencil,
                               uint8_t* out)
{
    const bool srgb = format == MTLPixelFormatRGBA8Unorm_sRGB || format == MTLPixelFormatBGRA8Unorm_sRGB ||
                      format == MTLPixelFormatR8Unorm_sRGB;
    double c[4] = {color[0], color[1], color[2], color[3]};
    // Clear colours are given as linear values, so sRGB formats encode them first. The loop stops
    // at 3 because alpha stays linear.
    if (srgb)
        for (int i = 0; i < 3; ++i)
            c[i] = MetalLinearToSRGB(c[i]);
    switch (format)
    {
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
        for (int i = 0; i < 4; ++i)
            out[i] = MetalUnorm8(c[i]);
        return 4;
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
        // Blue comes first in memory, so channels 0 and 2 trade places.
        out[0] = MetalUnorm8(c[2]);
        out[1] = MetalUnorm8(c[1]);
        out[2] = MetalUnorm8(c[0]);
        out[3] = MetalUnorm8(c[3]);
        return 4;
    case MTLPixelFormatR8Unorm:
    case MTLPixelFormatR8Unorm_sRGB: out[0] = MetalUnorm8(c[0]); return 1;
    case MTLPixelFormatA8Unorm: out[0] = MetalUnorm8(c[3]); return 1;
    case MTLPixelFormatB5G6R5Unorm:
    {
        // Red takes the top five bits: pure red is 31 << 11 = 0xF800.
        const uint16_t v = uint16_t((MetalUnormBits(c[0], 5) << 11) | (MetalUnormBits(c[1], 6) << 5) |
                                    MetalUnormBits(c[2], 5));
        std::memcpy(out, &v, 2);
        return 2;
    }
    case MTLPixelFormatABGR4Unorm:
    {
        // Red is in the highest four bits and alpha in the lowest, so opaque red is 0xF00F.
        const uint16_t v = uint16_t((MetalUnormBits(c[0], 4) << 12) | (MetalUnormBits(c[1], 4) << 8) |
                                    (MetalUnormBits(c[2], 4) << 4) | MetalUnormBits(c[3], 4));
        std::memcpy(out, &v, 2);
        return 2;
    }
    case MTLPixelFormatRGB10A2Unorm:
    {
        // Here red sits in the lowest bits and the two alpha bits at the top: opaque red is
        // 0xC00003FF.
        const uint32_t v = MetalUnormBits(c[0], 10) | (MetalUnormBits(c[1], 10) << 10) |
                           (MetalUnormBits(c[2], 10) << 20) | (MetalUnormBits(c[3], 2) << 30);
        std::memcpy(out, &v, 4);
        return 4;
    }
    case MTLPixelFormatR16Float:
    case MTLPixelFormatRG16Float:
    case MTLPixelFormatRGBA16Float:
    {
        const int channels = format == MTLPixelFormatR16Float ? 1 : format == MTLPixelFormatRG16Float ? 2 : 4;
        for (int i = 0; i < channels; ++i)
        {
            // Float formats are not clamped to 0..1, so a clear to 2.5 or -1 keeps its value.
            const uint16_t h = MetalHalf(float(c[i]));
            std::memcpy(out + 2 * i, &h, 2);
        }
        return uint32_t(2 * channels);
    }
    case MTLPixelFormatR32Float:
    case MTLPixelFormatRG32Float:
    case MTLPixelFormatRGBA32Float:
    {
        const int channels = format == MTLPixelFormatR32Float ? 1 : format == MTLPixelFormatRG32Float ? 2 : 4;
        for (int i = 0; i < channels; ++i)
        {
            const float f = float(c[i]);
            std::memcpy(out + 4 * i, &f, 4);
        }
        return uint32_t(4 * channels);
    }
    case MTLPixelFormatDepth32Float:
    {
        const float f = float(depth);
        std::memcpy(out, &f, 4);
        return 4;
    }
    case MTLPixelFormatStencil8: out[0] = uint8_t(stencil); return 1;
    default: return 0;
    }
}

// Averages the samples of each pixel into a single-sample level of equal size and format; a
// mismatch is logged and the destination's pixels are left as they were.
void MetalResolveTexture(const MTLTexture& source, uint64_t level, uint64_t slice, MTLTexture& destination,
                         uint64_t destinationLevel, uint64_t destinationSlice)
{
    const MTLPixelFormatLayout layout = GetMTLPixelFormatLayout(source.pixelFormat());
    const uint8_t* from = source.LevelBytes(level, slice);
    uint8_t* to = destination.LevelBytes(destinationLevel, destinationSlice);
    if (from == nullptr || to == nullptr || layout.blockWidth != 1 || source.pixelFormat() != destination.pixelFormat() ||
        source.LevelWidth(level) != destination.LevelWidth(destinationLevel) ||
        source.LevelHeight(level) != destination.LevelHeight(destinationLevel) || destination.sampleCount() != 1)
    {
        ErrorString("Metal: multisample resolve into a texture of another size or format refused");
        return;
    }
    const uint64_t samples = source.sampleCount();
    const uint64_t pixels = source.LevelWidth(level) * source.LevelHeight(level);
    // Room for eight samples; the loop and the count passed on are both capped to match, so
    // further samples would be left out of the average.
    const uint8_t* sampleData[8];
    for (uint64_t p = 0; p < pixels; ++p)
    {
        for (uint64_t s = 0; s < samples && s < 8; ++s)
            sampleData[s] = from + (p * samples + s) * layout.bytesPerBlock;
        MetalAveragePixels(source.pixelFormat(), sampleData, uint32_t(samples < 8 ? samples : 8),
                           layout.bytesPerBlock, to + p * layout.bytesPerBlock);
    }
}

// Rebuilds every level above 0 in each slice from level 0, overwriting what those levels held.
void MetalGenerateMipmaps(MTLTexture& texture)
{
    const MTLPixelFormatLayout layout = GetMTLPixelFormatLayout(texture.pixelFormat());
    if (layout.blockWidth != 1 || texture.sampleCount() != 1)
    {
        ErrorString("Metal: generateMipmapsForTexture: not a plain single-sample texture");
        return;
    }
    const uint32_t bytes = layout.bytesPerBlock;
    for (uint64_t slice = 0; slice < texture.SliceCount(); ++slice)
        for (uint64_t level = 1; level < texture.mipmapLevelCount(); ++level)
        {
            const uint8_t* from = texture.LevelBytes(level - 1, slice);
            uint8_t* to = texture.LevelBytes(level, slice);
            const uint64_t fromWidth = texture.LevelWidth(level - 1), fromHeight = texture.LevelHeight(level - 1);
            const uint64_t width = texture.LevelWidth(level), height = texture.LevelHeight(level);
            const uint64_t fromDepth = texture.LevelDepth(level - 1);
            for (uint64_t z = 0; z < texture.LevelDepth(level); ++z)
            {
                const uint64_t z0 = z * 2 < fromDepth ? z * 2 : fromDepth - 1;
                for (uint64_t y = 0; y < height; ++y)
                    for (uint64_t x = 0; x < width; ++x)
                    {
                        const uint64_t x0 = x * 2, y0 = y * 2;
                        // The second column or row falls back to the first at the edge. A level
                        // one texel wide reads column 0 twice, which keeps the average of four
                        // correct and the reads inside the level.
                        const uint64_t x1 = x0 + 1 < fromWidth ? x0 + 1 : x0;
                        const uint64_t y1 = y0 + 1 < fromHeight ? y0 + 1 : y0;
                        // Depth planes lie one after another within a level, so plane z0 starts
                        // after z0 full planes of the previous level.
                        const uint8_t* base = from + z0 * fromWidth * fromHeight * bytes;
                        const uint8_t* quad[4] = {base + (y0 * fromWidth + x0) * bytes, base + (y0 * fromWidth + x1) * bytes,
                                                  base + (y1 * fromWidth + x0) * bytes, base + (y1 * fromWidth + x1) * bytes};
                        MetalAveragePixels(texture.pixelFormat(), quad, 4, bytes,
                                           to + ((z * height + y) * width + x) * bytes);
                    }
            }
        }
}

void MetalExecuteCommandBuffer(MTLCommandBuffer& buffer)
{
    // The open render pass, null between passes. Clearing it at the end means that an
    // end-of-encoding without a render pass runs no store action and calls no observer.
    const MTLRenderPassDescriptor* pass = nullptr;
    size_t passBegin = 0;
    const MetalRenderPassObserver observer = GetMetalRenderPassObserver();
    // Indexed: the observer reads the list by position.
    for (size_t index = 0; index < buffer.commands().size(); ++index)
    {
        const MetalCommand& command = buffer.commands()[index];
        switch (command.kind)
        {
        case kMetalCmdBeginRenderPass:
            pass = command.Object<MTLRenderPassDescriptor>(0);
            passBegin = index;
            if (pass != nullptr)
                MetalRunPassAttachments(*pass, true);
            break;
        case kMetalCmdEndEncoding:
            // The observer runs between load and store: it finds the attachments already cleared,
            // and what it draws is there for the resolve. Calling it after the store actions would
            // show it poisoned samples. It gets the positions of the begin and end commands, which
            // is why passBegin was kept.
            if (pass != nullptr && observer != nullptr)
                observer(buffer, passBegin, index);
            if (pass != nullptr)
                MetalRunPassAttachments(*pass, false);
            pass = nullptr;
            break;
        case kMetalCmdCopyTexture: MetalCopyTexture(command); break;
        case kMetalCmdGenerateMipmaps:
            if (command.Object<MTLTexture>(0) != nullptr)
                MetalGenerateMipmaps(*command.Object<MTLTexture>(0));
            break;
        // Other commands have no effect in this walk; those inside a pass lie in the range handed
        // to the observer.
        default: break;
        }
    }
}
