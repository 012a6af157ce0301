// Outputs: the device through SDL2, the null and WAV outputs on a thread of
// our own that mixes in real time, and pull mode (no thread).
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Runtime/Platform/FMOD/SoundLibraryInternal.h"

namespace SoundLibrary
{
struct OutputState
{
    Thread thread;
    // The mixer thread sleeps between blocks on this, so that stopping it
    // wakes it at once instead of waiting out the rest of a block.
    std::mutex sleepMutex;
    std::condition_variable wake;
    float* block = nullptr;   // one mixed block (threaded outputs)
    int16_t* pcm = nullptr;   // its WAV form
    FILE* wav = nullptr;
    uint64_t wavDataBytes = 0;
    bool sdlAudio = false;    // the SDL audio subsystem is ours to quit
    // SDL's audio driver being stopped on driverStop (StopUnusedSDLDriver):
    // the subsystem stays counted as ours, its driver is down once joined.
    Thread driverStop;
    bool driverStopped = false;
    SDL_AudioDeviceID device = 0;
    int knownDevices = -1;
    unsigned int updates = 0;
};

namespace
{
constexpr const char* kNullDriverName = "No sound";
constexpr const char* kWavDriverName = "WAV file";
constexpr const char* kPullDriverName = "Pull";
constexpr const char* kDefaultWavPath = "tavixsound.wav";

OutputState* State(SystemImpl* system)
{
    if (system->outputState == nullptr)
        system->outputState = NewObject<OutputState>();
    return system->outputState;
}

// Joins a driver stop under way; SDL calls on the audio driver come after.
void JoinSDLDriverStop(OutputState* state)
{
    if (state->driverStopped)
        state->driverStop.WaitForExit();
}

bool StartSDLAudio(OutputState* state)
{
    JoinSDLDriverStop(state);
    if (!state->sdlAudio)
    {
        state->sdlAudio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    else if (state->driverStopped && SDL_AudioInit(nullptr) != 0)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        state->sdlAudio = false;
    }
    state->driverStopped = false;
    return state->sdlAudio;
}

void* StopSDLDriver(void*)
{
    SDL_AudioQuit();
    return nullptr;
}

// An output other than the device's runs (the listing found no device and
// the null output was chosen, say), and it never asks SDL again: no device
// is opened or polled for until the output closes. SDL's ALSA driver keeps
// a hot-plug thread that sleeps in 100 ms steps, and quitting the driver
// joins it: up to 100 ms, which quitting at release paid on the main thread.
// The driver is stopped now on a thread of ours instead, long done when the
// output is released; only the driver (SDL_AudioQuit), so the subsystem
// counts, which the host's video and controllers share, stay on the calling
// thread. Nothing else in the program uses SDL's audio.
void StopUnusedSDLDriver(OutputState* state)
{
    if (!state->sdlAudio || state->driverStopped)
        return;
    state->driverStop.SetName("SoundDriverStop");
    state->driverStopped = state->driverStop.Run(StopSDLDriver, nullptr);
}

int SDLDeviceCount(SystemImpl* system)
{
    OutputState* state = State(system);
    if (state == nullptr || !StartSDLAudio(state))
        return 0;
    const int count = SDL_GetNumAudioDevices(0);
    return count > 0 ? count : 0;
}

FMOD_OUTPUTTYPE Resolve(SystemImpl* system, FMOD_OUTPUTTYPE output)
{
    if (output != FMOD_OUTPUTTYPE_AUTODETECT)
        return output;
    return SDLDeviceCount(system) > 0 ? FMOD_OUTPUTTYPE_SDL2 : FMOD_OUTPUTTYPE_NOSOUND;
}

void SDLCALL DeviceCallback(void* userData, Uint8* stream, int length)
{
    SystemImpl* system = static_cast<SystemImpl*>(userData);
    const unsigned int frames = static_cast<unsigned int>(length) / (2 * sizeof(float));
    Mutex::AutoLock guard(system->lock);
    Mix(system, reinterpret_cast<float*>(stream), frames);
}

FMOD_RESULT OpenDevice(SystemImpl* system, int driver)
{
    OutputState* state = State(system);
    if (state == nullptr)
        return FMOD_ERR_MEMORY;
    // With no device listed, opening the default one only fails noisily.
    const int count = SDLDeviceCount(system);
    if (count == 0 || driver >= count)
        return FMOD_ERR_OUTPUT_INIT;
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = system->sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(system->bufferLength);
    want.callback = DeviceCallback;
    want.userdata = system;
    SDL_AudioSpec have;
    state->device = SDL_OpenAudioDevice(SDL_GetAudioDeviceName(driver, 0), 0, &want, &have, 0);
    if (state->device == 0)
        return FMOD_ERR_OUTPUT_INIT;
    state->knownDevices = count;
    SDL_PauseAudioDevice(state->device, 0);
    return FMOD_OK;
}

void CloseDevice(SystemImpl* system)
{
    OutputState* state = system->outputState;
    if (state == nullptr || state->device == 0)
        return;
    // Closing waits for the device callback, which takes the lock.
    const SDL_AudioDeviceID device = state->device;
    state->device = 0;
    system->lock.Unlock();
    SDL_CloseAudioDevice(device);
    system->lock.Lock();
}

void WriteWavHeader(FILE* file, uint32_t dataBytes, int sampleRate)
{
    auto put32 = [file](uint32_t v) { uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; fwrite(b, 1, 4, file); };
    auto put16 = [file](uint16_t v) { uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)}; fwrite(b, 1, 2, file); };
    fwrite("RIFF", 1, 4, file);
    put32(dataBytes + 36);
    fwrite("WAVEfmt ", 1, 8, file);
    put32(16);
    put16(1); // integer PCM
    put16(2);
    put32(static_cast<uint32_t>(sampleRate));
    put32(static_cast<uint32_t>(sampleRate) * 4);
    put16(4);
    put16(16);
    fwrite("data", 1, 4, file);
    put32(dataBytes);
}

void* MixerThread(void* userData)
{
    SystemImpl* system = static_cast<SystemImpl*>(userData);
    OutputState* state = system->outputState;
    const unsigned int frames = system->bufferLength;
    const auto block = std::chrono::nanoseconds(static_cast<long long>(1.0e9 * frames / system->sampleRate));
    auto next = std::chrono::steady_clock::now();
    while (!state->thread.IsQuitSignaled())
    {
        {
            Mutex::AutoLock guard(system->lock);
            Mix(system, state->block, frames);
            if (state->wav != nullptr && state->wavDataBytes + frames * 4 < 0xFFFFFFF0u)
            {
                for (unsigned int i = 0; i < 2 * frames; ++i)
                {
                    const float s = state->block[i] * 32768.0f;
                    state->pcm[i] = static_cast<int16_t>(s >= 32767.0f ? 32767 : (s <= -32768.0f ? -32768 : s));
                }
                // Little-endian samples, as the machine writes them.
                state->wavDataBytes += fwrite(state->pcm, 4, frames, state->wav) * 4;
            }
        }
        next += block;
        const auto now = std::chrono::steady_clock::now();
        // Far behind (a stalled machine): start the time line again from now.
        if (now > next + std::chrono::seconds(1))
            next = now;
        std::unique_lock<std::mutex> sleep(state->sleepMutex);
        state->wake.wait_until(sleep, next, [state] { return state->thread.IsQuitSignaled(); });
    }
    return nullptr;
}

FMOD_RESULT StartThread(SystemImpl* system, const char* wavPath)
{
    OutputState* state = State(system);
    if (state == nullptr)
        return FMOD_ERR_MEMORY;
    state->block = static_cast<float*>(Allocate(sizeof(float) * 2 * system->bufferLength, FMOD_MEMORY_DSP_BUFFER));
    if (state->block == nullptr)
        return FMOD_ERR_MEMORY;
    if (wavPath != nullptr)
    {
        state->pcm = static_cast<int16_t*>(Allocate(sizeof(int16_t) * 2 * system->bufferLength, FMOD_MEMORY_DSP_BUFFER));
        if (state->pcm == nullptr)
            return FMOD_ERR_MEMORY;
        state->wav = fopen(wavPath, "wb");
        if (state->wav == nullptr)
            return FMOD_ERR_OUTPUT_INIT;
        state->wavDataBytes = 0;
        WriteWavHeader(state->wav, 0, system->sampleRate);
    }
    state->thread.SetName("SoundMixer");
    if (!state->thread.Run(MixerThread, system))
        return FMOD_ERR_OUTPUT_INIT;
    return FMOD_OK;
}

void StopThread(SystemImpl* system)
{
    OutputState* state = system->outputState;
    if (state == nullptr)
        return;
    if (state->thread.IsRunning())
    {
        // The thread takes the lock for every block.
        system->lock.Unlock();
        state->thread.SignalQuit();
        {
            // Under the mutex: the thread tests the signal under it before
            // it sleeps, so the wake cannot fall between the two.
            std::lock_guard<std::mutex> sleep(state->sleepMutex);
            state->wake.notify_all();
        }
        state->thread.WaitForExit(true);
        system->lock.Lock();
    }
    if (state->wav != nullptr)
    {
        fseek(state->wav, 0, SEEK_SET);
        WriteWavHeader(state->wav, static_cast<uint32_t>(state->wavDataBytes), system->sampleRate);
        fclose(state->wav);
        state->wav = nullptr;
    }
    Free(state->block, FMOD_MEMORY_DSP_BUFFER);
    Free(state->pcm, FMOD_MEMORY_DSP_BUFFER);
    state->block = nullptr;
    state->pcm = nullptr;
}
}

// Auto-detection lists the devices: none listed means no driver, and init
// then falls back to the null output.
int CountDrivers(SystemImpl* system, FMOD_OUTPUTTYPE output)
{
    const bool device = output == FMOD_OUTPUTTYPE_SDL2 || output == FMOD_OUTPUTTYPE_AUTODETECT;
    return device ? SDLDeviceCount(system) : 1;
}

bool DriverName(SystemImpl* system, FMOD_OUTPUTTYPE output, int id, char* name, int nameLength)
{
    const char* text = nullptr;
    if (output == FMOD_OUTPUTTYPE_SDL2 || output == FMOD_OUTPUTTYPE_AUTODETECT)
        text = id < SDLDeviceCount(system) ? SDL_GetAudioDeviceName(id, 0) : nullptr;
    else if (id == 0)
        text = output == FMOD_OUTPUTTYPE_WAVWRITER ? kWavDriverName
             : output == FMOD_OUTPUTTYPE_PULL      ? kPullDriverName
                                                   : kNullDriverName;
    if (text == nullptr)
        return false;
    snprintf(name, static_cast<size_t>(nameLength), "%s", text);
    return true;
}

FMOD_RESULT OpenOutput(SystemImpl* system, void* extraDriverData)
{
    system->activeOutput = Resolve(system, system->output);
    FMOD_RESULT result = FMOD_OK;
    switch (system->activeOutput)
    {
    case FMOD_OUTPUTTYPE_SDL2:
        result = OpenDevice(system, system->driver);
        break;
    case FMOD_OUTPUTTYPE_NOSOUND:
        result = StartThread(system, nullptr);
        break;
    case FMOD_OUTPUTTYPE_WAVWRITER:
        result = StartThread(system, extraDriverData ? static_cast<const char*>(extraDriverData) : kDefaultWavPath);
        break;
    default:
        break; // pull mode: the caller mixes
    }
    if (result != FMOD_OK)
        CloseOutput(system);
    else if (system->activeOutput != FMOD_OUTPUTTYPE_SDL2 && system->outputState != nullptr)
        StopUnusedSDLDriver(system->outputState);
    return result;
}

void CloseOutput(SystemImpl* system)
{
    CloseDevice(system);
    StopThread(system);
}

FMOD_RESULT ReopenDriver(SystemImpl* system, int driver)
{
    system->driver = driver;
    if (system->activeOutput != FMOD_OUTPUTTYPE_SDL2)
        return FMOD_OK;
    CloseDevice(system);
    return OpenDevice(system, driver);
}

bool PollDevices(SystemImpl* system)
{
    OutputState* state = system->outputState;
    if (system->activeOutput != FMOD_OUTPUTTYPE_SDL2 || state == nullptr)
        return false;
    // Listing devices asks the system again: about once a second of frames.
    if ((state->updates++ & 63) != 0)
        return false;
    const int count = SDLDeviceCount(system);
    if (count == state->knownDevices)
        return false;
    state->knownDevices = count;
    return true;
}

void ReleaseOutputState(SystemImpl* system)
{
    OutputState* state = system->outputState;
    if (state == nullptr)
        return;
    CloseOutput(system);
    JoinSDLDriverStop(state);
    if (state->sdlAudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    DeleteObject(state);
    system->outputState = nullptr;
}
}
