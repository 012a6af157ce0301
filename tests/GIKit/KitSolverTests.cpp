// The stand-in solver through the update manager without a worker thread
// (every command and update at once on the test's thread), the material
// functions, debug points and the falloff table.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/GIKit/KitTestSupport.h"

namespace
{
using namespace Enlighten;
using namespace kittest;

// A point light under GUID {1, 3} without a falloff table, for a test that counts lights and never
// runs an update with it.
UpdateLightCommandGeneric<PointLight> MakePointCommand()
{
    return UpdateLightCommandGeneric<PointLight>(MakePoint(0, 1, 0, 5, 1, nullptr), GeoGuid{1, 3}, false, true, 0, 1);
}

// Runs the kit against a counting allocator, as the data tests do, and also clears the recording
// state of PixelSystem. Most bodies follow one path: describe a system, make its buffers, add it
// to a manager whose worker is stopped, queue lights or an environment, call Update, then read the
// pixels or the copied lighting.
class KitSolverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Geo::GeoInstallMemoryAllocator(&m_Allocator);
        // The textures, counters and the null-pixel switch are static, so without a reset they
        // would carry over from one test to the next.
        PixelSystem::Reset();
    }
    void TearDown() override
    {
        PixelSystem::Reset();
        EXPECT_EQ(m_Allocator.GetLiveAllocationCount(), 0) << "every kit block given back";
        Geo::GeoUninstallMemoryAllocator();
    }

    // A manager without a worker thread, the bounce and indirect scales set.
    static std::unique_ptr<PixelManager> SynchronousManager(float bounce, float indirect)
    {
        auto manager = std::make_unique<PixelManager>(UpdateManagerProperties());
        // Stopped before the properties are sent, so that they are applied at once and hold by the
        // time the manager is returned.
        manager->StopWorker();
        UpdateManagerWorkerProperties properties;
        properties.m_BounceScale = bounce;
        properties.m_IndirectOutputScale = indirect;
        manager->EnqueueSetWorkerProperties(properties);
        return manager;
    }

    // Fills six faces of 8 x 8 texels, 384 values, with one grey, so that the mean is value
    // itself. A system or probe set picks the environment up when it was given the same GUID.
    static void EnvironmentOf(PixelManager& manager, const GeoGuid& guid, float value)
    {
        std::vector<Geo::v128> cube(8 * 8 * 6, Geo::v128{value, value, value, 1.0f});
        ASSERT_TRUE(manager.EnqueueSetEnvironment(guid, 8, cube.data()));
    }

    // Returns the light arriving at one point of the workspace, taken from the solver's input
    // lighting before it is turned into texels. Call it after an Update, since it copies what the
    // last solve left.
    static Geo::v128 LitPoint(PixelManager& manager, const SystemData& data, int32_t index)
    {
        std::vector<uint8_t> buffer(CalcInputLightingBufferSize(data.workspace), 0);
        CopyInputLightingBufferInfo info;
        info.m_SystemGuid = data.core->m_Header.m_Guid;
        info.m_Buffer = buffer.data();
        info.m_BufferSize = uint32_t(buffer.size());
        manager.EnqueueOrExecute(WorkerFunctionParameterCommand<CopyInputLightingBufferInfo>(
            &MultithreadCpuWorker::CopyInputLightingBuffer, info));
        // The command writes into the local buffer, so it must have run before the buffer is read.
        manager.FlushCommands();
        InputWorkspaceLitDebugPoint point;
        // A buffer still full of zeros is refused here, so success also shows that the copy took
        // place.
        EXPECT_TRUE(GetInputWorkspaceLitDebugPoint(data.workspace, &point, index, buffer.data()));
        return point.m_Lit;
    }

    Geo::AnsiAllocator m_Allocator;
    const uint8_t m_Black[4] = {0, 0, 0, 0};
};

TEST_F(KitSolverTest, AWhiteDirectionalLightOverAnUpwardQuadGivesTheAlbedoInEveryTexel)
{
    SystemData data{GIDataWriter::SyntheticSystem()};
    // An albedo of 128 / 255, about 0.502, in each colour channel.
    const uint8_t half[4] = {128, 128, 128, 255};
    MaterialBuffers buffers(data, half, m_Black);
    // Declared after data and buffers, so it is destroyed before them; its systems are built from
    // both. The other tests keep the same order.
    auto manager = SynchronousManager(1.0f, 1.0f);
    AddSystem(*manager, data, buffers, GeoGuid{0, 8});
    // The light travels straight down onto normals that point straight up, so the cosine is 1 and
    // a white light leaves just the albedo. The output is 8-bit RGBM, hence a tolerance of one
    // step at the texel's own multiplier.
    EXPECT_TRUE(manager->EnqueueOrExecute(
        UpdateLightCommandGeneric<DirectionalLight>(MakeDirectional(0, -1, 0, 1, 1, 1), GeoGuid{1, 1}, true, true, 0, 1)));
    manager->Update();

    ASSERT_NE(PixelSystem::s_Textures[0], nullptr);
    const PixelUpdater& irradiance = PixelSystem::s_Textures[0]->m_Updater;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(DecodeRGBM(irradiance.Texel(x, y), c), 128.0f / 255.0f, RGBMStep(irradiance.Texel(x, y)))
                    << x << "," << y;
    // The pitch's padding is never written.
    EXPECT_EQ(irradiance.m_Pixels[16], 0xCD);
    // Output 1: the light straight above, all of it from one direction.
    const uint8_t* dominant = PixelSystem::s_Textures[1]->m_Updater.Texel(2, 2);
    // The direction points towards the light, +Y, with -1 to 1 mapped onto 0 to 255: 0 becomes 128
    // and 1 becomes 255. The fourth byte is full because no light comes from elsewhere.
    EXPECT_EQ(dominant[0], 128);
    EXPECT_EQ(dominant[1], 255);
    EXPECT_EQ(dominant[2], 128);
    EXPECT_EQ(dominant[3], 255);
    EXPECT_EQ(PixelSystem::s_WrittenCount[0], 1);
    EXPECT_EQ(PixelSystem::s_HookCalls, 1);
}

TEST_F(KitSolverTest, APointLightAtHalfItsRangeGivesTheAttenuationOfAQuarter)
{
    GIDataWriter::SyntheticSystem one;
    // A single point lies at the centre of the quad, directly below the light, so the cosine is 1
    // and distance alone dims it.
    one.pointsPerSide = 1;
    SystemData data{one};
    const uint8_t white[4] = {255, 255, 255, 255};
    MaterialBuffers buffers(data, white, m_Black);
    auto manager = SynchronousManager(1.0f, 1.0f);
    AddSystem(*manager, data, buffers, GeoGuid{0, 8});
    LightFalloffTable* table = CreateLightFalloffTable();
    // The light is 5 above the point with a range of 10. Half the range squared is 0.25, the value
    // the attenuation is computed from.
    manager->EnqueueOrExecute(
        UpdateLightCommandGeneric<PointLight>(MakePoint(0, 5, 0, 10, 3, table), GeoGuid{1, 2}, false, true, 0, 1));
    manager->Update();
    const Geo::v128 lit = LitPoint(*manager, data, 0);
    // ComputeLightAttenuation(0.25) = 1 / (1 + 25 x 0.25).
    EXPECT_NEAR(lit.x, 3.0f / 7.25f, 0.01f * 3.0f / 7.25f);
    EXPECT_FLOAT_EQ(lit.x, lit.z);
    // The light carries a pointer to the table, so this waits until the last solve and copy are
    // done. Without it the live count in TearDown would not return to 0.
    ReleaseLightFalloffTable(table);
}

TEST_F(KitSolverTest, AConstantEnvironmentAddsItsMeanTimesTheIndirectScale)
{
    SystemData data{GIDataWriter::SyntheticSystem()};
    // Black albedo and black emission leave the environment as the one source of output: 0.2 x 2 =
    // 0.4.
    MaterialBuffers buffers(data, m_Black, m_Black);
    auto manager = SynchronousManager(1.0f, 2.0f);
    AddSystem(*manager, data, buffers, GeoGuid{0, 8});
    EnvironmentOf(*manager, GeoGuid{0, 8}, 0.2f);
    manager->Update();
    const uint8_t* texel = PixelSystem::s_Textures[0]->m_Updater.Texel(1, 3);
    EXPECT_NEAR(DecodeRGBM(texel, 0), 0.4f, RGBMStep(texel));

    // Without data the environment turns black.
    manager->EnqueueEnvironmentChanged(GeoGuid{0, 8});
    manager->Update();
    // texel was fetched before the second Update, so the check relies on the new output going to
    // the same pixel storage. An RGBM multiplier of 0 decodes to black whatever the colour bytes
    // are.
    EXPECT_EQ(texel[3], 0);
}

TEST_F(KitSolverTest, EmissionIsAddedAndOutputsWithNullPixelsAreSkipped)
{
    SystemData data{GIDataWriter::SyntheticSystem()};
    // RGBM of range 97: 97 x (1 / 255) x (13 / 255) = 0.0194.
    const uint8_t faint[4] = {13, 0, 0, 1};
    MaterialBuffers buffers(data, m_Black, faint);
    PixelSystem::s_NullPixels = true;
    auto manager = SynchronousManager(1.0f, 1.0f);
    AddSystem(*manager, data, buffers, GeoGuid{0, 8});
    manager->Update();
    EXPECT_EQ(PixelSystem::s_WrittenCount[0], 0) << "nothing written through null pixels";
    // The hook is still called once, though no output could be written.
    EXPECT_EQ(PixelSystem::s_HookCalls, 1);
    EXPECT_EQ(PixelSystem::s_Textures[0]->m_Updater.m_Pixels[0], 0xCD);

    PixelSystem::s_NullPixels = false;
    // The first system stays in the manager, so this one needs a GUID of its own. The lambda is
    // called on the spot to set that field inside the initialiser.
    SystemData second{[] {
        GIDataWriter::SyntheticSystem s;
        s.guid = GeoGuid{9, 9};
        return s;
    }()};
    MaterialBuffers secondBuffers(second, m_Black, faint);
    AddSystem(*manager, second, secondBuffers, GeoGuid{0, 8});
    manager->Update();
    const uint8_t* texel = PixelSystem::s_Textures[0]->m_Updater.Texel(0, 0);
    // Two roundings add up: one RGBM step in the output, and one step of the emissive values,
    // whose range of 97 is divided into 65535 parts, about 0.0015.
    EXPECT_NEAR(DecodeRGBM(texel, 0), 97.0f * 13.0f / (255.0f * 255.0f), RGBMStep(texel) + 97.0f / 65535.0f);
    EXPECT_EQ(texel[1], 0);
}

TEST_F(KitSolverTest, ProbesTakeTheEnvironmentInL0AndALightAlongItsDirection)
{
    GIDataWriter::SyntheticProbeSet description;
    const auto rpc = GIDataWriter::WriteProbeSetCore(description);
    RadProbeSetCore* core = GIDataWriter::ReadBackProbeSetCore(rpc.data(), rpc.size());
    ASSERT_NE(core, nullptr);
    const Geo::v128 positions[3] = {{0, 1, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}};
    // Three probes of 3 channels with 4 coefficients each. The -1 filler equals none of the
    // expected values, so a coefficient left unwritten fails the checks below.
    std::vector<float> output(3 * 12, -1.0f);
    auto manager = SynchronousManager(1.0f, 1.0f);
    EXPECT_EQ(manager->AllocateProbeSet(core, nullptr, positions, 2, 4, output.data(), description.guid), nullptr)
        << "two positions for three probes";
    EXPECT_EQ(manager->AllocateProbeSet(core, nullptr, positions, 3, 3, output.data(), description.guid), nullptr)
        << "only four coefficients per channel";
    BaseProbeSet* probes = manager->AllocateProbeSet(core, nullptr, positions, 3, 4, output.data(), description.guid);
    ASSERT_NE(probes, nullptr);
    ASSERT_TRUE(manager->EnqueueAddProbeSet(probes));
    // The environment is attached by a command that names the probe set by GUID, after the set has
    // been added.
    manager->EnqueueOrExecute(SetParameterCommand<BaseProbeSet, GeoGuid>(description.guid, GeoGuid{0, 8},
                                                                         &BaseProbeSet::SetEnvironmentGuid));
    EnvironmentOf(*manager, GeoGuid{0, 8}, 0.2f);
    manager->EnqueueOrExecute(
        UpdateLightCommandGeneric<DirectionalLight>(MakeDirectional(0, -1, 0, 1, 1, 1), GeoGuid{1, 1}, true, true, 0, 1));
    manager->Update();
    // The light contributes about 0.2353 to the constant term, which with the environment's 0.2
    // gives 0.4353. The linear term comes to about 0.4706 and has no environment part, as a
    // uniform environment has no direction.
    const float l0 = 0.2f + 2.956793f * 0.2820948f * 0.28209478f;
    const float l1 = 2.956793f * 0.4886025f * 0.32573497f;
    for (int probe = 0; probe < 3; ++probe)
    {
        for (int channel = 0; channel < 3; ++channel)
        {
            // Coefficients lie together by channel and channels by probe: channel 1 of probe 2
            // starts at 2 x 12 + 4 = 28.
            const float* sh = output.data() + probe * 12 + channel * 4;
            EXPECT_NEAR(sh[0], l0, 1e-5f);
            EXPECT_NEAR(sh[1], l1, 1e-5f) << "towards +Y";
            // The light runs along Y alone, so the other two axes receive nothing.
            EXPECT_FLOAT_EQ(sh[2], 0.0f);
            EXPECT_FLOAT_EQ(sh[3], 0.0f);
        }
    }
    // The probe set was made from core, so the manager goes first and the core is freed after it.
    manager.reset();
    GIDataWriter::FreeReadBack(core);
}

TEST_F(KitSolverTest, ASpotLightsItsInnerConeFullyAndNothingOutsideItsCone)
{
    GIDataWriter::SyntheticSystem wide;
    // Points lie at -8 + (i + 0.5) x 2, so columns 3, 4 and 7 are at x = -1, 1 and 7.
    wide.pointsPerSide = 8;
    wide.size = 16.0f; // points every 2 units
    SystemData data{wide};
    const uint8_t white[4] = {255, 255, 255, 255};
    MaterialBuffers buffers(data, white, m_Black);
    auto manager = SynchronousManager(1.0f, 1.0f);
    AddSystem(*manager, data, buffers, GeoGuid{0, 8});
    Spotlight spot;
    spot.m_Position = Geo::v128{-1, 4, -1, 1}; // above point (3, 3) at (-1, 0, -1)
    spot.m_Direction = Geo::v128{0, -1, 0, 0};
    spot.m_Colour = Geo::v128{1, 1, 1, 1};
    spot.m_Radius = 100.0f;
    spot.m_ConeAngle = float(M_PI) / 2.0f; // 45 degrees each side
    spot.m_InnerAngle = float(M_PI) / 4.0f;
    LightFalloffTable flat;
    // A falloff of 1 at each distance takes dimming by range out of the result, leaving the cone
    // and the angle to the surface.
    for (float& v : flat.m_Values)
        v = 1.0f;
    spot.m_FalloffTable = &flat;
    manager->EnqueueOrExecute(UpdateLightCommandGeneric<Spotlight>(spot, GeoGuid{2, 2}, false, true, 0, 1));
    manager->Update();
    // Straight below: full; 2 units aside at height 4 (26.6 degrees, past the
    // inner 22.5 but inside the cone): partly; far aside: none.
    EXPECT_NEAR(LitPoint(*manager, data, 3 * 8 + 3).x, 1.0f, 1e-5f);
    // Column 4 lies 2 units to the side of the axis. The surface cosine at that angle is 4 /
    // sqrt(20) = 0.894, already below the upper bound of 0.9.
    const float aside = LitPoint(*manager, data, 3 * 8 + 4).x;
    EXPECT_GT(aside, 0.0f);
    EXPECT_LT(aside, 0.9f);
    // Column 7 is 8 units aside at height 4, about 63 degrees off the axis and past the 45 of the
    // cone, so the value is exactly 0.
    EXPECT_EQ(LitPoint(*manager, data, 3 * 8 + 7).x, 0.0f);
}

TEST_F(KitSolverTest, WithoutAWorkerThreadCommandsTakeEffectBeforeTheEnqueueReturns)
{
    // Made directly, because SynchronousManager would return it with the worker already stopped.
    auto manager = std::make_unique<PixelManager>(UpdateManagerProperties());
    EXPECT_TRUE(manager->QueuesCommands());
    EXPECT_TRUE(manager->EnqueueOrExecute(
        UpdateLightCommandGeneric<DirectionalLight>(MakeDirectional(0, -1, 0, 1, 1, 1), GeoGuid{1, 1}, true, true, 0, 1)));
    // While commands are queued the light count is reliable only after a flush; once the worker is
    // stopped, the counts below are read without one.
    manager->FlushCommands();
    EXPECT_EQ(manager->GetWorker()->GetLightCount(), 1u);

    manager->StopWorker();
    EXPECT_FALSE(manager->QueuesCommands());
    // EnqueueCommand needs a queue and reports false without one, whereas EnqueueOrExecute falls
    // back to running the command on this thread.
    EXPECT_FALSE(manager->EnqueueCommand(MakePointCommand()));
    EXPECT_TRUE(manager->EnqueueOrExecute(MakePointCommand()));
    // The light added through the queue is still there, and {1, 3} joins it.
    EXPECT_EQ(manager->GetWorker()->GetLightCount(), 2u);
    EXPECT_TRUE(manager->EnqueueRemoveLight(GeoGuid{1, 1}));
    EXPECT_EQ(manager->GetWorker()->GetLightCount(), 1u);
    EXPECT_FALSE(manager->IsWorkerSaturated());
}

TEST_F(KitSolverTest, SystemsWhoseDataDoNotFitTogetherAreNotMade)
{
    SystemData small{[] {
        GIDataWriter::SyntheticSystem s;
        s.pointsPerSide = 2;
        return s;
    }()};
    SystemData large{GIDataWriter::SyntheticSystem()};
    auto manager = SynchronousManager(1.0f, 1.0f);
    // The 4 x 4 core refers to points up to 15, while the 2 x 2 workspace has points 0 to 3.
    EXPECT_EQ(manager->AllocateSystem(large.core, small.workspace, nullptr, 1), nullptr)
        << "texels naming points the workspace does not have";
    EXPECT_EQ(manager->AllocateSystem(small.core, small.workspace, large.visibility, 1), nullptr)
        << "visibility of another point count";
    EXPECT_EQ(manager->AllocateSystem(nullptr, small.workspace, nullptr, 1), nullptr);
    // Core, workspace and visibility now come from one description and agree on 4 points.
    CpuSystem* system = manager->AllocateSystem(small.core, small.workspace, small.visibility, 1);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->GetSystemGuid() == small.synthetic.guid);
    EXPECT_EQ(system->GetOutputWidth(), 2);
    // The system was never added to the manager, so the test has to give it back itself.
    system->Release();
}

TEST_F(KitSolverTest, DynamicEmissiveMaterialsAreFoundByTheirGuidsAndRebuildTheBuffer)
{
    GIDataWriter::SyntheticSystem two;
    // Two materials share the 16 points: the first takes rows 0 and 1, the second rows 2 and 3.
    two.materialInstances = {GeoGuid{7, 1}, GeoGuid{7, 2}};
    SystemData data{two};
    const uint8_t emission[4] = {255, 0, 0, 255}; // 97 in red
    MaterialBuffers buffers(data, m_Black, emission);
    std::vector<uint8_t> lookup(CalcMaterialGuidsLookupWorkspaceSize(data.materials));
    // All ones matches whatever is stored, so the two other GUIDs do not narrow the search and the
    // instance GUID decides.
    const GeoGuid any = GeoGuid::AllOnes();

    // {7, 3} is not among the listed instances, so nothing is found and nothing becomes dynamic.
    EXPECT_FALSE(InitialiseMaterialEmissiveAsDynamic(buffers.workspace, data.materials, GeoGuid{7, 3}, any, any, lookup.data()));
    EXPECT_FALSE(SetMaterialEmissiveColour(buffers.workspace, data.materials, GeoGuid{7, 2}, any, any,
                                           Geo::v128{1, 1, 1, 1}, lookup.data()))
        << "not dynamic yet";
    // A colour is accepted once the material has been marked as dynamic, so this call has to come
    // before SetMaterialEmissiveColour.
    ASSERT_TRUE(InitialiseMaterialEmissiveAsDynamic(buffers.workspace, data.materials, GeoGuid{7, 2}, any, any, lookup.data()));
    ASSERT_TRUE(SetMaterialEmissiveColour(buffers.workspace, data.materials, GeoGuid{7, 2}, any, any,
                                          Geo::v128{0.5f, 0.25f, 2.0f, 1.0f}, lookup.data()));
    bool dynamic = false;
    Geo::v128 colour;
    // Here the material is named by its place in the list: 1 is {7, 2}, 0 is {7, 1}, and 2 is past
    // the end.
    ASSERT_TRUE(GetDynamicMaterialState(buffers.workspace, 1, &dynamic, &colour));
    EXPECT_TRUE(dynamic);
    EXPECT_FLOAT_EQ(colour.z, 2.0f);
    ASSERT_TRUE(GetDynamicMaterialState(buffers.workspace, 0, &dynamic, &colour));
    EXPECT_FALSE(dynamic);
    EXPECT_FALSE(GetDynamicMaterialState(buffers.workspace, 2, &dynamic, &colour));

    // The colour was set in the workspace; this rebuild carries it into the emissive buffer that
    // is read next.
    ASSERT_TRUE(UpdateEmissiveBuffer(buffers.workspace, data.materials, buffers.emissive));
    std::vector<Geo::v128> values(16);
    ASSERT_TRUE(ReadEmissiveValues(buffers.emissive, 16, values.data()));
    EXPECT_NEAR(values[0].x, 97.0f, 97.0f / 65535.0f) << "rows 0-1 keep the texture's emission";
    EXPECT_NEAR(values[15].x, 0.5f, 97.0f / 65535.0f) << "rows 2-3 take the dynamic colour";
    EXPECT_NEAR(values[15].z, 2.0f, 97.0f / 65535.0f);
    EXPECT_FALSE(ReadEmissiveValues(buffers.emissive, 15, values.data())) << "another point count";
    EXPECT_TRUE(UpdateAlbedoBuffer(buffers.workspace, data.materials, buffers.albedo));
}

TEST_F(KitSolverTest, DebugPointsListTheWorkspaceAndItsCopiedLighting)
{
    SystemData data{GIDataWriter::SyntheticSystem()};
    EXPECT_EQ(GetNumberOfPointsInInputWorkspace(data.workspace), 16);
    // Null gives -1, which cannot be mistaken for a workspace with 0 points.
    EXPECT_EQ(GetNumberOfPointsInInputWorkspace(nullptr), -1);
    InputWorkspaceDebugPoint point;
    ASSERT_TRUE(GetInputWorkspaceDebugPoint(data.workspace, &point, 15));
    // Index 15 is the last row and column: -0.5 + 3.5 / 4 = 0.375. Index 16 is one past the end
    // and is refused.
    EXPECT_FLOAT_EQ(point.m_Position.x, 0.375f);
    EXPECT_FALSE(GetInputWorkspaceDebugPoint(data.workspace, &point, 16));
    // The right size but all zeros, so it is the contents and not the length that gets it refused.
    std::vector<uint8_t> empty(CalcInputLightingBufferSize(data.workspace), 0);
    InputWorkspaceLitDebugPoint lit;
    EXPECT_FALSE(GetInputWorkspaceLitDebugPoint(data.workspace, &lit, 0, empty.data())) << "nothing copied yet";
}

TEST_F(KitSolverTest, TheFalloffTableIsSampledAlongItsDistances)
{
    LightFalloffTable table;
    SetDefaultFalloffTable(table);
    EXPECT_EQ(table.m_Values[15], 0.0f);
    EXPECT_EQ(table.m_Values[0], 0.0f);
    // Entry 8 stands for a squared distance ratio of 0.0625: 1 / (1 + 1.5625), about 0.39.
    EXPECT_NEAR(table.m_Values[8], 1.0f / (1.0f + 25.0f * 0.0625f), 1e-6f);
    // The same 1 / 7.25 as in the point light test, here from the sampler alone and within 1
    // percent.
    EXPECT_NEAR(SampleFalloffTable(table.m_Values, 0.25f), 1.0f / 7.25f, 0.01f / 7.25f);
    EXPECT_EQ(SampleFalloffTable(table.m_Values, 1.0f), 0.0f);
    // Far past the range the sample stays 0, so an input of 40 must not index beyond the table.
    EXPECT_EQ(SampleFalloffTable(table.m_Values, 40.0f), 0.0f);
    EXPECT_EQ(SampleFalloffTable(table.m_Values, 0.0f), table.m_Values[15]);
}
} // namespace
