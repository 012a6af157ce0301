/*
 * Checks which GPU program types can be created for a renderer, feature level and set of
 * compatibility flags, and how the device reaches creation through installed services. A fake
 * factory is registered for each known type and returns a program that remembers the type it was
 * asked for. The current device, the graphics caps and the factory table are global, so the
 * fixture sets them up and puts them back around each test.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Shaders/GpuProgram.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "tests/Support/LogCapture.h"

namespace
{
class FakeProgram : public GpuProgram
{
public:
    // The tag is an arbitrary value that the last test reads back through GetKindTag.
    explicit FakeProgram(int32_t kind) : kind(kind) { m_KindTag = 6; }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
    int32_t kind;
};

// Kept outside the fixture because the factory is a plain function and has no access to its
// members. SetUp clears it.
std::vector<int32_t> s_Created;

GpuProgram* FakeFactory(int32_t programType, const GpuProgramSource&, GpuProgramCreationOutput& output)
{
    s_Created.push_back(programType);
    // The output owns these parameters until Clear hands them over.
    output.CreateParameters();
    return TAVIX_NEW(FakeProgram, kMemGfxDevice)(programType);
}

class GpuProgramCreation : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Created.clear();
        // A copy by value, since the tests write straight into the global caps.
        m_SavedCaps = GetGraphicsCaps();
        for (int32_t type = kGpuProgramTypeFirst; type <= kGpuProgramTypeLast; ++type)
            SetGpuProgramFactory(type, &FakeFactory);
    }
    void TearDown() override
    {
        for (int32_t type = kGpuProgramTypeFirst; type <= kGpuProgramTypeLast; ++type)
            SetGpuProgramFactory(type, nullptr);
        GetGraphicsCaps() = m_SavedCaps;
        SetGfxDevice(nullptr);
    }
    // The types 1-24 the current device creates.
    std::set<int32_t> CreatedTypes()
    {
        std::set<int32_t> created;
        for (int32_t type = kGpuProgramTypeFirst; type <= kGpuProgramTypeLast; ++type)
        {
            GpuProgramCreationOutput output;
            GpuProgram* program = CreateGpuProgram(type, GpuProgramSource{"x", 1}, output);
            if (program != nullptr)
            {
                EXPECT_EQ(static_cast<FakeProgram*>(program)->kind, type);
                EXPECT_NE(output.parameters, nullptr);
                created.insert(type);
            }
            // Also reached with null for the types that were not created.
            DestroyGpuProgram(program);
        }
        return created;
    }

    GraphicsCaps m_SavedCaps;
};

TEST_F(GpuProgramCreation, UnknownTypesPassTheCheckThenLogWhenCreated)
{
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    SetGfxDevice(&device);
    GetGraphicsCaps().gles.featureLevel = 2;
    LogCapture log;
    // 0 and 25 lie just outside the known range of 1 to 24. The support check does not reject
    // them, so it is creation that reports them, once for each.
    for (int32_t type : {0, 25})
    {
        EXPECT_FALSE(IsGpuProgramTypeUnsupported(type)) << type;
        GpuProgramCreationOutput output;
        EXPECT_EQ(CreateGpuProgram(type, GpuProgramSource{}, output), nullptr);
    }
    ASSERT_EQ(log.Messages().size(), 2u);
    EXPECT_EQ(log.Messages()[0], "GpuProgram creation error: shader program type is unrecognised. You might have a "
                            "precompiled shader asset from an old Tavix version.");

    // Type 9 is known but not supported here. Creation returns null without a message, so the log
    // stays at two.
    EXPECT_TRUE(IsGpuProgramTypeUnsupported(9));
    GpuProgramCreationOutput output;
    EXPECT_EQ(CreateGpuProgram(9, GpuProgramSource{}, output), nullptr);
    EXPECT_EQ(log.Messages().size(), 2u);
}

TEST_F(GpuProgramCreation, NullRendererSupportsEveryTypeYetCreatesNone)
{
    RecordingGfxDevice device(kGfxRendererNull);
    SetGfxDevice(&device);
    GetGraphicsCaps().gles.featureLevel = 4;
    // The range reaches past both ends of the known types, so unknown ones count as supported here
    // too.
    for (int32_t type = -1; type <= 26; ++type)
        EXPECT_FALSE(IsGpuProgramTypeUnsupported(type)) << type;
    EXPECT_TRUE(CreatedTypes().empty());
}

TEST_F(GpuProgramCreation, RendererLevelAndCompatibilityPickTheTypes)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        int32_t level;
        bool es20, es30, es31;
        std::set<int32_t> types;
    };
    // On OpenGL ES 3.x, level 2 gives types 4 and 5, level 3 adds 3 and level 4 adds 2. On desktop
    // GL the compatibility flags add ES types to the level's own: level 11 gives 6 to 8, and the
    // ES 2.0 and 3.0 flags bring 5 and 4. Metal has all three flags set and still gets just its
    // own two types.
    const Case cases[] = {
        {kGfxRendererOpenGLES3x, 2, false, false, false, {4, 5}},
        {kGfxRendererOpenGLES20, 1, false, false, false, {5}},
        {kGfxRendererOpenGLES3x, 3, false, false, false, {3, 4, 5}},
        {kGfxRendererOpenGLES3x, 4, false, false, false, {2, 3, 4, 5}},
        {kGfxRendererOpenGLCore, 9, false, false, false, {6, 7}},
        {kGfxRendererOpenGLCore, 13, false, false, false, {6, 7, 8}},
        {kGfxRendererOpenGLCore, 11, true, true, false, {4, 5, 6, 7, 8}},
        {kGfxRendererOpenGLES20, 1, false, false, true, {2, 3, 5}},
        {kGfxRendererMetal, 4, true, true, true, {23, 24}},
    };
    for (const Case& c : cases)
    {
        RecordingGfxDevice device(c.renderer);
        SetGfxDevice(&device);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.gles.featureLevel = c.level;
        caps.hasES20Compatibility = c.es20;
        caps.hasES30Compatibility = c.es30;
        caps.hasES31Compatibility = c.es31;
        EXPECT_EQ(CreatedTypes(), c.types) << c.renderer << " level " << c.level;
        // The support check has to agree with what creation did, for every known type.
        for (int32_t type = kGpuProgramTypeFirst; type <= kGpuProgramTypeLast; ++type)
            EXPECT_EQ(IsGpuProgramTypeUnsupported(type), c.types.count(type) == 0) << c.renderer << " " << type;
    }
}

TEST_F(GpuProgramCreation, TheDeviceCreatesAndDestroysThroughTheShaderLayer)
{
    const GpuProgramServices saved = Seam<GpuProgramServices>();
    // Emptied first, so that the creation below can work only through what the install call fills
    // in.
    Seam<GpuProgramServices>() = GpuProgramServices{};
    InstallGpuProgramServices();

    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    SetGfxDevice(&device);
    GetGraphicsCaps().gles.featureLevel = 2;
    GpuProgramCreationOutput output;
    GpuProgram* program = device.CreateGpuProgram(4, "source", 6, output);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(s_Created, std::vector<int32_t>{4});
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(program->GetKindTag(), 6);
    program->SetNotSupported();
    EXPECT_FALSE(program->IsSupported());
    device.DestroyGpuProgram(program);

    // Clear hands the parameters over; the output no longer deletes them.
    GpuProgramParameters* parameters = output.parameters;
    // A second call returns the existing parameters instead of allocating new ones.
    EXPECT_EQ(&output.CreateParameters(), parameters);
    output.Clear();
    EXPECT_EQ(output.parameters, nullptr);
    // After Clear the test owns the parameters and has to delete them itself.
    TAVIX_DELETE(parameters, kMemShader);

    Seam<GpuProgramServices>() = saved;
}
}
