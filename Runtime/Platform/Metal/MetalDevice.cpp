/*
 * Implements the device and the resources it makes, with texture contents held in ordinary memory.
 * Texture uploads and readbacks pass a region check, then a pitch check, and end in one shared
 * copy routine that works in blocks. Libraries keep their source as text, and functions are found
 * by searching it. Creating a library or pipeline first asks the test hooks whether a test wants
 * to decide the result. Failures come back as null or false, some with a logged message or an
 * NSError.
 */
#include "Runtime/Platform/Metal/MetalDevice.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Platform/Metal/MetalCommandBuffer.h"
#include "Runtime/Platform/Metal/MetalTestHooksInternal.h"
#include "Runtime/Utilities/StringUtilities.h"

// --- Errors, buffers, libraries ----------------------------------------------------

NSError::NSError(const char* description, const char* failureReason)
    : m_Description(description != nullptr ? description : ""), m_Reason(failureReason != nullptr ? failureReason : ""),
      m_HasDescription(description != nullptr), m_HasReason(failureReason != nullptr)
{
}

// The size is counted in units of eight, rounded up, plus one spare: a length of 10 gives 17 / 8 +
// 1 = 3 elements. A length of 0 still gives one, so the storage is not empty. m_Length keeps the
// exact request.
MTLBuffer::MTLBuffer(uint64_t length) : m_Bytes((length + 7) / 8 + 1, 0), m_Length(length) {}

namespace
{
bool IsMetalIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
}

// Searches the source text without parsing it: the first whole-word occurrence of the name that is
// followed by an opening parenthesis counts as the function. Null means there is none. The caller
// owns the result.
MTLFunction* MTLLibrary::newFunctionWithName(const char* name) const
{
    // An empty name would match at every position of the source.
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    const size_t length = std::strlen(name);
    // For "main" in "main2(); main (", the first hit is dropped because '2' follows it; the second
    // passes once the space is skipped. Resuming at at + 1 also finds overlapping occurrences.
    for (size_t at = m_Source.find(name); at != std::string::npos; at = m_Source.find(name, at + 1))
    {
        // A preceding identifier character means the hit is the tail of a longer name, such as
        // "main" in "xmain".
        if (at > 0 && IsMetalIdentifierChar(m_Source[at - 1]))
            continue;
        size_t next = at + length;
        if (next < m_Source.size() && IsMetalIdentifierChar(m_Source[next]))
            continue;
        while (next < m_Source.size() && (m_Source[next] == ' ' || m_Source[next] == '\t' || m_Source[next] == '\n'))
            ++next;
        if (next < m_Source.size() && m_Source[next] == '(')
            return new MTLFunction(name, m_Source);
    }
    return nullptr;
}

// --- Textures ------------------------------------------------------------------------

MTLTexture::MTLTexture(const MTLTextureDescriptor& descriptor)
    : m_Type(descriptor.textureType), m_Format(descriptor.pixelFormat), m_Width(descriptor.width),
      m_Height(descriptor.height), m_Depth(descriptor.textureType == MTLTextureType3D ? descriptor.depth : 1),
      m_LevelCount(descriptor.mipmapLevelCount), m_SampleCount(descriptor.sampleCount),
      m_ArrayLength(descriptor.arrayLength), m_Usage(descriptor.usage)
{
    // One vector per (slice, level), at slice * levels + level.
    m_Levels.resize(SliceCount() * m_LevelCount);
    // Every level is allocated here and filled with zeros, so reading a new texture is well
    // defined. In a cube with 3 levels, slice 2 level 1 sits at 2 * 3 + 1 = 7.
    for (uint64_t slice = 0; slice < SliceCount(); ++slice)
        for (uint64_t level = 0; level < m_LevelCount; ++level)
            m_Levels[slice * m_LevelCount + level].assign(LevelByteCount(level), 0);
}

uint64_t MTLTexture::LevelWidth(uint64_t level) const
{
    // Shifting a 64-bit value by 64 or more is undefined in C++, hence the test. Sides round down
    // but stay at least 1: a width of 5 gives 5, 2, 1, 1.
    const uint64_t w = level < 64 ? m_Width >> level : 0;
    return w > 0 ? w : 1;
}

uint64_t MTLTexture::LevelHeight(uint64_t level) const
{
    const uint64_t h = level < 64 ? m_Height >> level : 0;
    return h > 0 ? h : 1;
}

uint64_t MTLTexture::LevelDepth(uint64_t level) const
{
    const uint64_t d = level < 64 ? m_Depth >> level : 0;
    return d > 0 ? d : 1;
}

// A cube has its six faces as slices whatever its array length is; for other types an array length
// of 0 counts as 1.
uint64_t MTLTexture::SliceCount() const { return m_Type == MTLTextureTypeCube ? 6 : (m_ArrayLength > 0 ? m_ArrayLength : 1); }

uint64_t MTLTexture::RowBytes(uint64_t level) const
{
    // The samples of a pixel lie side by side, so a row grows with the sample count. The narrowing
    // to 32 bits loses nothing, since the device limits sides to 16384.
    return GetMTLPixelFormatRowBytes(m_Format, uint32_t(LevelWidth(level))) * m_SampleCount;
}

uint64_t MTLTexture::LevelByteCount(uint64_t level) const
{
    // The depth layers of a 3D level follow one another in the same vector, which is why the depth
    // multiplies in here.
    return GetMTLPixelFormatImageBytes(m_Format, uint32_t(LevelWidth(level)), uint32_t(LevelHeight(level))) *
           LevelDepth(level) * m_SampleCount;
}

uint8_t* MTLTexture::LevelBytes(uint64_t level, uint64_t slice)
{
    // A request out of range returns before the version is raised, so it does not look like a
    // write.
    if (level >= m_LevelCount || slice >= SliceCount())
        return nullptr;
    // Write access: whoever mirrors the contents must take them again.
    ++m_ContentVersion;
    return m_Levels[slice * m_LevelCount + level].data();
}

const uint8_t* MTLTexture::LevelBytes(uint64_t level, uint64_t slice) const
{
    // Reading through this overload leaves the content version alone; use it when nothing will be
    // written.
    if (level >= m_LevelCount || slice >= SliceCount())
        return nullptr;
    return m_Levels[slice * m_LevelCount + level].data();
}

// Guards replaceRegion and getBytes, whose copy routine checks no bounds itself. With 4 x 4 blocks
// and a level 10 wide, x 8 with width 2 passes because it reaches the edge, while x 4 with width 2
// fails. An empty region fails too.
bool MTLTexture::CheckRegion(const MTLRegion& region, uint64_t level, uint64_t slice, const char* call) const
{
    const MTLPixelFormatLayout layout = GetMTLPixelFormatLayout(m_Format);
    bool ok = level < m_LevelCount && slice < SliceCount() && region.size.width > 0 && region.size.height > 0 &&
              region.size.depth > 0;
    if (ok)
    {
        const uint64_t w = LevelWidth(level), h = LevelHeight(level), d = LevelDepth(level);
        // Comparing the size with what remains after the origin avoids a sum that could wrap
        // around in 64 bits. For a width of 8, origin 6 and size 4 fail because 4 > 8 - 6.
        ok = region.origin.x <= w && region.size.width <= w - region.origin.x && region.origin.y <= h &&
             region.size.height <= h - region.origin.y && region.origin.z <= d &&
             region.size.depth <= d - region.origin.z;
        // Compressed regions start on block boundaries and cover whole
        // blocks unless they reach the level's edge.
        ok = ok && region.origin.x % layout.blockWidth == 0 && region.origin.y % layout.blockHeight == 0 &&
             (region.size.width % layout.blockWidth == 0 || region.origin.x + region.size.width == w) &&
             (region.size.height % layout.blockHeight == 0 || region.origin.y + region.size.height == h);
    }
    // The texture size in the message is that of level 0, not of the level that was tested.
    if (!ok)
        ErrorString(FormatString("Metal: %s: region (%llu, %llu, %llu) %llux%llux%llu of level %llu slice %llu is "
                                 "outside the %llux%llu texture",
                                 call, (unsigned long long)region.origin.x, (unsigned long long)region.origin.y,
                                 (unsigned long long)region.origin.z, (unsigned long long)region.size.width,
                                 (unsigned long long)region.size.height, (unsigned long long)region.size.depth,
                                 (unsigned long long)level, (unsigned long long)slice, (unsigned long long)m_Width,
                                 (unsigned long long)m_Height));
    return ok;
}

namespace
{
// Copies block rows between a texture level and client memory.
template<bool kToTexture>
void MetalCopyRegion(uint8_t* levelBytes, const MTLTexture& texture, uint64_t level, const MTLRegion& region,
                     uint8_t* client, uint64_t clientRowBytes, uint64_t clientImageBytes)
{
    // Expects a region and pitches that have passed CheckRegion and MetalCheckClientPitch. The
    // client pointer is not const because both directions share the code; with kToTexture true it
    // is only read.
    const MTLPixelFormatLayout layout = GetMTLPixelFormatLayout(texture.pixelFormat());
    const uint64_t samples = texture.sampleCount();
    // The division is exact, since CheckRegion accepts only origins on block boundaries.
    const uint64_t blockX = region.origin.x / layout.blockWidth;
    const uint64_t blockY = region.origin.y / layout.blockHeight;
    // Rounds up so that a partial block at the level's edge is copied whole: 10 pixels in blocks
    // of 4 give 13 / 4 = 3 blocks.
    const uint64_t blocksWide = (region.size.width + layout.blockWidth - 1) / layout.blockWidth;
    const uint64_t blocksHigh = (region.size.height + layout.blockHeight - 1) / layout.blockHeight;
    const uint64_t levelRowBytes = texture.RowBytes(level);
    // The size of one depth layer, used to step through z; LevelByteCount would cover all layers
    // at once.
    const uint64_t levelImageBytes =
        GetMTLPixelFormatImageBytes(texture.pixelFormat(), uint32_t(texture.LevelWidth(level)),
                                    uint32_t(texture.LevelHeight(level))) * samples;
    for (uint64_t z = 0; z < region.size.depth; ++z)
        for (uint64_t row = 0; row < blocksHigh; ++row)
        {
            // Client data starts at the region's first block, so the region's origin is added on
            // the texture side only.
            uint8_t* clientRow = client + z * clientImageBytes + row * clientRowBytes;
            uint8_t* textureRow = levelBytes + (region.origin.z + z) * levelImageBytes +
                                  (blockY + row) * levelRowBytes;
            if (samples == 1)
            {
                // One copy per row of blocks.
                uint8_t* texels = textureRow + blockX * layout.bytesPerBlock;
                if (kToTexture)
                    std::memcpy(texels, clientRow, blocksWide * layout.bytesPerBlock);
                else
                    std::memcpy(clientRow, texels, blocksWide * layout.bytesPerBlock);
                continue;
            }
            // Client memory holds one value per pixel while the texture holds all samples, so rows
            // cannot be copied whole. With 4 samples of 4 bytes, block 2 starts at byte 32 of the
            // texture row but byte 8 of the client row.
            for (uint64_t block = 0; block < blocksWide; ++block)
            {
                // Sample 0 of each pixel (all of them when writing).
                uint8_t* texel = textureRow + (blockX + block) * layout.bytesPerBlock * samples;
                uint8_t* pixel = clientRow + block * layout.bytesPerBlock;
                // Reading does not average the samples, so data uploaded and read back unchanged
                // comes out the same.
                if (kToTexture)
                    for (uint64_t s = 0; s < samples; ++s)
                        std::memcpy(texel + s * layout.bytesPerBlock, pixel, layout.bytesPerBlock);
                else
                    std::memcpy(pixel, texel, layout.bytesPerBlock);
            }
        }
}

// The pitches are references because zero pitches of some formats are replaced here; the caller
// must pass the updated values on to the copy.
bool MetalCheckClientPitch(const MTLTexture& texture, const MTLRegion& region, uint64_t& bytesPerRow,
                           uint64_t& bytesPerImage, const char* call)
{
    // PVRTC data is given with pitches of 0: its blocks are tightly packed.
    const MTLPixelFormatLayout layout = GetMTLPixelFormatLayout(texture.pixelFormat());
    if (bytesPerRow == 0 && layout.minimumBlocks > 1)
    {
        bytesPerRow = GetMTLPixelFormatRowBytes(texture.pixelFormat(), uint32_t(region.size.width));
        bytesPerImage = GetMTLPixelFormatImageBytes(texture.pixelFormat(), uint32_t(region.size.width),
                                                    uint32_t(region.size.height));
    }
    const uint64_t rowNeeded = GetMTLPixelFormatRowBytes(texture.pixelFormat(), uint32_t(region.size.width));
    // Derives the number of block rows from the sizes: 100 x 50 pixels of 4 bytes give 20000 / 400
    // = 50. The guard avoids dividing by zero.
    const uint64_t blocksHigh = GetMTLPixelFormatImageBytes(texture.pixelFormat(), uint32_t(region.size.width),
                                                            uint32_t(region.size.height)) /
                                (rowNeeded > 0 ? rowNeeded : 1);
    // The image pitch matters only when there is a second layer to step to, so a region of depth 1
    // may pass any value.
    const bool ok = bytesPerRow >= rowNeeded && (region.size.depth <= 1 || bytesPerImage >= bytesPerRow * blocksHigh);
    if (!ok)
        ErrorString(FormatString("Metal: %s: bytesPerRow %llu is smaller than the region's row of %llu bytes", call,
                                 (unsigned long long)bytesPerRow, (unsigned long long)rowNeeded));
    return ok;
}
}

bool MTLTexture::replaceRegion(const MTLRegion& region, uint64_t level, uint64_t slice, const void* bytes,
                               uint64_t bytesPerRow, uint64_t bytesPerImage)
{
    // The checks run left to right and stop at the first failure. LevelBytes is called only after
    // all have passed, so a refused upload leaves both contents and content version unchanged.
    if (bytes == nullptr || !CheckRegion(region, level, slice, "replaceRegion") ||
        !MetalCheckClientPitch(*this, region, bytesPerRow, bytesPerImage, "replaceRegion"))
        return false;
    // The cast drops const only to fit the shared signature; this direction does not write to the
    // caller's bytes.
    MetalCopyRegion<true>(LevelBytes(level, slice), *this, level, region,
                          static_cast<uint8_t*>(const_cast<void*>(bytes)), bytesPerRow, bytesPerImage);
    return true;
}

bool MTLTexture::getBytes(void* bytes, uint64_t bytesPerRow, uint64_t bytesPerImage, const MTLRegion& region,
                          uint64_t level, uint64_t slice) const
{
    if (bytes == nullptr || !CheckRegion(region, level, slice, "getBytes") ||
        !MetalCheckClientPitch(*this, region, bytesPerRow, bytesPerImage, "getBytes"))
        return false;
    // In a const method the const LevelBytes is chosen, so a readback does not raise the content
    // version. The cast is for the shared signature; the texture is only read.
    MetalCopyRegion<false>(const_cast<uint8_t*>(LevelBytes(level, slice)), *this, level, region,
                           static_cast<uint8_t*>(bytes), bytesPerRow, bytesPerImage);
    return true;
}

// --- Device ----------------------------------------------------------------------------

MTLBuffer* MTLDevice::newBufferWithBytes(const void* bytes, uint64_t length, MTLResourceOptions options)
{
    // With null bytes the buffer keeps its initial zeros; otherwise the caller must supply at
    // least length readable bytes.
    MTLBuffer* buffer = newBufferWithLength(length, options);
    if (bytes != nullptr && length > 0)
        std::memcpy(buffer->contents(), bytes, length);
    return buffer;
}

// The options are accepted but have no effect here.
MTLBuffer* MTLDevice::newBufferWithLength(uint64_t length, MTLResourceOptions)
{
    return new MTLBuffer(length);
}

MTLTexture* MTLDevice::newTextureWithDescriptor(const MTLTextureDescriptor* descriptor)
{
    if (descriptor == nullptr)
        return nullptr;
    const bool multisample = descriptor->sampleCount > 1;
    // No more levels than the full chain of the largest side.
    uint64_t maxLevels = 1;
    // Each halving adds a level: 256 takes 8 halvings to reach 1, so it allows 9 levels. Depth
    // counts only for 3D textures.
    for (uint64_t side = std::max({descriptor->width, descriptor->height,
                                   descriptor->textureType == MTLTextureType3D ? descriptor->depth : 1});
         side > 1; side >>= 1)
        ++maxLevels;
    // The sample count and the type must agree in both directions, and a multisampled texture has
    // exactly one level. A block size of 0 bytes marks a format that cannot be stored. The limits
    // on the sides also keep the later 32-bit conversions exact.
    if (descriptor->width == 0 || descriptor->height == 0 || descriptor->depth == 0 ||
        descriptor->mipmapLevelCount == 0 || descriptor->mipmapLevelCount > maxLevels ||
        descriptor->width > 16384 || descriptor->height > 16384 || descriptor->depth > 2048 ||
        GetMTLPixelFormatLayout(descriptor->pixelFormat).bytesPerBlock == 0 ||
        multisample != (descriptor->textureType == MTLTextureType2DMultisample) || descriptor->sampleCount > 8 ||
        (multisample && descriptor->mipmapLevelCount != 1))
    {
        ErrorString(FormatString("Metal: newTextureWithDescriptor: invalid texture (type %llu, format %llu, "
                                 "%llux%llux%llu, %llu levels, %llu samples)",
                                 (unsigned long long)descriptor->textureType,
                                 (unsigned long long)descriptor->pixelFormat, (unsigned long long)descriptor->width,
                                 (unsigned long long)descriptor->height, (unsigned long long)descriptor->depth,
                                 (unsigned long long)descriptor->mipmapLevelCount,
                                 (unsigned long long)descriptor->sampleCount));
        return nullptr;
    }
    // The constructor copies the fields, so the descriptor may be changed and reused afterwards.
    return new MTLTexture(*descriptor);
}

// The source needs no terminating zero because the length is given. The caller owns the returned
// library, while the error is autoreleased and must not be released by the caller.
MTLLibrary* MTLDevice::newLibraryWithSource(const char* source, uint64_t length, const void*, NSError** error)
{
    // Cleared first so that a success does not leave an old error in the caller's variable.
    if (error != nullptr)
        *error = nullptr;
    const std::string text = source != nullptr ? std::string(source, length) : std::string();
    MetalLibraryInjection injection;
    // An injection decides the result before the source is looked at. Its library and its error
    // are independent, so a test can return both, as Metal does for warnings.
    if (TakeMetalLibraryInjection(injection))
    {
        if (error != nullptr)
        {
            // Null, not empty text, is passed for a missing part, because NSError records whether
            // each part was given.
            NSError* made = new NSError(injection.hasDescription ? injection.description.c_str() : nullptr,
                                        injection.hasReason ? injection.reason.c_str() : nullptr);
            made->autorelease();
            *error = made;
        }
        return injection.withLibrary ? new MTLLibrary(text) : nullptr;
    }
    // The only check made on the source; nothing is compiled. The cast is needed because char may
    // be signed, and bytes from 0x80 up would then compare as negative.
    for (char c : text)
        if ((unsigned char)c >= 0x80)
        {
            if (error != nullptr)
            {
                NSError* made = new NSError("Compilation failed", "the source is not ASCII text");
                made->autorelease();
                *error = made;
            }
            return nullptr;
        }
    return new MTLLibrary(text);
}

MTLRenderPipelineState* MTLDevice::newRenderPipelineStateWithDescriptor(MTLRenderPipelineDescriptor* descriptor,
                                                                         NSError** error)
{
    if (error != nullptr)
        *error = nullptr;
    // Counts attempts, not successes: it runs before any refusal or validation.
    CountMetalPipelineCreation();
    MetalPipelineRefusal refusal;
    const bool refused = TakeMetalPipelineRefusal(refusal);
    // These pointers refer into refusal, which lives until the function returns, so they are still
    // valid when the NSError is made.
    const char* description = refused ? refusal.description.c_str() : nullptr;
    const char* reason = refused ? refusal.reason.c_str() : nullptr;
    // A refusal from a test takes precedence over validation and keeps its own texts.
    if (!refused && (descriptor == nullptr || !descriptor->vertexFunction))
    {
        description = "Render pipeline descriptor validation failed";
        reason = "No vertex function was set";
    }
    // A non-null description is the single sign of failure from here on, whichever path set it.
    // The failure is returned even if the caller passed no error pointer.
    if (description != nullptr)
    {
        if (error != nullptr)
        {
            NSError* made = new NSError(description, reason);
            made->autorelease();
            *error = made;
        }
        return nullptr;
    }
    return new MTLRenderPipelineState(descriptor);
}

MTLDepthStencilState* MTLDevice::newDepthStencilStateWithDescriptor(MTLDepthStencilDescriptor* descriptor)
{
    // A null descriptor gives null without a message, so the caller has to test the result.
    return descriptor != nullptr ? new MTLDepthStencilState(descriptor) : nullptr;
}

MTLSamplerState* MTLDevice::newSamplerStateWithDescriptor(MTLSamplerDescriptor* descriptor)
{
    return descriptor != nullptr ? new MTLSamplerState(descriptor) : nullptr;
}

MTLCommandQueue* MTLDevice::newCommandQueue() { return new MTLCommandQueue(); }

// The device is made on the first call, and C++ guarantees that this happens once even with
// several threads. It is held by pointer and not deleted here, so no destructor runs for it at
// exit, as one would for a static object.
MTLDevice* GetMetalSystemDefaultDevice()
{
    // Lives for the process: objects it made may outlive any owner.
    static MTLDevice* device = new MTLDevice();
    return device;
}
