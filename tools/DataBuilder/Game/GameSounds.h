#pragma once
// The game's sounds: short tones synthesised by the builder (sine, square
// and noise bursts with a linear pitch sweep and a fade-out, from a fixed
// noise seed), each one PCM16 mono sample at 44.1 kHz in an FSB5 bank of
// its own. The banks lie one after the other in one raw file beside the
// assets (kBankFile); each AudioClip names its bank's offset and size there,
// decompressed on load. Every source that plays them is made with
// playOnAwake off.

#include <cstdint>
#include <string>
#include <vector>

class AudioClip;
class PlayerDataBuilder;

namespace GameSounds
{
extern const char* const kBankFile; // "sharedassets0.sound"
constexpr int32_t kRate = 44100;

struct Tone
{
    const char* name;
    // 0 sine, 1 square, 2 noise.
    int32_t wave;
    float startHz, endHz;
    int32_t milliseconds;
    float volume;
};
const std::vector<Tone>& GetTones();
// The samples of one tone (deterministic).
std::vector<int16_t> Synthesise(const Tone& tone);

// The clips (and the bank file) placed in the file; FindClip answers them
// by tone name. False (logged) when a bank cannot be written.
bool AddSounds(PlayerDataBuilder& builder, const std::string& fileName);
AudioClip* FindClip(const std::string& name);
void ForgetSounds();
}
