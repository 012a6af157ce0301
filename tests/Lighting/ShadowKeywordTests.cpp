// Shadow keywords and values on the recording device: which variant a
// light and pass get, when shadows and soft shadows are on, the cascade
// values and the shadow fade data; the camera's shadow-map cache.

#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Lighting/LightTypes.h"
#include "Runtime/Lighting/ShadowKeywords.h"
#include "Runtime/Lighting/ShadowMapCache.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "tests/Camera/RenderTestSupport.h"
#include "tests/Lighting/LightingTestSupport.h"

namespace
{
// Checks how shadow settings turn into shader state on a recording device, and how a camera's
// shadow map cache holds its records. The fixture starts from a quality level with soft shadows,
// stable fit and distance 50, on a device whose capabilities allow shadows; each test then takes
// away or changes one condition at a time. Keyword tests work on their own ShaderKeywordSet, while
// cascade values are read back from the device. The cache tests follow a frame's order: add
// records, find them by key, then clear, which gives the textures back to the pool.
class ShadowKeywordTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        // Taken before the quality settings exist, so that TearDown destroys them as well.
        m_Before = LiveInstanceIDs();
        quality = static_cast<QualitySettings*>(
            Object::Produce(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault));
        quality->Reset();
        Level().shadows = 2;
        Level().shadowProjection = 1;
        Level().shadowDistance = 50.0f;
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        GraphicsCaps& caps = EnableRenderTextures();
        caps.hasRenderToCubemap = true;
        caps.hasShadowSamplers = true;
        caps.hasNativeShadowMap = true;
    }
    void TearDown() override
    {
        // Comes before the destruction, so that the context is not left pointing at freed
        // settings.
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        DestroyObjectsCreatedSince(m_Before);
        CameraRenderTest::TearDown();
    }
    QualitySetting& Level() { return quality->GetLevelsForWriting()[size_t(quality->GetCurrentIndex())]; }
    // Walks the shadow keywords in ascending order, so the result is already sorted. This needs
    // them to be numbered without a gap between the two named ends; keywords outside that range
    // are left out.
    static std::vector<int32_t> ShadowBits(const ShaderKeywordSet& keywords)
    {
        std::vector<int32_t> bits;
        for (int32_t k = kKeywordShadowsOff; k <= kKeywordShadowsSingleCascade; ++k)
            if (keywords.IsEnabled(k))
                bits.push_back(k);
        return bits;
    }

    QualitySettings* quality = nullptr;
    std::vector<InstanceID> m_Before;
};
}

TEST_F(ShadowKeywordTest, EachLightAndPassGetsItsShadowVariant)
{
    struct Case
    {
        const char* what;
        int32_t lightType, shadowType, projection;
        bool screen, soft, native;
        std::vector<int32_t> bits;
    };
    // Soft needs both a shadow type of 2 and the soft flag. Point lights get the cube keyword and
    // no native one even where the device has native shadow maps. Split spheres belong to
    // directional lights with stable fit, so the spot light goes without them at the same
    // projection setting.
    const Case cases[] = {
        {"point, hard", kLightPoint, 1, 1, false, true, true, {kKeywordShadowsCube}},
        {"point, soft", kLightPoint, 2, 1, false, true, true, {kKeywordShadowsCube, kKeywordShadowsSoft}},
        {"point, soft type but no soft flag", kLightPoint, 2, 1, false, false, true, {kKeywordShadowsCube}},
        {"directional collection, stable", kLightDirectional, 1, 1, false, false, false,
         {kKeywordShadowsDepth, kKeywordShadowsSplitSpheres}},
        {"directional receivers, stable", kLightDirectional, 1, 1, true, true, false,
         {kKeywordShadowsScreen, kKeywordShadowsSplitSpheres}},
        {"directional receivers, native, close fit", kLightDirectional, 1, 0, true, false, true,
         {kKeywordShadowsScreen, kKeywordShadowsNative}},
        {"spot, native", kLightSpot, 1, 1, false, false, true, {kKeywordShadowsDepth, kKeywordShadowsNative}},
    };
    for (const Case& c : cases)
    {
        Level().shadowProjection = c.projection;
        GetGraphicsCaps().hasNativeShadowMap = c.native;
        ShaderKeywordSet keywords;
        // Leaves the "shadows off" keyword enabled. Since the expected lists do not contain it,
        // SetShadowKeywords has to remove it.
        ClearShadowKeywords(keywords);
        // Enabled after the clear, to show that choosing a variant leaves the cascade count's
        // keyword and unrelated ones such as kKeywordPoint alone.
        keywords.Enable(kKeywordShadowsSingleCascade);
        keywords.Enable(kKeywordPoint);
        SetShadowKeywords(keywords, c.lightType, c.shadowType, c.screen, c.soft);
        std::vector<int32_t> expected = c.bits;
        expected.push_back(kKeywordShadowsSingleCascade);  // not the keywords' business
        // Must be in ascending order to match what ShadowBits returns.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, ShadowBits(keywords)) << c.what;
        EXPECT_TRUE(keywords.IsEnabled(kKeywordPoint)) << c.what;
    }
    ShaderKeywordSet keywords;
    keywords.Enable(kKeywordShadowsCube);
    ClearShadowKeywords(keywords);
    // Clearing does not leave the set empty: the cube keyword goes and the "off" variant takes its
    // place.
    EXPECT_EQ(std::vector<int32_t>{kKeywordShadowsOff}, ShadowBits(keywords));
}

TEST_F(ShadowKeywordTest, ShadowsNeedTheirCapabilitiesAndSoftShadowsNeverRunOnES2)
{
    EXPECT_TRUE(ShadowsSupported());
    EXPECT_TRUE(ShadowsEnabled(true));
    EXPECT_TRUE(SoftShadowsEnabled());
    // The argument of ShadowsEnabled decides whether the distance counts: at 0 it fails with true
    // and passes with false. Soft shadows take the distance into account.
    Level().shadowDistance = 0.0f;
    EXPECT_FALSE(ShadowsEnabled(true));
    EXPECT_TRUE(ShadowsEnabled(false));
    EXPECT_FALSE(SoftShadowsEnabled());
    Level().shadowDistance = 50.0f;
    // Level 1 allows hard shadows only, 2 allows soft ones as well, and 0 turns shadows off
    // altogether.
    Level().shadows = 1;
    EXPECT_FALSE(SoftShadowsEnabled());
    Level().shadows = 2;

    class ES2Device : public RecordingGfxDevice
    {
    public:
        // The renderer is set in a derived class because the base class does not offer it to
        // outside code.
        ES2Device() { m_Renderer = kGfxRendererOpenGLES20; }
    };
    ES2Device es2;
    SetGfxDevice(&es2);
    EXPECT_FALSE(SoftShadowsEnabled()) << "whatever the quality level says";
    // Has to happen before es2 goes out of scope, or the global device pointer would dangle. The
    // check before it is an EXPECT, so a failure does not skip this line.
    SetGfxDevice(&device);

    GetGraphicsCaps().hasShadowSamplers = false;
    EXPECT_FALSE(ShadowsSupported());
    EXPECT_FALSE(ShadowsEnabled(false));
    // Restored so that the next check fails for its own reason, the missing support for sizes that
    // are not powers of two.
    GetGraphicsCaps().hasShadowSamplers = true;
    GetGraphicsCaps().npotRenderTextures = kNPOTNone;
    EXPECT_FALSE(ShadowsSupported());
    // Shadows are off at this level even when the distance is left out of the question.
    Level().shadows = 0;
    GetGraphicsCaps().npotRenderTextures = kNPOTRestricted;
    EXPECT_FALSE(ShadowsEnabled(false));
}

TEST_F(ShadowKeywordTest, CascadeValuesAndTheShadowFade)
{
    Matrix4x4f m[4];
    for (int32_t i = 0; i < 4; ++i)
    {
        m[i].SetIdentity();
        // Each cascade matrix scales x by twice as much as the one before, which gives the cascade
        // scales below something to measure.
        m[i].Get(0, 0) = float(1 << i);  // first column lengths 1, 2, 4, 8
    }
    const float splits[5] = {0.3f, 10.33f, 30.24f, 70.21f, 150.0f};
    const Vector4f spheres[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    ShaderKeywordSet keywords;
    SetCascadeShaderParams(m, 4, splits, spheres, keywords);
    EXPECT_FALSE(keywords.IsEnabled(kKeywordShadowsSingleCascade));
    // Five boundaries describe four cascades: near takes entries 0 to 3 and far takes 1 to 4, so
    // each cascade ends where the next begins.
    EXPECT_EQ(Vector4f(0.3f, 10.33f, 30.24f, 70.21f), Builtin(kShaderVecLightSplitsNear));
    EXPECT_EQ(Vector4f(10.33f, 30.24f, 70.21f, 150.0f), Builtin(kShaderVecLightSplitsFar));
    EXPECT_EQ(Vector4f(9, 10, 11, 12), Builtin(BuiltinShaderVectorParam(kShaderVecShadowSplitSpheres0 + 2)));
    // The fourth component of each sphere is passed on unchanged, so the caller has to supply the
    // radius already squared.
    EXPECT_EQ(Vector4f(4, 8, 12, 16), Builtin(kShaderVecShadowSplitSqRadii));
    const Vector4f scales = Builtin(kShaderVecShadowCascadeScales);
    // A scale is the first cascade's column length over that of the cascade: 1 / 1, 1 / 2, 1 / 4
    // and 1 / 8.
    EXPECT_FLOAT_EQ(1.0f, scales.x);
    EXPECT_NEAR(0.5f, scales.y, 1e-6f);
    EXPECT_NEAR(0.125f, scales.w, 1e-6f);
    EXPECT_EQ(8.0f, device.GetBuiltinParamValues().GetMatrixParam(kShaderMatWorldToShadow3).Get(0, 0));
    // Both rounds share one keyword set, so a count of 2 must switch off what the count of 1 has
    // just switched on.
    for (const int32_t count : {1, 2})
    {
        SetCascadeShaderParams(m, count, splits, spheres, keywords);
        EXPECT_EQ(count < 2, keywords.IsEnabled(kKeywordShadowsSingleCascade)) << count;
    }

    camera->SetFar(200.0f);
    const Vector4f fade = ComputeLightShadowData(*camera, 0.8f, 50.0f, 50.0f);
    // x is 1 minus the strength 0.8, and y is the far distance over the shadow distance, 200 / 50.
    // z and w place the fade over the last fifth: 1 / (50 - 40) and -40 / 10.
    EXPECT_NEAR(0.2f, fade.x, 1e-6f);
    EXPECT_FLOAT_EQ(4.0f, fade.y);
    EXPECT_FLOAT_EQ(0.1f, fade.z);
    EXPECT_FLOAT_EQ(-4.0f, fade.w);
    // The fade runs from 40 to 50: depth x z + w.
    EXPECT_NEAR(0.0f, 40.0f * fade.z + fade.w, 1e-5f);
    EXPECT_NEAR(1.0f, 50.0f * fade.z + fade.w, 1e-5f);
    const Vector4f none = ComputeLightShadowData(*camera, 1.0f, 50.0f, 0.0f);
    // With distance 0 the quotient 200 / 0 is infinite, while z = 0 and w = 1 make the fade 1 at
    // any depth, so everything counts as fully faded.
    EXPECT_EQ(Vector4f(0.0f, std::numeric_limits<float>::infinity(), 0.0f, 1.0f), none);
}

TEST_F(ShadowKeywordTest, TheCacheKeepsTheFirstRecordAndGivesItsTexturesBackOnce)
{
    CreateTempBufferPool();
    TempBufferPool& pool = *GetTempBufferPool();
    ShadowMapCache* cache = CreateShadowMapCache();
    // Clearing an empty cache must work, as a first frame has nothing to give back.
    ClearShadowMapCache(*cache);
    EXPECT_EQ(0, cache->GetCount());
    EXPECT_EQ(nullptr, FindCachedShadowMap(*cache, 12));

    RenderTexture* first = pool.GetTempBuffer(64, 64, 0, 0, 0, kTempBufferReadWriteDefault, 1);
    RenderTexture* second = pool.GetTempBuffer(64, 64, 0, 0, 0, kTempBufferReadWriteDefault, 1);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(2, pool.GetTakenCount());
    CachedShadowMap record;
    record.texture = first;
    record.cascadeCount = 2;
    AddCachedShadowMap(*cache, record, 12);
    CachedShadowMap other = record;
    other.texture = second;
    other.cascadeCount = 4;
    // The key 12 is taken, so this record is dropped: the first texture and its count of 2 stay,
    // and the cache does not take over the second texture.
    AddCachedShadowMap(*cache, other, 12);
    ASSERT_NE(nullptr, FindCachedShadowMap(*cache, 12));
    EXPECT_EQ(first, FindCachedShadowMap(*cache, 12)->texture);
    EXPECT_EQ(2, FindCachedShadowMap(*cache, 12)->cascadeCount);
    EXPECT_EQ(nullptr, FindCachedShadowMap(*cache, 13));

    ClearShadowMapCache(*cache);
    EXPECT_EQ(1, pool.GetTakenCount()) << "the cached texture went back, the discarded one is its caller's";
    EXPECT_EQ(nullptr, FindCachedShadowMap(*cache, 12));
    // A second clear must not release the first texture again, so the number taken stays at 1.
    ClearShadowMapCache(*cache);
    EXPECT_EQ(1, pool.GetTakenCount());
    // The cache dropped this texture without owning it, so the test gives it back itself, before
    // the pool is destroyed.
    pool.ReleaseTempBuffer(second);
    DestroyShadowMapCache(cache);
    pool.ReleaseAll();
    DestroyTempBufferPool();
}

// A camera's frames after its first reuse the cache's storage, and a found
// record stays where it is while the frame adds others.
TEST_F(ShadowKeywordTest, TheCachesLaterFramesAllocateNothingAndFoundRecordsStayPut)
{
    ShadowMapCache* cache = CreateShadowMapCache();
    CachedShadowMap record;
    uint64_t afterFirstFrame = 0;
    // Frame 0 lets the storage grow to 20 records; frame 1 repeats the same work and has to manage
    // with what is there.
    for (int32_t frame = 0; frame < 2; ++frame)
    {
        const CachedShadowMap* first = nullptr;
        for (int32_t light = 0; light < 20; ++light)
        {
            // Serves as a mark that ties each record to its key, so a mix-up shows when they are
            // read back.
            record.cascadeCount = light;
            AddCachedShadowMap(*cache, record, 100 + light);
            // The address is taken while the cache holds one record. If storage moved as the other
            // 19 arrive, the comparison below would fail and callers holding such a pointer would
            // be left with a stale one.
            if (light == 0)
                first = FindCachedShadowMap(*cache, 100);
        }
        EXPECT_EQ(20, cache->GetCount());
        EXPECT_EQ(first, FindCachedShadowMap(*cache, 100)) << frame;
        for (int32_t light = 0; light < 20; ++light)
        {
            ASSERT_NE(nullptr, FindCachedShadowMap(*cache, 100 + light));
            EXPECT_EQ(light, FindCachedShadowMap(*cache, 100 + light)->cascadeCount);
        }
        if (frame == 1)
        {
            // The count was noted after frame 0 had been cleared, so it covers the adds and
            // lookups of frame 1. Anything added to this loop that allocates from the memory
            // manager would break the comparison.
            EXPECT_EQ(afterFirstFrame, GetMemoryManager().GetHeapAllocationCount());
        }
        ClearShadowMapCache(*cache);
        EXPECT_EQ(nullptr, FindCachedShadowMap(*cache, 100));
        afterFirstFrame = GetMemoryManager().GetHeapAllocationCount();
    }
    DestroyShadowMapCache(cache);
}
