// The player's sound on the tool's data: level0's "Speaker" plays the tone
// clip on awake, and the player's mix, pulled through the pull output,
// carries the tone's samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/Tavix/HostGraphics.h"
#include "DataFolderBuilder.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Platform/FMOD/SoundLibrary.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "tools/DataBuilder/PlayerDataContent.h"

namespace
{
int PlayerAudioConsole(int32_t, const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
    return 0;
}

double s_PlayerAudioNow = 0.0;
double PlayerAudioClock() { return s_PlayerAudioNow; }

GfxDevice* CreatePlayerAudioDevice(GfxDeviceRenderer renderer, int32_t level)
{
    return CreateRecordingGfxDevice(renderer, level);
}

// The tone (16-bit samples at its own rate) at the output's rate: the
// mixer's linear resampling, read from position 0. Past the clip's end the
// mix is silent; the step across the end itself is the mixer's own (it
// holds the last sample) and is not compared.
bool ResampledTone(const std::vector<int16_t>& tone, double step, size_t frame, float& value)
{
    const double position = double(frame) * step;
    const size_t i = size_t(position);
    if (i >= tone.size() + 1)
    {
        value = 0.0f;
        return true;
    }
    if (i + 1 >= tone.size())
        return false;
    const double a = tone[i] / 32768.0, b = tone[i + 1] / 32768.0;
    value = float(a + (b - a) * (position - double(i)));
    return true;
}

// Starts the player on the data, loads level0, runs two frames and pulls
// what the mix made of them; prints how the samples compare.
[[noreturn]] void PullTheTone(const std::string& applicationFolder)
{
    SetConsoleHook(&PlayerAudioConsole);
    AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_PULL);
    const char* argv[] = {"tavix_player"};
    TavixInitRuntime(1, argv);
    for (GfxDeviceRenderer renderer : {kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x, kGfxRendererOpenGLCore})
        SetGfxDeviceFactory(renderer, &CreatePlayerAudioDevice);
    InstallHostGraphics();
    SetTimeSinceStartupSource(&PlayerAudioClock);
    s_PlayerAudioNow = 10.0;
    int code = 1;
    if (TavixInitApplication((applicationFolder + "/Data").c_str(), applicationFolder.c_str()) && TavixInitGraphics())
    {
        TavixLoadFirstScene();
        for (int frame = 0; frame < 2; ++frame)
        {
            s_PlayerAudioNow += 0.016;
            TavixPlayerLoop();
        }
        AudioManager* audio = GetAudioManagerPtr();
        FMOD::System* system = audio != nullptr ? audio->GetFMODSystem() : nullptr;
        int rate = 0, channels = 0;
        if (system != nullptr)
            system->getSoftwareFormat(&rate, nullptr, &channels, nullptr, nullptr, nullptr);
        int playing = -1;
        if (system != nullptr)
            system->getChannelsPlaying(&playing);
        std::fprintf(stderr, "output %d Hz, %d channels, %d playing\n", rate, channels, playing);
        const std::vector<int16_t> tone = PlayerData::GetToneSamples();
        if (system != nullptr && rate > 0 && channels == 2)
        {
            // The clip and a little silence after it.
            const double step = double(PlayerData::kToneRate) / double(rate);
            const size_t frames = size_t(double(tone.size()) / step) + 2048;
            std::vector<float> mix(frames * 2);
            for (size_t at = 0; at < frames; at += 1024)
            {
                const unsigned int piece = unsigned(std::min<size_t>(1024, frames - at));
                system->pull(mix.data() + at * 2, piece);
            }
            // Where the tone starts: its first sample is 0, the next is not.
            size_t start = 0;
            while (start < frames && mix[start * 2] == 0.0f)
                ++start;
            if (start > 0)
                --start;
            size_t compared = 0, mismatched = 0, unequalSides = 0;
            for (size_t k = 0; start + k < frames; ++k)
            {
                const float left = mix[(start + k) * 2], right = mix[(start + k) * 2 + 1];
                float expected = 0.0f;
                if (!ResampledTone(tone, step, k, expected))
                    continue;
                // A centred mono source: equal power on both sides.
                expected *= std::sqrt(0.5f);
                ++compared;
                if (std::fabs(left - expected) > 1e-5f)
                    ++mismatched;
                if (left != right)
                    ++unequalSides;
            }
            std::fprintf(stderr, "tone from frame %zu: %zu of %zu samples off, %zu unequal sides\n", start, mismatched,
                         compared, unequalSides);
            code = mismatched == 0 && unequalSides == 0 && compared > tone.size() ? 0 : 2;
        }
    }
    TavixCleanup();
    SetTimeSinceStartupSource(nullptr);
    AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_AUTODETECT);
    std::filesystem::remove_all(applicationFolder);
    std::fprintf(stderr, "player exit %d\n", code);
    std::exit(code);
}
} // namespace

TEST(PlayerAudio, Level0sSpeakerPlaysTheToneIntoTheMix)
{
    const std::string folder = BuildApplicationFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EXIT(PullTheTone(folder), testing::ExitedWithCode(0), "1 playing\n(.|\n)*0 of [0-9]+ samples off, 0 unequal sides");
    std::filesystem::remove_all(folder);
}
