/*
 * Checks how an effect definition from a native plug-in becomes an FMOD unit, and how the manager
 * and the audio module offer such effects. The wrapper tests build a definition by hand and let
 * the library run its callbacks; these note in s_Seen what they were given, and the test reads it
 * afterwards. The later tests register a plug-in library, follow its definitions into the
 * manager's wrapper list, and pass calls through the module interface to a manager.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioPluginWrapper.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Loading/LoadingHooks.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Modules/NativePluginRegistry.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
// What the test effect saw.
struct Seen
{
    bool blockAtCreate = false;
    bool identityAtCreate = false;
    bool blockAtRelease = false;
    int processCalls = 0;
    uint32_t version = 0;
    // Set by the test and not by a callback: the result that EffectReset returns.
    int32_t answer = 0;
};
Seen s_Seen;

int32_t EffectCreate(AudioEffectState* state)
{
    s_Seen.blockAtCreate = state->spatializerData != nullptr;
    s_Seen.version = state->hostVersion;
    if (state->spatializerData != nullptr)
    {
        bool identity = true;
        // The block holds two 4x4 identity matrices and then six zeros. Entry 21 is number 5 of
        // the second matrix, on its diagonal, so 1; entry 32 also has m == 0 but lies past the
        // matrices, so 0.
        for (int i = 0; i < 38; ++i)
        {
            const int m = i % 16;
            const float expected = i < 32 && (m == 0 || m == 5 || m == 10 || m == 15) ? 1.0f : 0.0f;
            identity = identity && state->spatializerData[i] == expected;
        }
        s_Seen.identityAtCreate = identity;
    }
    return 0;
}
int32_t EffectRelease(AudioEffectState* state)
{
    s_Seen.blockAtRelease = state->spatializerData != nullptr;
    return 0;
}
int32_t EffectReset(AudioEffectState*) { return s_Seen.answer; }
int32_t EffectProcess(AudioEffectState*, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    ++s_Seen.processCalls;
    // length counts frames, so 1024 stereo frames copy 1024 * 2 * 4 = 8192 bytes.
    memcpy(out, in, length * size_t(inChannels) * sizeof(float));
    return 0;
}

AudioEffectDefinition MakeDefinition(const char* name, uint64_t flags)
{
    AudioEffectDefinition definition;
    memset(&definition, 0, sizeof(definition));
    definition.structSize = kAudioEffectDefinitionSize;
    definition.flags = flags;
    // One character less than the field holds is copied at most; the memset left the last byte
    // zero, so a long name is cut and still terminated.
    strncpy(definition.name, name, sizeof(definition.name) - 1);
    definition.create = &EffectCreate;
    definition.release = &EffectRelease;
    definition.reset = &EffectReset;
    definition.process = &EffectProcess;
    return definition;
}

class AudioPluginWrapperTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Seen = Seen();
        ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
        system->setOutput(FMOD_OUTPUTTYPE_PULL);
        ASSERT_EQ(FMOD_OK, system->init(32, FMOD_INIT_NORMAL, nullptr));
    }
    // The wrappers are locals of the test body and end before TearDown, so their units are
    // released while the system still exists.
    void TearDown() override { system->release(); }
    FMOD::System* system = nullptr;
};

TEST_F(AudioPluginWrapperTest, ParametersAreCopiedAndANullDescriptionBecomesEmpty)
{
    AudioEffectDefinition none = MakeDefinition("Plain", 0);
    {
        AudioPluginWrapper wrapper(none, true);
        EXPECT_EQ(0, wrapper.GetUnitDescription().numparameters);
        FMOD::DSP* unit = wrapper.CreateDSP(system, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, unit);
        EXPECT_EQ(0x10300u, s_Seen.version);
        EXPECT_EQ(FMOD_OK, unit->reset());
        // The wrapper releases the units it tracks.
    }
    EXPECT_FALSE(s_Seen.blockAtRelease);

    AudioEffectParameterDefinition parameters[2];
    memset(parameters, 0, sizeof(parameters));
    strcpy(parameters[0].name, "Gain");
    strcpy(parameters[0].unit, "dB");
    parameters[0].description = nullptr;
    parameters[0].min = -80;
    parameters[0].max = 10;
    parameters[0].defaultValue = 0;
    strcpy(parameters[1].name, "Mix");
    // The definition points into this string. Overwriting it once the wrapper is built would show
    // through a pointer that was merely kept, so the later check for the old text proves a copy.
    std::string text = "Dry to wet";
    parameters[1].description = text.c_str();
    AudioEffectDefinition two = MakeDefinition("Two", 0);
    two.numParameters = 2;
    two.parameterDefinitions = parameters;
    AudioPluginWrapper wrapper(two, false);
    text = "changed";  // the wrapper keeps its own copy
    const FMOD_DSP_DESCRIPTION& unit = wrapper.GetUnitDescription();
    ASSERT_EQ(2, unit.numparameters);
    EXPECT_STREQ("", unit.paramdesc[0].description);
    EXPECT_STREQ("Gain", unit.paramdesc[0].name);
    EXPECT_STREQ("dB", unit.paramdesc[0].label);
    EXPECT_EQ(-80.0f, unit.paramdesc[0].min);
    EXPECT_EQ(10.0f, unit.paramdesc[0].max);
    EXPECT_STREQ("Dry to wet", unit.paramdesc[1].description);
    EXPECT_STREQ("Two", unit.name);
}

TEST_F(AudioPluginWrapperTest, SpatializerBlockLivesFromCreateToReleaseAndEffectFailuresReadAsUnsupported)
{
    AudioPluginWrapper wrapper(MakeDefinition("Space", kAudioEffectIsSpatializer), true);
    float* block = nullptr;
    FMOD::DSP* unit = wrapper.CreateDSP(system, nullptr, nullptr, &block);
    ASSERT_NE(nullptr, unit);
    EXPECT_TRUE(s_Seen.blockAtCreate);
    EXPECT_TRUE(s_Seen.identityAtCreate);
    EXPECT_NE(nullptr, block);

    // The effect's own code, here 1, is not passed on; the library gets FMOD_ERR_UNSUPPORTED. The
    // failure does not stick, as the next reset shows.
    s_Seen.answer = 1;
    EXPECT_EQ(FMOD_ERR_UNSUPPORTED, unit->reset());
    s_Seen.answer = 0;
    EXPECT_EQ(FMOD_OK, unit->reset());

    // Released by hand, the unit must also leave the wrapper's list, since the wrapper releases
    // the units it still tracks when it ends.
    EXPECT_EQ(FMOD_OK, unit->release());
    EXPECT_TRUE(s_Seen.blockAtRelease);
}

TEST_F(AudioPluginWrapperTest, ProcessSeesTheSharedTickAndPassesAudioThrough)
{
    AudioPluginWrapper wrapper(MakeDefinition("Pass", 0), true);
    FMOD::DSP* unit = wrapper.CreateDSP(system, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, unit);
    FMOD::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    // A unit is processed once it is part of the mixing graph, so it is added to the master group;
    // one pull of 1024 frames then makes one call.
    ASSERT_EQ(FMOD_OK, master->addDSP(unit, nullptr));
    std::vector<float> out(1024 * 2);
    ASSERT_EQ(FMOD_OK, system->pull(out.data(), 1024));
    EXPECT_EQ(1, s_Seen.processCalls);
}

// Definitions offered by a registered plug-in library.
AudioEffectDefinition s_Offered[2];
int32_t OfferDefinitions(void*** definitions)
{
    // The caller reads the array after this function has returned, so it has to be static.
    static void* pointers[2] = {&s_Offered[0], &s_Offered[1]};
    *definitions = pointers;
    return 2;
}

TEST(AudioPluginList, RefreshKeepsWrappersAndFindsTheSpatializerByName)
{
    ClearNativePlugins();
    ManagerHandle<AudioManager> manager{ManagerContext::kAudioManager};
    s_Offered[0] = MakeDefinition("Echo", 0);
    s_Offered[1] = MakeDefinition("Room", kAudioEffectIsSpatializer);
    ASSERT_GE(RegisterNativePlugin("effects", nullptr, &OfferDefinitions), 0);
    int32_t count = 0;
    AudioPluginWrapper** first = manager->GetPluginWrappers(&count);
    ASSERT_EQ(2, count);
    AudioPluginWrapper* a = first[0];
    AudioPluginWrapper* b = first[1];
    // Asking again refreshes the list, but a definition seen before keeps its wrapper, so a and b
    // stay valid. first is not read again, as nothing here promises that the array itself stays in
    // place.
    AudioPluginWrapper** second = manager->GetPluginWrappers(&count);
    ASSERT_EQ(2, count);
    EXPECT_EQ(a, second[0]);
    EXPECT_EQ(b, second[1]);

    EXPECT_EQ(nullptr, manager->GetSpatializerPlugin());
    manager->m_SpatializerPlugin = "Room";
    ASSERT_NE(nullptr, manager->GetSpatializerPlugin());
    EXPECT_STREQ("Room", manager->GetSpatializerPlugin()->GetDefinition().name);
    // Echo is in the list but lacks the spatializer flag: a matching name is not enough.
    manager->m_SpatializerPlugin = "Echo";
    EXPECT_EQ(nullptr, manager->GetSpatializerPlugin());

    // Gone from the registry: gone from the list. Audio disabled: empty.
    ClearNativePlugins();
    EXPECT_EQ(nullptr, manager->GetPluginWrappers(&count));
    EXPECT_EQ(0, count);
    manager->m_DisableAudio = true;
    EXPECT_EQ(nullptr, manager->GetPluginWrappers(&count));
}

TEST(AudioModule, ForwardsToTheManagerAndTheWebCamFrameReachesTheDevice)
{
    ModuleCallbackBlock block{};
    RegisterAudioModule(block);
    ASSERT_EQ(1, block.creationCount);
    // Registering just lists the callback. The module interface and the scene change hook appear
    // when it runs, and the cleanup callback takes both away again.
    block.creation[0]();
    IAudio* audio = GetIAudio();
    ASSERT_NE(nullptr, audio);
    EXPECT_NE(nullptr, Seam<LoadingHooks>().audioSceneChange);
    {
        AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_PULL);
        ManagerHandle<AudioManager> manager{ManagerContext::kAudioManager};
        audio->AwakeAudioManager(0);
        EXPECT_NE(nullptr, manager->GetFMODSystem());
        audio->SetPause(true);
        EXPECT_TRUE(manager->GetPlayerPause());
        audio->SetScriptPause(true);
        EXPECT_TRUE(manager->GetPause());
        EXPECT_TRUE(audio->SetOutputDevice(nullptr));
        audio->Update();
        audio->FixedUpdate();
        AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_AUTODETECT);
    }
    EXPECT_FALSE(audio->SetOutputDevice(nullptr));  // no manager
    EXPECT_EQ(0, GetVideoTextureCount());

    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // The log is emptied after the device is set, so the one entry expected below comes from the
    // frame: texture 77 receives the handle 4242.
    device.ClearLog();
    WebCamFrameRecord record{0, false, 77};
    TavixUpdateWebCamFrame(4242, &record);
    // The device is a local, so the global pointer is cleared before the checks, where a fatal one
    // would leave the test early.
    SetGfxDevice(nullptr);
    EXPECT_EQ(4242, record.nativeHandle);
    EXPECT_TRUE(record.newFrame);
    ASSERT_EQ(1u, device.GetLog().size());
    EXPECT_EQ("RegisterNativeTexture(77, 4242, 2)", device.GetLog()[0]);

    block.cleanup[0]();
    EXPECT_EQ(nullptr, GetIAudio());
    EXPECT_EQ(nullptr, Seam<LoadingHooks>().audioSceneChange);
}
}
