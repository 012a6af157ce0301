// The frame sampler and the texture-cache functions: one frame held at a
// time, cache textures recycled by the flush, BGRA bytes arriving as the
// right colours, and the Metal family through a fake texture factory (no GL
// call at all).
#include <vector>

#include "Classes/Tavix/VideoSampling.h"
#include "Runtime/Platform/CoreVideo/TextureCache.h"
#include "tests/GfxDevice/opengles/support/GLCallRecorderGLES.h"
#include "tests/Video/VideoTestSupport.h"

namespace
{
// Takes over the caller's reference to the image: after the release the sample is its only holder,
// so FlatImage can be passed straight in. The time is in tenths of a second, so 2 means 0.2 s.
CMSampleBufferRef SampleOf(CVPixelBufferRef image, int64_t tenths)
{
    CMSampleBufferRef sample = CMSampleBufferCreateForImageBuffer(image, CMTimeMake(tenths, 10));
    CVPixelBufferRelease(image);
    return sample;
}

// The fake Metal layer: a texture object per image, none for a refused one.
struct FakeMetalTextures
{
    // Sized before the first frame and not changed afterwards, since growing the vector would move
    // the ints whose addresses serve as texture objects.
    std::vector<int> objects;  // one int each, its address is the object
    int made = 0;
    int released = 0;
    CVImageBufferRef refused = nullptr;
};
// The factory callbacks are plain functions and ignore their first argument, so they reach the
// running test's counters through this pointer. It must be set before a frame is taken under
// Metal.
FakeMetalTextures* s_FakeMetal = nullptr;

// Both refusals return before the counter moves, so a refused image uses up no object. A pixel
// format other than BGRA is refused as well, which makes a wrong format show up as a texture of 0.
void* MakeFakeMetalTexture(void*, CVImageBufferRef image, int32_t pixelFormat, int32_t, int32_t)
{
    if (image == s_FakeMetal->refused || pixelFormat != kCVMetalPixelFormatBGRA8Unorm)
        return nullptr;
    return &s_FakeMetal->objects[size_t(s_FakeMetal->made++)];
}

void ReleaseFakeMetalTexture(void*) { ++s_FakeMetal->released; }

class VideoSamplingTest : public VideoDeviceTest
{
};
}

TEST_F(VideoSamplingTest, EachFrameReplacesTheLastAndItsTextureNameIsRecycledByTheFlush)
{
    CMVideoSampling sampling;
    VideoSamplingStart(&sampling);
    ASSERT_NE(sampling.cvTextureCache, nullptr);
    CVOpenGLESTextureCacheRef cache = static_cast<CVOpenGLESTextureCacheRef>(sampling.cvTextureCache);
    EXPECT_EQ(VideoSamplingCurrentTexture(&sampling), 0);

    // The channels differ within each colour, so swapped red and blue would be noticed, and the
    // colours differ between frames, so a texture left over from the previous frame would be too.
    const uint8_t colours[3][3] = {{200, 10, 30}, {5, 250, 128}, {77, 66, 55}};
    intptr_t first = 0;
    for (int i = 0; i < 3; ++i)
    {
        CMSampleBufferRef sample = SampleOf(FlatImage(8, 4, colours[i][0], colours[i][1], colours[i][2]), i);
        size_t width = 0, height = 0;
        const intptr_t texture = VideoSamplingTakeFrame(&sampling, sample, &width, &height);
        ASSERT_NE(texture, 0);
        EXPECT_EQ(width, 8u);
        EXPECT_EQ(height, 4u);
        EXPECT_EQ(sampling.cvImageBuffer, CMSampleBufferGetImageBuffer(sample)) << "the image is held";
        // The test gives up its own hold here; the pixels read back below are kept alive by the
        // sampler's hold on the image.
        CMSampleBufferRelease(sample);
        if (i == 0)
            first = texture;
        EXPECT_EQ(texture, first) << "the released frame's name came back through the flush";
        // Frame 0 makes the name. For frame 1 the sampler first releases the old texture and
        // flushes, which frees the name, and then takes it again: one name in all, none free.
        // Making the new texture before the flush would need a second name.
        EXPECT_EQ(CVOpenGLESTextureCacheGetNameCount(cache), 1) << i;
        EXPECT_EQ(CVOpenGLESTextureCacheGetFreeNameCount(cache), 0) << i;
        EXPECT_EQ(VideoSamplingCurrentTexture(&sampling), texture);
        EXPECT_EQ(ReadTexturePixel(uint32_t(texture)),
                  uint32_t(colours[i][0]) << 24 | uint32_t(colours[i][1]) << 16 | uint32_t(colours[i][2]) << 8 | 255u)
            << "frame " << i;
    }
    EXPECT_EQ(CVPixelBufferGetLiveCount(), 1) << "one frame held";
    VideoSamplingStop(&sampling);
    EXPECT_EQ(sampling.cvTextureCache, nullptr);
    EXPECT_EQ(VideoSamplingCurrentTexture(&sampling), 0);
    // Covers the whole run, since a GL error raised by an earlier call stays recorded until it is
    // asked for.
    EXPECT_EQ(device->GetApi().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(VideoSamplingTest, UnderMetalTheTextureObjectIsAnsweredWithoutAGLCall)
{
    FakeMetalTextures fake;
    fake.objects.resize(8);
    s_FakeMetal = &fake;
    const CVMetalTextureFactory factory{&MakeFakeMetalTexture, &ReleaseFakeMetalTexture};
    // Installed before VideoSamplingStart, because under Metal no cache is made without a factory,
    // as the last test shows.
    SetCVMetalTextureFactory(&factory);
    SetHostSelectedRenderingAPI(apiMetal);
    // The device of the fixture is still an OpenGL ES one, so a call slipping through to GL would
    // be recorded here.
    GLCallRecorderGLES recorder(device->GetApi());

    CMVideoSampling sampling;
    VideoSamplingStart(&sampling);
    ASSERT_NE(sampling.cvTextureCache, nullptr);
    CMSampleBufferRef first = SampleOf(FlatImage(4, 4, 1, 2, 3), 0);
    EXPECT_EQ(VideoSamplingTakeFrame(&sampling, first, nullptr, nullptr), intptr_t(&fake.objects[0]));
    EXPECT_EQ(fake.released, 0) << "the first frame flushes nothing";

    // A frame whose texture cannot be made answers 0 and keeps its image.
    CMSampleBufferRef refused = SampleOf(FlatImage(4, 4, 9, 9, 9), 1);
    fake.refused = CMSampleBufferGetImageBuffer(refused);
    EXPECT_EQ(VideoSamplingTakeFrame(&sampling, refused, nullptr, nullptr), 0);
    // The old texture is let go before the new one is tried, so a refusal leaves no texture at all
    // instead of the previous frame's.
    EXPECT_EQ(fake.released, 1) << "the previous texture released and flushed first";
    EXPECT_EQ(sampling.cvImageBuffer, fake.refused);
    EXPECT_EQ(VideoSamplingCurrentTexture(&sampling), 0);
    CMSampleBufferRelease(first);
    CMSampleBufferRelease(refused);
    // The first image went with its sample, as the sampler had already moved on. The one left is
    // the refused image, which the sampler holds until it stops.
    EXPECT_EQ(CVPixelBufferGetLiveCount(), 1);
    VideoSamplingStop(&sampling);

    EXPECT_EQ(recorder.calls.size(), 0u) << recorder.Text();
    // The factory is removed before the pointer is cleared, so that no callback can find it null.
    // Both refer to locals of this test.
    SetCVMetalTextureFactory(nullptr);
    s_FakeMetal = nullptr;
}

TEST_F(VideoSamplingTest, WithoutACacheEveryFrameIsZeroAndCacheBackedTargetsWrapTheirBuffer)
{
    // Metal without a texture factory: no cache.
    SetHostSelectedRenderingAPI(apiMetal);
    CMVideoSampling sampling;
    VideoSamplingStart(&sampling);
    EXPECT_EQ(sampling.cvTextureCache, nullptr);
    CMSampleBufferRef sample = SampleOf(FlatImage(2, 2, 1, 1, 1), 0);
    size_t width = 0;
    // The frame's size is reported even though no texture can be made, and a null pointer is
    // accepted for a dimension the caller does not want.
    EXPECT_EQ(VideoSamplingTakeFrame(&sampling, sample, &width, nullptr), 0);
    EXPECT_EQ(width, 2u);
    CMSampleBufferRelease(sample);
    VideoSamplingStop(&sampling);

    SetHostSelectedRenderingAPI(apiOpenGLES3);
    void* cache = NewCVTextureCache();
    ASSERT_NE(cache, nullptr);
    CVPixelBufferRef buffer = nullptr;
    // Hands back two things to release: the texture and, through the last argument, a reference to
    // the pixel buffer behind it. The fixture's count of live buffers would notice if the buffer
    // were kept.
    void* texture = NewCacheBackedRenderTexture(cache, 16, 8, &buffer);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(CVPixelBufferGetWidth(buffer), 16);
    EXPECT_NE(TextureObjectFromCacheTexture(texture), 0u);
    // A size that is not the image's is refused.
    EXPECT_EQ(NewTextureFromImageBuffer(cache, buffer, 8, 8), nullptr);
    ReleaseCacheTexture(texture);
    ReleaseCVTextureCache(cache);
    CVPixelBufferRelease(buffer);
}
