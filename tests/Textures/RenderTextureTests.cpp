// RenderTexture on the recording device: creation rules and messages,
// refusals once created, activation, release, memory accounting, the
// stored form and the surface map.

#include "TextureTestSupport.h"

#include <cstring>
#include <string>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPassApply.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "Runtime/Textures/RenderSurfaceMap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
// Drives render textures through their life on a recording device: settings first, then Create or
// an activation that creates on demand, then Release. The fixture turns on the capabilities the
// tests need, and single tests narrow them before creation, when they are consulted. Results are
// read from the texture's surfaces, the device's active targets, its frame statistics, its call
// log and the captured messages. The active target, the surface map, the temporary buffer pool and
// the seams are shared state, so tests put back what they change there. The last tests cover the
// blit texture that a screen manager owns.
class RenderTextureTest : public TextureDeviceTest
{
protected:
    RenderTextureTest()
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderTextures = true;
        caps.maxRenderTextureSize = 2048;
        caps.npotRenderTextures = kNPOTFull;
        caps.hasMultiSample = true;
        caps.hasMipMappedRenderTextures = true;
        // Taken by reference, so the loop writes into the capability table itself and not into
        // copies.
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        CreateTempBufferPool();
    }
    // Buffers still taken are released before the pool goes, and both happen before the base
    // fixture is torn down.
    ~RenderTextureTest() override
    {
        GetTempBufferPool()->ReleaseAll();
        DestroyTempBufferPool();
    }

    // Returns the texture set up and awakened but not yet created, so a test can still change its
    // settings; the setters refuse once surfaces exist. The defaults are colour format 0 and depth
    // format 2, four bytes a pixel each.
    static ObjectPtr<RenderTexture> Make(int32_t width, int32_t height, int32_t colorFormat = 0,
                                         int32_t depthFormat = 2)
    {
        ObjectPtr<RenderTexture> texture = MakeObject<RenderTexture>();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetColorFormat(colorFormat);
        texture->SetDepthFormat(depthFormat);
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return texture;
    }

    // Formats as a file gives them (the setters would refuse them): the
    // stored form with both patched, read back. The name is empty, so the
    // depth format is at byte 16 and the colour format at 20.
    static void StoreFormats(RenderTexture& texture, int32_t colorFormat, int32_t depthFormat)
    {
        std::vector<uint8_t> bytes = WriteObject(texture);
        // The stored form starts with the empty name's 4-byte length, followed by width at 4,
        // height at 8 and samples at 12, which puts the depth format at 16. The bytes are copied
        // with memcpy because the buffer is plain bytes, not integers.
        std::memcpy(&bytes[16], &depthFormat, 4);
        std::memcpy(&bytes[20], &colorFormat, 4);
        ReadBytes<BinaryRead>(bytes, texture);
        // Stored values take effect only after this call, as it does for a texture loaded from
        // disk.
        texture.AwakeFromLoad(kDidLoadFromDisk);
    }
};

// Runs a table of requests through Create. A null message means success at the given width;
// otherwise that message must appear exactly once and nothing may remain allocated.
TEST_F(RenderTextureTest, CreationHalvesPowerOfTwoSizesPastTheMaximumAndRefusesWhatItCannotMake)
{
    struct Case
    {
        int32_t width, height, dimension, colorFormat, depthFormat;
        const char* message;  // null: created at createdWidth
        int32_t createdWidth;
    };
    // 4096 is a power of two and is halved to the maximum of 2048, while 3000 is not and is
    // refused. The cube of 48 fails on its size, and the cube of 64 on colour format 1.
    const Case cases[] = {
        {4096, 4096, 2, 0, 2, nullptr, 2048},
        {4096, 16, 2, 0, 2, nullptr, 2048},
        {3000, 3000, 2, 0, 2, "RenderTexture.Create failed: requested size is too large.", 0},
        {48, 48, 4, 0, 2, "RenderTexture.Create failed: cube maps must be power of two and width must match height", 0},
        {64, 64, 4, 1, 2, "RenderTexture.Create failed: cubemap not supported.", 0},
        {64, 64, 3, 0, 2, "RenderTexture.Create failed: volume texture not supported.", 0},
        // Formats from files are refused before any table is indexed.
        {64, 64, 2, 22, 2, "RenderTexture.Create failed: format unsupported.", 0},
        {64, 64, 2, -5, 2, "RenderTexture.Create failed: format unsupported.", 0},
        {64, 64, 2, 0, 3, "RenderTexture.Create failed: format unsupported.", 0},
    };
    // Lets the cube cases past the device's own limit, so that their refusals come from size and
    // format.
    GetGraphicsCaps().hasRenderToCubemap = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " dim " << c.dimension << " formats "
                                        << c.colorFormat << "/" << c.depthFormat);
        ObjectPtr<RenderTexture> texture = Make(c.width, c.height);
        texture->SetDimension(c.dimension);
        StoreFormats(*texture, c.colorFormat, c.depthFormat);
        // Opened after the set-up, so only messages from Create are counted.
        LogCapture log;
        EXPECT_EQ(c.message == nullptr, texture->Create());
        if (c.message != nullptr)
        {
            EXPECT_EQ(1, log.CountMessages(c.message));
            EXPECT_FALSE(texture->IsCreated());
            // Holds in every round because each texture dies at the end of its own, returning any
            // bytes it had counted.
            EXPECT_EQ(0, device.GetFrameStats().GetRenderTextureBytes());
        }
        else
        {
            // The reduced width is written back to the texture, so its settings and its surface
            // agree.
            EXPECT_EQ(c.createdWidth, texture->GetWidth());
            EXPECT_EQ(c.createdWidth, texture->GetColorSurface()->width);
        }
    }
}

TEST_F(RenderTextureTest, SamplesDropToWhatTheFormatTakesAndMultisampledTexturesGetAResolvedSurface)
{
    // Bit n stands for n samples, so the mask is 6: one and two samples are supported for colour
    // format 0. The four asked for below therefore drop to two.
    GetGraphicsCaps().supportedSampleCounts[0] = (1u << 1) | (1u << 2);
    ObjectPtr<RenderTexture> texture = Make(64, 64);
    texture->SetAntiAliasing(4);
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(2, texture->GetColorSurface()->samples);
    EXPECT_EQ(2, texture->GetDepthSurface()->samples);
    ASSERT_NE(nullptr, texture->GetResolvedColorSurface());
    EXPECT_EQ(1, texture->GetResolvedColorSurface()->samples);
    // The texture's own ID names the resolved surface, which shaders sample.
    EXPECT_EQ(texture->GetTextureID(), texture->GetResolvedColorSurface()->textureID);
    // The multisampled surface has no texture ID, as shaders cannot sample it under the texture's
    // name.
    EXPECT_EQ(0, texture->GetColorSurface()->textureID);

    // A device resolving by itself needs no second surface.
    texture->Release();
    // The capability is read at creation, so the texture is released first and then created again.
    GetGraphicsCaps().hasMultiSampleAutoResolve = true;
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(nullptr, texture->GetResolvedColorSurface());
    EXPECT_EQ(texture->GetTextureID(), texture->GetColorSurface()->textureID);
}

TEST_F(RenderTextureTest, SettersRefuseInvalidValuesAndEveryChangeOnceCreated)
{
    ObjectPtr<RenderTexture> texture = Make(64, 64);
    {
        // Each stage has its own capture in its own scope, so the message counts of the two do not
        // mix.
        LogCapture log;
        // Three bad values must give three messages and leave the count at its initial 1.
        for (const int32_t samples : {3, 0, 16})
            texture->SetAntiAliasing(samples);
        EXPECT_EQ(3, log.CountMessages("Invalid antiAliasing value (must be 1, 2, 4 or 8)"));
        EXPECT_EQ(1, texture->GetAntiAliasing());
        texture->SetAntiAliasing(8);
        EXPECT_EQ(8, texture->GetAntiAliasing());
        // A refused format leaves the previous one in place: depth 2 and colour 0, as Make set
        // them.
        texture->SetDepthFormat(3);
        texture->SetColorFormat(22);
        EXPECT_TRUE(log.Contains("Invalid DepthBufferFormat!"));
        EXPECT_TRUE(log.Contains("Invalid RenderTextureFormat!"));
        EXPECT_EQ(2, texture->GetDepthFormat());
        EXPECT_EQ(0, texture->GetColorFormat());
    }
    ASSERT_TRUE(texture->Create());
    {
        LogCapture log;
        // From here on the values themselves are valid; they are refused only because the surfaces
        // exist. Each call logs its own message and changes nothing.
        texture->SetWidth(32);
        texture->SetHeight(32);
        texture->SetColorFormat(2);
        texture->SetMipMap(true);
        EXPECT_EQ(1, log.CountMessages("Setting width of already created render texture is not supported!"));
        EXPECT_EQ(1, log.CountMessages("Setting height of already created render texture is not supported!"));
        EXPECT_EQ(1, log.CountMessages("Setting color format of already created render texture is not supported!"));
        EXPECT_EQ(1, log.CountMessages("Setting mipmap mode of already created render texture is not supported!"));
        EXPECT_EQ(64, texture->GetWidth());
        EXPECT_EQ(0, texture->GetColorFormat());
    }
    texture->Release();
    // Release opens the settings again, and the texel size follows the new width at once.
    texture->SetWidth(32);
    EXPECT_EQ(32, texture->GetWidth());
    EXPECT_FLOAT_EQ(1.0f / 32.0f, texture->GetTexelSizeX());
}

TEST_F(RenderTextureTest, ADepthTextureWithoutDepthBufferGetsSixteenBitsAndTheWarning)
{
    GetGraphicsCaps().hasNativeDepthTexture = true;
    // Colour format 1 is the depth format, and depth format 0 means no depth buffer, a pair that
    // Create has to mend.
    ObjectPtr<RenderTexture> texture = Make(64, 64, 1, 0);
    LogCapture log;
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(1, log.CountMessages("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth "
                                   "buffer. Changing to a 16 bit depth buffer."));
    // The correction is stored in the texture, not merely applied to the surface.
    EXPECT_EQ(1, texture->GetDepthFormat());
    // Depth only: the texture's ID names the depth surface; the colour
    // surface has no storage.
    EXPECT_EQ(texture->GetTextureID(), texture->GetDepthSurface()->textureID);
    // The colour surface object still exists, so callers may read it without a null check; the
    // flag marks it as never used.
    EXPECT_NE(0u, texture->GetColorSurface()->flags & kSurfaceCreateNeverUsed);
    // Depth only rendered natively counts only its depth bytes.
    EXPECT_EQ(64 * 64 * 2, device.GetFrameStats().GetRenderTextureBytes());
}

// Checks the size formula on its own first, then the running total that the device's frame
// statistics keep.
TEST_F(RenderTextureTest, MemoryIsCountedInSixtyFourBitsAndReturnedOnRelease)
{
    // 2048 x 2048 ARGB with 24-bit depth, cube, 8 samples: 1.1 GB, past 32 bits.
    EXPECT_EQ(int64_t(2048) * 2048 * (4 * 6 + 4) * 8, ComputeRenderTextureMemorySize(2048, 2048, 0, 2, 4, 1, false, 8));
    // A volume of 4 slices with mips: a third more colour bytes.
    EXPECT_EQ(8192 + 8192 / 3 + 512, ComputeRenderTextureMemorySize(16, 16, 2, 1, 3, 4, true, 1));
    // An unknown colour format counts as 0 bytes, which leaves the depth's 1024.
    EXPECT_EQ(16 * 16 * 4, ComputeRenderTextureMemorySize(16, 16, 99, 2, 2, 1, false, 1));

    ObjectPtr<RenderTexture> a = Make(64, 32);
    ObjectPtr<RenderTexture> b = Make(16, 16, 2, 0);
    ASSERT_TRUE(a->Create());
    ASSERT_TRUE(b->Create());
    // 2048 pixels at 4 + 4 bytes make 16384, and 256 pixels at 8 bytes of colour without depth
    // make 2048.
    EXPECT_EQ(64 * 32 * 8 + 16 * 16 * 8, device.GetFrameStats().GetRenderTextureBytes());
    a->Release();
    EXPECT_EQ(16 * 16 * 8, device.GetFrameStats().GetRenderTextureBytes());
    // Destroying a texture returns its bytes as well, without a call to Release.
    b.reset();
    EXPECT_EQ(0, device.GetFrameStats().GetRenderTextureBytes());
}

TEST_F(RenderTextureTest, ActivationSetsTheMipViewportAndReleasingTheActiveTextureFallsBackToTheBackBuffer)
{
    ObjectPtr<RenderTexture> texture = Make(256, 256);
    // Must come before the activation below, which creates the surfaces and thereby closes the
    // setter.
    texture->SetMipMap(true);
    ASSERT_TRUE(RenderTexture::SetActive(texture.get(), 3));
    // Level 3 of 256 is 256 >> 3 = 32 on each side.
    EXPECT_EQ(RectInt(0, 0, 32, 32), device.GetViewport());
    EXPECT_EQ(texture.get(), RenderTexture::GetActive(0));
    EXPECT_TRUE(device.GetInvertProjectionMatrix());
    // A level past the end is clamped: 256 is 2^8, so the last level is 8, one pixel wide.
    ASSERT_TRUE(RenderTexture::SetActive(texture.get(), 20));
    EXPECT_EQ(8, device.GetActiveRenderTargets().mipLevel);
    EXPECT_EQ(RectInt(0, 0, 1, 1), device.GetViewport());

    LogCapture log;
    // The device must not keep drawing into destroyed surfaces, so this release also makes the
    // back buffer the target and takes back the projection flip, besides logging the message.
    texture->Release();
    EXPECT_EQ(1, log.CountMessages("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_EQ(nullptr, RenderTexture::GetActive(0));
    EXPECT_EQ(device.GetBackBufferColorSurface(), device.GetActiveRenderColorSurface(0));
    EXPECT_FALSE(device.GetInvertProjectionMatrix());
    EXPECT_FALSE(texture->IsCreated());
}

TEST_F(RenderTextureTest, SwitchingAwayFromAMultisampledTargetResolvesIt)
{
    ObjectPtr<RenderTexture> texture = Make(64, 64);
    texture->SetAntiAliasing(2);
    ASSERT_TRUE(RenderTexture::SetActive(texture.get()));
    // Drops what the first activation logged, so that the next two checks see only the later
    // calls.
    device.ClearLog();
    // Activating the target that is already active is no switch, so nothing is resolved.
    ASSERT_TRUE(RenderTexture::SetActive(texture.get()));
    EXPECT_TRUE(Logged("ResolveColorSurface").empty());
    // Null selects the back buffer. Leaving the multisampled target is what triggers the resolve,
    // and exactly one.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(1u, Logged("ResolveColorSurface").size());
}

TEST_F(RenderTextureTest, ActivationTakesEachTargetsPendingActionsAndResetsThem)
{
    ObjectPtr<RenderTexture> texture = Make(64, 64);
    // The surfaces must exist before actions can be set on them.
    ASSERT_TRUE(texture->Create());
    texture->GetColorSurface()->loadAction = kLoadActionClear;
    texture->GetColorSurface()->storeAction = 1;
    texture->GetDepthSurface()->loadAction = kLoadActionClear;
    // The flag overrides the depth surface's pending clear, while the colour surface keeps its
    // own.
    ASSERT_TRUE(RenderTexture::SetActive(texture.get(), 0, -1, kRTActivateDontCareDepth));
    EXPECT_EQ(kLoadActionClear, device.GetActiveRenderTargets().colorLoadAction);
    EXPECT_EQ(kLoadActionDontCare, device.GetActiveRenderTargets().depthLoadAction);
    // Pending actions serve one activation. Both surfaces are reset, even the depth surface whose
    // action was overridden; otherwise the next activation would repeat the clear.
    for (RenderSurfaceBase* surface : {texture->GetColorSurface(), texture->GetDepthSurface()})
    {
        EXPECT_EQ(0, surface->loadAction);
        EXPECT_EQ(0, surface->storeAction);
    }
}

TEST_F(RenderTextureTest, GrabPixelsClipsToTheTextureAndCountsOneGrab)
{
    ObjectPtr<RenderTexture> texture = Make(32, 16);
    device.ClearLog();
    // The left edge of -4 is moved to 0, the 2 stays, and 100 x 100 is cut to the texture's 32 x
    // 16. The texture was never created explicitly; the grab sees to it.
    texture->GrabPixels(-4, 2, 100, 100);
    ASSERT_EQ(1u, Logged("GrabIntoRenderTexture").size());
    EXPECT_NE(std::string::npos, Logged("GrabIntoRenderTexture")[0].find(", 0, 2, 32, 16)"));
    EXPECT_EQ(1u, device.GetFrameStats().GetDrawStats().renderTextureGrabs);
}

// Fills viewport and render size alike, so the grabbed copy is 32 x 16 without any scaling. It is
// a plain function because the seam holds a function pointer.
bool GrabCamera(GrabPassCamera* camera)
{
    camera->viewportWidth = camera->renderWidth = 32.0f;
    camera->viewportHeight = camera->renderHeight = 16.0f;
    return true;
}

// A grab pass through the texture classes' own seams (only the camera is
// made up): the copy lies bottom row first, so its vertical texel size is
// negative, and it is sampled bilinearly.
TEST_F(RenderTextureTest, AGrabPassBindsItsCopyWithANegativeVerticalTexelSize)
{
    GetGraphicsCaps().usesTopTextureOrigin = false;
    GrabPassSeams& seams = Seam<GrabPassSeams>();
    // Checked before the seam is altered, so a failure here leaves nothing to put back.
    ASSERT_NE(nullptr, seams.grabPixels);
    // The seam outlives the test, so the old function is kept here and restored at the end; later
    // tests would otherwise be given the made-up camera.
    auto* const savedCamera = seams.getCurrentCamera;
    seams.getCurrentCamera = &GrabCamera;
    Tessary::Pass* pass = Tessary::Pass::Create(Tessary::kPassGrab);
    ShaderPassContext context;
    pass->ApplyPass(0, nullptr, context, nullptr, 0);

    const int32_t texelSize = context.properties.FindVectorIndex(InternShaderPropertyName("_GrabTexture_TexelSize"));
    // The index is negative when the property was not set, so it is checked before it is used.
    ASSERT_GE(texelSize, 0);
    const Vector4f value = context.properties.GetVectorValue(texelSize);
    EXPECT_FLOAT_EQ(1.0f / 32.0f, value.x);
    EXPECT_FLOAT_EQ(-1.0f / 16.0f, value.y);
    // The copy stays taken from the pool after the pass, because later passes may sample it;
    // ReleaseGrabTextures below gives it back.
    ASSERT_EQ(1, GetTempBufferPool()->GetTakenCount());
    EXPECT_EQ(1u, Logged("GrabIntoRenderTexture").size());

    ReleaseGrabTextures();
    pass->Release();
    seams.getCurrentCamera = savedCamera;
}

TEST_F(RenderTextureTest, StoredSettingsReadBackAndAreSanitisedWhenAwakened)
{
    ObjectPtr<RenderTexture> texture = Make(64, 32, 2, 1);
    texture->SetAntiAliasing(4);
    ExpectReadsReproduceWrite(*texture);

    // Sizes and samples from a file are clamped when the texture awakens.
    std::vector<uint8_t> bytes = WriteObject(*texture);
    // Overwrites width, height and samples, which lie side by side from byte 4. Once awakened, 0
    // and -7 both become 1, and 99 becomes 8.
    const int32_t stored[3] = {0, -7, 99};
    std::memcpy(&bytes[4], stored, sizeof(stored));
    ObjectPtr<RenderTexture> read = MakeObject<RenderTexture>();
    ReadBytes<BinaryRead>(bytes, *read);
    read->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(1, read->GetWidth());
    EXPECT_EQ(1, read->GetHeight());
    EXPECT_EQ(8, read->GetAntiAliasing());
    EXPECT_EQ(1, read->GetSettings().m_WrapMode);
}

// One texture is active and the other merely created: both are released, and the active target is
// dropped too.
TEST_F(RenderTextureTest, ReleaseAllReleasesEveryAwakenedTexture)
{
    ObjectPtr<RenderTexture> a = Make(16, 16);
    ObjectPtr<RenderTexture> b = Make(16, 16);
    ASSERT_TRUE(RenderTexture::SetActive(a.get()));
    ASSERT_TRUE(b->Create());
    RenderTexture::ReleaseAll();
    EXPECT_FALSE(a->IsCreated());
    EXPECT_FALSE(b->IsCreated());
    EXPECT_EQ(nullptr, RenderTexture::GetActive(0));
}

// --- Surface map ------------------------------------------------------------------------

TEST_F(RenderTextureTest, TheSurfaceMapKeepsOneEntryPerSurfaceAndGrowsAndShrinks)
{
    // The map uses only the addresses of these surfaces as keys; their contents play no part.
    RenderSurfaceBase surfaces[40] = {};
    // Made-up addresses that serve as two distinct values to compare; no object lies behind them,
    // so they must not be dereferenced.
    RenderTexture* const first = reinterpret_cast<RenderTexture*>(uintptr_t(0x100));
    RenderTexture* const later = reinterpret_cast<RenderTexture*>(uintptr_t(0x200));
    const uint32_t startEntries = RenderSurfaceMap::GetEntryCount();
    // The map is shared by the whole process, and the bucket counts below hold only if it starts
    // empty.
    ASSERT_EQ(0u, startEntries);

    RenderSurfaceMap::Register(&surfaces[0], first);
    // A second registration of the same surface replaces the owner instead of adding an entry.
    RenderSurfaceMap::Register(&surfaces[0], later);
    EXPECT_EQ(1u, RenderSurfaceMap::GetEntryCount());
    EXPECT_EQ(later, RenderSurfaceMap::Find(&surfaces[0]));
    EXPECT_EQ(nullptr, RenderSurfaceMap::Find(&surfaces[1]));
    // Removing an unknown surface, or null, changes nothing, as the count of 16 further down
    // confirms.
    RenderSurfaceMap::Unregister(&surfaces[1]);
    RenderSurfaceMap::Unregister(nullptr);

    for (int i = 1; i < 16; ++i)
        RenderSurfaceMap::Register(&surfaces[i], first);
    EXPECT_EQ(16u, RenderSurfaceMap::GetEntryCount());
    EXPECT_EQ(32u, RenderSurfaceMap::GetBucketCount());
    // Sixteen entries fill half of the 32 buckets; the seventeenth doubles the table.
    RenderSurfaceMap::Register(&surfaces[16], first);
    EXPECT_EQ(64u, RenderSurfaceMap::GetBucketCount());
    for (int i = 17; i < 40; ++i)
        RenderSurfaceMap::Register(&surfaces[i], first);
    EXPECT_EQ(128u, RenderSurfaceMap::GetBucketCount());
    // Growing moves the entries to new buckets, so each one is looked up again, including the
    // replaced owner of surface 0.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(i == 0 ? later : first, RenderSurfaceMap::Find(&surfaces[i]));

    // Erased down to 5 live entries: the next insertion shrinks to the
    // largest size of which they are at least a fifth, here 32.
    for (int i = 5; i < 40; ++i)
        RenderSurfaceMap::Unregister(&surfaces[i]);
    // Removal alone leaves the table's size as it was; resizing waits for an insertion.
    EXPECT_EQ(128u, RenderSurfaceMap::GetBucketCount());
    RenderSurfaceMap::Register(&surfaces[5], first);
    EXPECT_EQ(32u, RenderSurfaceMap::GetBucketCount());
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(nullptr, RenderSurfaceMap::Find(&surfaces[i]));
    // Rebuilding the table must not bring back an erased entry.
    EXPECT_EQ(nullptr, RenderSurfaceMap::Find(&surfaces[6]));
    // Leaves the map empty for the tests that follow, as this one requires at its own start.
    for (int i = 0; i < 6; ++i)
        RenderSurfaceMap::Unregister(&surfaces[i]);
}
}

namespace
{
// Supplies just a fixed size of 4 x 4; the making, keeping and destroying of the blit texture are
// the base class's own.
class BlitScreen : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 4; }
    int32_t GetHeight() const override { return 4; }
};

TEST_F(RenderTextureTest, TheScreenManagersBlitTextureIsMadeOnceHiddenAndGoesWithTheManager)
{
    ASSERT_NE(Seam<ScreenManagerSeams>().createLowerResBlitTexture, nullptr) << "filled by the texture classes";
    InstanceID id = kInstanceIDNone;
    {
        // The inner scope ends the manager's life before the check that follows it.
        BlitScreen screen;
        LowerResBlitTexture* texture = screen.GetLowerResBlitTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(screen.GetLowerResBlitTexture(), texture);
        EXPECT_EQ(texture->GetHideFlags(), 61);
        // The ID is kept because the pointer dangles once the manager is gone; looking up an ID is
        // still allowed then.
        id = texture->GetInstanceID();
        EXPECT_NE(FindLiveObject(id), nullptr);
    }
    EXPECT_EQ(FindLiveObject(id), nullptr) << "destroyed with the manager";

    // Destroyed by the object clean-up first: the manager leaves it alone.
    BlitScreen screen;
    // The manager's destructor runs afterwards, at the end of the test, and must cope with a
    // texture that no longer exists.
    Object::DestroySingleObject(screen.GetLowerResBlitTexture());
}

TEST_F(RenderTextureTest, TheLowerResolutionBlitTextureIsATextureWithoutPixelsLeavingTheNativeMapAtCleanUp)
{
    LowerResBlitTexture* texture = LowerResBlitTexture::Create(320, 240);
    // It reports the general texture class, not a class ID of its own.
    EXPECT_EQ(kClassTexture, texture->GetClassID());
    EXPECT_NE(kInstanceIDNone, texture->GetInstanceID());
    EXPECT_EQ(2, texture->GetDimension());
    EXPECT_EQ(320, texture->GetDataWidth());
    EXPECT_EQ(240, texture->GetDataHeight());
    // Read before the destruction, since the object cannot be asked afterwards, and the log entry
    // is matched by this ID.
    const TextureID id = texture->GetTextureID();
    device.ClearLog();
    Object::DestroySingleObject(texture);
    EXPECT_EQ(1u, Logged(FormatString("UnregisterNativeTexture(%d)", id)).size());
}
}
