// The temporary render-texture pool on the recording device: matching and
// reuse, ageing out of released textures, camera-relative sizes, refused
// requests, names, releases of foreign textures and the engine's steps.

#include "TextureTestSupport.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/ShaderPassApply.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"

namespace
{
// The seam is a plain function pointer and cannot carry state, so the camera size lives at file
// level. A width of 0 stands for no current camera.
int32_t s_CameraWidth = 0;
int32_t s_CameraHeight = 0;

bool CameraPixelSize(int32_t* width, int32_t* height)
{
    // With no camera the outputs are left unwritten, so callers must look at the result first.
    if (s_CameraWidth == 0)
        return false;
    *width = s_CameraWidth;
    *height = s_CameraHeight;
    return true;
}

// Turns on every capability the pool could ask about, replaces the camera seam and creates a new
// pool for each test. The destructor undoes this, because the seam would otherwise still point at
// this file's function in later tests.
class TempBufferPoolTest : public TextureDeviceTest
{
protected:
    TempBufferPoolTest()
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderTextures = true;
        caps.hasRenderToCubemap = true;
        caps.maxRenderTextureSize = 4096;
        caps.npotRenderTextures = kNPOTFull;
        caps.hasMultiSample = true;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        // File-level values survive from one test to the next, so each test starts without a
        // camera.
        s_CameraWidth = 0;
        s_CameraHeight = 0;
        // The previous function must be saved before the next line replaces it.
        savedCamera = Seam<RenderCameraSeams>().getCurrentCameraPixelSize;
        Seam<RenderCameraSeams>().getCurrentCameraPixelSize = &CameraPixelSize;
        CreateTempBufferPool();
    }
    ~TempBufferPoolTest() override
    {
        // Textures still taken by the test are destroyed while the pool that tracks them exists.
        pool().ReleaseAll();
        DestroyTempBufferPool();
        Seam<RenderCameraSeams>().getCurrentCameraPixelSize = savedCamera;
    }

    static TempBufferPool& pool() { return *GetTempBufferPool(); }
    // Orders the parameters by how often tests vary them. Depth format comes last here but third
    // in GetTempBuffer.
    static RenderTexture* Get(int32_t width, int32_t height, uint32_t options = 0, int32_t antiAliasing = 1,
                              int32_t depthFormat = 0)
    {
        return pool().GetTempBuffer(width, height, depthFormat, 0, options, kTempBufferReadWriteLinear,
                                    antiAliasing);
    }

    bool (*savedCamera)(int32_t*, int32_t*) = nullptr;
};

// A free texture is handed out again only when size, depth, samples and options match. The number
// in the name counts textures made, not requests: the reuse of the first adds nothing, so the
// fourth texture made is called "TempBuffer 4".
TEST_F(TempBufferPoolTest, AReleasedTextureComesBackForTheSameRequestAndOnlyForIt)
{
    RenderTexture* first = Get(256, 256);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(61, first->GetHideFlags());
    EXPECT_STREQ("TempBuffer 1 256x256", first->GetName());
    EXPECT_TRUE(first->IsCreated());
    const InstanceID id = first->GetInstanceID();

    pool().ReleaseTempBuffer(first);
    // Changes the sampler settings while the texture lies in the pool, to show that handing it out
    // sets them again.
    first->GetSettings().m_FilterMode = 0;
    first->GetSettings().m_WrapMode = 0;
    EXPECT_EQ(first, Get(256, 256));
    // Handed out with the pool's sampler settings again.
    EXPECT_EQ(1, first->GetSettings().m_FilterMode);
    EXPECT_EQ(0, first->GetSettings().m_Aniso);
    EXPECT_EQ(1, first->GetSettings().m_WrapMode);
    EXPECT_EQ(1, pool().GetTakenCount());
    EXPECT_EQ(0, pool().GetFreeCount());

    // Any differing property makes a new texture.
    pool().ReleaseTempBuffer(first);
    // The 256x256 texture is free during these three requests, and each differs from it in a
    // single property. A comparison that skipped one would hand it out.
    RenderTexture* deeper = Get(256, 256, 0, 1, 2);
    RenderTexture* sampled = Get(256, 256, 0, 2);
    RenderTexture* flagged = Get(256, 256, kTempBufferCreationFlag);
    for (RenderTexture* other : {deeper, sampled, flagged})
    {
        ASSERT_NE(nullptr, other);
        EXPECT_NE(id, other->GetInstanceID());
    }
    EXPECT_EQ(1, flagged->GetCreationOption());
    EXPECT_STREQ("TempBuffer 4 256x256", flagged->GetName());
    EXPECT_EQ(1, pool().GetFreeCount());
    // Gamma rendering keeps no sRGB flag on render textures, so an sRGB
    // request is served by the free one all the same.
    EXPECT_EQ(first, pool().GetTempBuffer(256, 256, 0, 0, 0, kTempBufferReadWriteSRGB, 1));
}

// With this option the pool leaves creation to the caller, and on reuse it discards the old
// contents so that nobody relies on them.
TEST_F(TempBufferPoolTest, ContentsNotKeptAreMadeLazilyAndDiscardedOnReuse)
{
    RenderTexture* texture = Get(64, 64, kTempBufferContentsNotKept);
    ASSERT_NE(nullptr, texture);
    EXPECT_FALSE(texture->IsCreated());
    ASSERT_TRUE(texture->Create());
    pool().ReleaseTempBuffer(texture);
    // Clears the log so that a discard found below can only come from the second request.
    device.ClearLog();
    EXPECT_EQ(texture, Get(64, 64, kTempBufferContentsNotKept));
    EXPECT_TRUE(texture->GetDiscardFlag());
    EXPECT_FALSE(Logged("DiscardContents").empty());
}

// Released at counter 10, the texture must still live when the counter reaches 25, after fifteen
// collections, and the sixteenth destroys it. Starting at 10 rather than 0 shows that age is
// measured from the release, not from the start of the pool.
TEST_F(TempBufferPoolTest, ReleasedTexturesLiveFifteenCollectionsAndAllGoAtAgeZero)
{
    for (int i = 0; i < 10; ++i)
        pool().GarbageCollect(15);
    ASSERT_EQ(10, pool().GetFrameCounter());
    RenderTexture* texture = Get(32, 32);
    // The ID is kept because the pointer may not be used once the texture is destroyed.
    // FindLiveObject gives null for it then.
    const InstanceID id = texture->GetInstanceID();
    pool().ReleaseTempBuffer(texture);
    while (pool().GetFrameCounter() < 25)
    {
        pool().GarbageCollect(15);
        ASSERT_NE(nullptr, FindLiveObject(id)) << "collection " << pool().GetFrameCounter();
    }
    pool().GarbageCollect(15);
    EXPECT_EQ(nullptr, FindLiveObject(id));
    EXPECT_EQ(0, pool().GetFreeCount());

    // A scene load's collection takes every free one; taken ones stay.
    RenderTexture* kept = Get(32, 32);
    RenderTexture* freed = Get(32, 32);
    const InstanceID freedID = freed->GetInstanceID();
    pool().ReleaseTempBuffer(freed);
    // Age 0 takes even a texture released since the last collection.
    pool().GarbageCollect(0);
    EXPECT_EQ(nullptr, FindLiveObject(freedID));
    EXPECT_NE(nullptr, FindLiveObject(kept->GetInstanceID()));
}

TEST_F(TempBufferPoolTest, ACollectionKeepsTheYoungerFreeTexturesFindableOldestFirst)
{
    // Six old and six young free textures (more than one four-wide step of
    // the search), two of each age the same size.
    const int32_t sizes[6] = {16, 24, 16, 40, 48, 56};
    RenderTexture* old[6];
    RenderTexture* young[6];
    for (int i = 0; i < 6; ++i)
        old[i] = Get(sizes[i], 8);
    // The old ones are all still taken, so these requests cannot reuse them and make six further
    // textures.
    for (int i = 0; i < 6; ++i)
        young[i] = Get(sizes[i], 8);
    for (RenderTexture* texture : old)
        pool().ReleaseTempBuffer(texture);
    pool().GarbageCollect(15);
    pool().GarbageCollect(15);
    for (RenderTexture* texture : young)
        pool().ReleaseTempBuffer(texture);
    // The old ones were released two collections before the young ones. With a limit of 1 the old
    // ones are too old and the young ones are kept, so the remaining entries have to close up
    // without losing their order.
    pool().GarbageCollect(1);
    ASSERT_EQ(6, pool().GetFreeCount());

    // The young ones come back in release order, the two 16-wide ones first
    // to last; nothing is made.
    for (int i : {0, 2, 1, 3, 4, 5})
        EXPECT_EQ(young[i], Get(sizes[i], 8)) << "size " << sizes[i];
    EXPECT_EQ(0, pool().GetFreeCount());
    EXPECT_EQ(6, pool().GetTakenCount());
}

// If either side is below one, both come from the camera, which is why {256, 0} gives 1024x768 and
// not 256x768. A negative side divides the camera's: -4 gives 768 / 4 = 192. The result is at
// least 1, as 1024 / 2000 would be 0, and INT32_MIN is included because it cannot be negated in 32
// bits.
TEST_F(TempBufferPoolTest, SizesBelowOneTakeTheCurrentCamerasPixelSize)
{
    EXPECT_EQ(nullptr, Get(-2, -2)); // no camera
    s_CameraWidth = 1024;
    s_CameraHeight = 768;
    struct Case { int32_t width, height, expectedWidth, expectedHeight; };
    const Case cases[] = {{-2, -2, 512, 384}, {256, 0, 1024, 768}, {0, -4, 1024, 192}, {-2000, 5, 1, 768}, {INT32_MIN, 5, 1, 768}};
    for (const Case& c : cases)
    {
        RenderTexture* texture = Get(c.width, c.height);
        ASSERT_NE(nullptr, texture) << c.width << " x " << c.height;
        EXPECT_EQ(c.expectedWidth, texture->GetWidth()) << c.width;
        EXPECT_EQ(c.expectedHeight, texture->GetHeight()) << c.height;
    }
}

TEST_F(TempBufferPoolTest, InvalidRequestsGiveNullWithoutMessage)
{
    // A square power-of-two camera, so the cube request of size 0 is not refused merely for its
    // shape or for want of a camera.
    s_CameraWidth = 1024;
    s_CameraHeight = 1024;
    LogCapture capture;
    EXPECT_EQ(nullptr, Get(256, 256, 0, 3));
    EXPECT_EQ(nullptr, Get(256, 256, 0, 16));
    EXPECT_EQ(nullptr, Get(256, 256, 0, 0));
    EXPECT_EQ(nullptr, Get(256, 128, kTempBufferCubeMap));
    // Square but not a power of two: refused for a cube although the capabilities allow such
    // render textures.
    EXPECT_EQ(nullptr, Get(96, 96, kTempBufferCubeMap));
    EXPECT_EQ(nullptr, Get(0, 0, kTempBufferCubeMap)); // a cube is never camera-sized
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_EQ(0, pool().GetTakenCount());

    // The same option with a valid size succeeds, so the refusals above are due to the sizes.
    RenderTexture* cube = Get(256, 256, kTempBufferCubeMap);
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(kTextureDimensionCube, cube->GetDimension());
}

// Null is ignored silently, hence one message after two calls. A repeated release is refused,
// otherwise the texture would be in the free list twice and could go to two callers.
TEST_F(TempBufferPoolTest, ReleasingAForeignTextureLogsAndChangesNothing)
{
    ObjectPtr<RenderTexture> foreign = MakeObject<RenderTexture>();
    RenderTexture* taken = Get(16, 16);
    LogCapture capture;
    pool().ReleaseTempBuffer(foreign.get());
    pool().ReleaseTempBuffer(nullptr);
    EXPECT_EQ(1, capture.CountMessages("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    EXPECT_EQ(0, pool().GetFreeCount());
    // A second release of the same texture is foreign too.
    pool().ReleaseTempBuffer(taken);
    pool().ReleaseTempBuffer(taken);
    EXPECT_EQ(2, capture.CountMessages("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    EXPECT_EQ(1, pool().GetFreeCount());
}

TEST_F(TempBufferPoolTest, AFreeTextureDestroyedElsewhereIsSkippedAndDropped)
{
    RenderTexture* texture = Get(16, 16);
    pool().ReleaseTempBuffer(texture);
    Object::DestroySingleObject(texture);
    RenderTexture* fresh = Get(16, 16);
    ASSERT_NE(nullptr, fresh);
    // The entry of the destroyed texture is passed over by the request but still counted. The
    // collection below removes it together with the fresh one.
    EXPECT_EQ(1, pool().GetFreeCount());
    pool().ReleaseTempBuffer(fresh);
    pool().GarbageCollect(0);
    EXPECT_EQ(0, pool().GetFreeCount());
}

TEST_F(TempBufferPoolTest, ReleaseAllDestroysTakenAndFreeTextures)
{
    // Only IDs are compared after ReleaseAll, since it destroys taken textures as well and leaves
    // their pointers invalid.
    const InstanceID taken = Get(16, 16)->GetInstanceID();
    RenderTexture* released = Get(8, 8);
    const InstanceID free = released->GetInstanceID();
    pool().ReleaseTempBuffer(released);
    pool().ReleaseAll();
    EXPECT_EQ(nullptr, FindLiveObject(taken));
    EXPECT_EQ(nullptr, FindLiveObject(free));
    EXPECT_EQ(0, pool().GetTakenCount());
    EXPECT_EQ(0, pool().GetFreeCount());
}
}

// Grab passes ask by depth bits too: the pool gets its depth format.
TEST_F(TempBufferPoolTest, AGrabPassAsksByDepthBits)
{
    // Asks through the seam that grab passes use, so the conversion from bits to the pool's depth
    // format is tested along with the request.
    const GrabPassSeams& grab = Seam<GrabPassSeams>();
    ASSERT_NE(nullptr, grab.getTempBuffer);
    const struct
    {
        int32_t bits, format;
    } cases[] = {{0, 0}, {16, 1}, {24, 2}};
    for (const auto& c : cases)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(grab.getTempBuffer(8, 8, c.bits, 0, 1, "Grab"));
        ASSERT_NE(nullptr, texture) << c.bits;
        EXPECT_EQ(c.format, texture->GetDepthFormat()) << c.bits;
        grab.releaseTempBuffer(texture);
    }
    // Each release is followed by a request with another depth format, so none is reused and three
    // textures end up free.
    EXPECT_EQ(3, pool().GetFreeCount());
    // Negative bits count as no depth.
    EXPECT_EQ(0, TempBufferDepthFormatFromBits(-8));
}
