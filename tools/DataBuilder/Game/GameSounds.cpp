/*
 * Turns a fixed table of tones into audio clips. AddSounds synthesises each tone, wraps its
 * samples in a bank, appends that bank to one raw file and places a clip that records where the
 * bank lies. The clips are also remembered by tone name, so FindClip has answers only after
 * AddSounds, and until ForgetSounds or the next AddSounds. The map only borrows the clips and must
 * be forgotten before they are destroyed.
 */
#include "tools/DataBuilder/Game/GameSounds.h"

#include <cmath>
#include <cstring>
#include <map>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/banks/writer/SampleBankWriter.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"

namespace GameSounds
{
const char* const kBankFile = "sharedassets0.sound";

const std::vector<Tone>& GetTones()
{
    // Short enough that every bank together stays small.
    static const std::vector<Tone> s_Tones = {
        {"eat", 0, 660.0f, 990.0f, 70, 0.35f},
        {"end", 1, 300.0f, 120.0f, 130, 0.25f},
        {"new-best", 0, 520.0f, 1560.0f, 150, 0.3f},
        {"bump", 1, 180.0f, 140.0f, 50, 0.25f},
        {"click", 1, 1200.0f, 1200.0f, 25, 0.2f},
        {"button", 0, 880.0f, 880.0f, 40, 0.3f},
        {"notice", 0, 440.0f, 330.0f, 110, 0.3f},
        {"buy", 0, 740.0f, 1480.0f, 120, 0.3f},
        {"panel", 0, 392.0f, 523.0f, 70, 0.25f},
        {"character-0", 1, 330.0f, 440.0f, 80, 0.2f},
        {"character-1", 1, 392.0f, 523.0f, 80, 0.2f},
        {"character-2", 1, 494.0f, 659.0f, 80, 0.2f},
        {"rise", 0, 220.0f, 880.0f, 140, 0.25f},
        {"fruit", 0, 988.0f, 1319.0f, 60, 0.3f},
        {"pickup", 0, 1047.0f, 1568.0f, 60, 0.3f},
        {"pop", 2, 0.0f, 0.0f, 40, 0.3f},
        {"defuse", 0, 880.0f, 440.0f, 90, 0.3f},
        {"fuse", 2, 0.0f, 0.0f, 90, 0.15f},
        {"blast", 2, 0.0f, 0.0f, 140, 0.4f},
        {"shot-hit", 1, 660.0f, 220.0f, 70, 0.25f},
        {"warning", 1, 880.0f, 880.0f, 100, 0.2f},
        {"switch", 0, 600.0f, 800.0f, 50, 0.25f},
        {"done", 0, 784.0f, 1175.0f, 100, 0.3f},
    };
    return s_Tones;
}

std::vector<int16_t> Synthesise(const Tone& tone)
{
    // Multiplied in 64 bits and rounded down: 70 ms gives 44100 * 70 / 1000 = 3087 frames, and 25
    // ms gives 1102.
    const uint32_t frames = uint32_t(int64_t(kRate) * tone.milliseconds / 1000);
    std::vector<int16_t> samples(frames);
    uint32_t noise = 0x9E3779B9u;
    double phase = 0.0;
    for (uint32_t i = 0; i < frames; ++i)
    {
        const double t = double(i) / double(frames);
        // The pitch moves in a straight line over the tone: from 220 to 880 Hz it stands at 550 Hz
        // halfway.
        const double hz = double(tone.startHz) + (double(tone.endHz) - double(tone.startHz)) * t;
        // Phase is summed in cycles and wrapped to stay below 1. Summing it step by step keeps the
        // wave continuous while the pitch changes.
        phase += hz / double(kRate);
        phase -= std::floor(phase);
        double value;
        if (tone.wave == 0)
            value = std::sin(2.0 * M_PI * phase);
        else if (tone.wave == 1)
            value = phase < 0.5 ? 1.0 : -1.0;
        else
        {
            noise = noise * 1664525u + 1013904223u;
            // The upper 16 bits, 0 to 65535, are shifted to -32768 to 32767 and scaled to -1 up to
            // just below 1.
            value = double(int32_t(noise >> 16) - 32768) / 32768.0;
        }
        // A 5 ms attack and a linear fade to silence at the end.
        const double attack = std::min(1.0, double(i) / (0.005 * kRate));
        const double envelope = attack * (1.0 - t);
        samples[i] = int16_t(std::lround(32767.0 * double(tone.volume) * envelope * value));
    }
    return samples;
}

namespace
{
std::map<std::string, AudioClip*> s_Clips;
}

bool AddSounds(PlayerDataBuilder& builder, const std::string& fileName)
{
    // Starts afresh, so no name can still lead to a clip from an earlier run.
    ForgetSounds();
    std::vector<uint8_t> file;
    bool ok = true;
    for (const Tone& tone : GetTones())
    {
        const std::vector<int16_t> samples = Synthesise(tone);
        SampleBanks::BankSample sample;
        sample.channels = 1;
        sample.rate = kRate;
        sample.name = tone.name;
        sample.data.resize(samples.size() * sizeof(int16_t));
        std::memcpy(sample.data.data(), samples.data(), sample.data.size());
        std::vector<unsigned char> bank;
        // A tone that fails is skipped and the rest go on; the result is then false, but the raw
        // file is still added.
        if (!SampleBanks::WriteSampleBank(SampleBanks::BankOptions(), {sample}, &bank))
        {
            ok = false;
            continue;
        }
        AudioClip* clip = builder.Produce<AudioClip>();
        if (clip == nullptr)
        {
            ok = false;
            continue;
        }
        clip->SetName(tone.name);
        clip->m_Frequency = kRate;
        clip->m_Channels = 1;
        clip->m_BitsPerSample = 16;
        clip->m_Length = float(samples.size()) / float(kRate);
        clip->m_LoadType = SampleClip::kDecompressOnLoad;
        clip->m_PreloadAudioData = true;
        clip->m_Resource.m_Source = kBankFile;
        // Taken before the bank is appended, so it is the bank's start. The size leaves out the
        // padding: a file of 6200 bytes is filled up to 6208, where the next bank begins.
        clip->m_Resource.m_Offset = file.size();
        clip->m_Resource.m_Size = bank.size();
        file.insert(file.end(), bank.begin(), bank.end());
        // Banks start on 16-byte boundaries.
        file.resize((file.size() + 15) & ~size_t(15), 0);
        ok &= builder.Place(fileName, clip) != 0;
        s_Clips[tone.name] = clip;
    }
    builder.AddRawFile(kBankFile, std::move(file));
    return ok;
}

// Gives null for an unknown name.
AudioClip* FindClip(const std::string& name)
{
    auto it = s_Clips.find(name);
    return it != s_Clips.end() ? it->second : nullptr;
}

void ForgetSounds() { s_Clips.clear(); }
}
