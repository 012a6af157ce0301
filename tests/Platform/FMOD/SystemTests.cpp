// The System: error texts, settings, memory, close and init again, outputs.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

#include <SDL.h>

#include "Runtime/Platform/FMOD/SoundLibraryJournal.h"
#include "tests/Platform/FMOD/SoundLibraryTestUtilities.h"

// Texts are compared byte for byte, so trailing and double spaces count. Codes 96 and -1 lie just
// outside the known range 1 to 95 and get the fallback text.
TEST(SoundLibraryErrors, TextsOfResults)
{
    const struct
    {
        int code;
        const char* text;
    } cases[] = {
        {10, "Error trying to allocate a channel. "},
        {19, "Error loading file. "},
        {22, "End of file unexpectedly reached while trying to read essential data (truncated data?). "},
        {25, "Unsupported file or audio format. "},
        {33, "An error occured that wasn't supposed to.  Contact support. "},
        {37, "An invalid parameter was passed to this function. "},
        {43, "Not enough memory or resources. "},
        {54, "Operation could not be performed because specified sound/DSP connection is not ready. "},
        {60, "Error initializing output device."},
        {96, "Unknown error."},
        {-1, "Unknown error."},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.text, FMOD_ErrorString(static_cast<FMOD_RESULT>(c.code))) << c.code;
    // The table holds samples only; this loop makes sure that no code from 1 to 95 falls through
    // to the fallback.
    for (int code = 1; code <= 95; ++code)
        EXPECT_STRNE("Unknown error.", FMOD_ErrorString(static_cast<FMOD_RESULT>(code))) << code;
}

TEST(SoundLibrarySettings, RefusedValuesAndWhenTheyMayChange)
{
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
    const FMOD_SOUND_FORMAT f = FMOD_SOUND_FORMAT_PCMFLOAT;
    // Rates of 7999 and 192001 are refused while 22050 is taken. The output count goes in as 0 and
    // is read back as 2 after init.
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, system->setSoftwareFormat(7999, f, 0, 8, FMOD_DSP_RESAMPLER_LINEAR));
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, system->setSoftwareFormat(192001, f, 0, 8, FMOD_DSP_RESAMPLER_LINEAR));
    EXPECT_EQ(FMOD_OK, system->setSoftwareFormat(22050, f, 0, 8, FMOD_DSP_RESAMPLER_LINEAR));
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, system->setSpeakerMode(static_cast<FMOD_SPEAKERMODE>(8)));
    EXPECT_EQ(FMOD_OK, system->setSpeakerMode(FMOD_SPEAKERMODE_PROLOGIC));
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, system->setDSPBufferSize(0, 4));
    // A refused init must leave the System uninitialized, or the valid init with 8 voices below
    // would fail too.
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, system->init(0, FMOD_INIT_NORMAL, nullptr));
    ASSERT_EQ(FMOD_OK, system->setOutput(FMOD_OUTPUTTYPE_PULL));
    ASSERT_EQ(FMOD_OK, system->init(8, FMOD_INIT_NORMAL, nullptr));
    int rate = 0, outputs = 0, inputs = 0;
    ASSERT_EQ(FMOD_OK, system->getSoftwareFormat(&rate, nullptr, &outputs, &inputs, nullptr, nullptr));
    EXPECT_EQ(22050, rate);
    EXPECT_EQ(2, outputs);
    EXPECT_EQ(8, inputs);
    // From here the System runs: the channel count, a second init and the memory callbacks are all
    // refused with the same result.
    EXPECT_EQ(FMOD_ERR_INITIALIZED, system->setSoftwareChannels(4));
    EXPECT_EQ(FMOD_ERR_INITIALIZED, system->init(8, FMOD_INIT_NORMAL, nullptr));
    EXPECT_EQ(FMOD_ERR_INITIALIZED, FMOD_Memory_Initialize(nullptr, nullptr, nullptr));
    int drivers = 0;
    ASSERT_EQ(FMOD_OK, system->getNumDrivers(&drivers));
    EXPECT_EQ(1, drivers);

    // Bad sounds: not raw memory, too short, an unknown format.
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.numchannels = 1;
    info.defaultfrequency = 48000;
    info.format = FMOD_SOUND_FORMAT_PCM16;
    // One byte is less than a single mono PCM16 frame of 2 bytes, so the raw open runs out of
    // data.
    info.length = 1;
    const char bytes[4] = {};
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(FMOD_ERR_FILE_NOTFOUND, system->createSound("missing.wav", FMOD_DEFAULT, nullptr, &sound));
    EXPECT_EQ(FMOD_ERR_FILE_EOF, system->createSound(bytes, FMOD_OPENMEMORY | FMOD_OPENRAW, &info, &sound));
    info.format = static_cast<FMOD_SOUND_FORMAT>(3);
    // Four bytes hold two whole frames, which leaves the format as the reason for the refusal.
    info.length = 4;
    EXPECT_EQ(FMOD_ERR_FORMAT, system->createSound(bytes, FMOD_OPENMEMORY | FMOD_OPENRAW, &info, &sound));
    // The bad format is still set, yet the result changes to an invalid parameter: the structure
    // size is checked before the format.
    info.cbsize = 100;
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, system->createSound(bytes, FMOD_OPENMEMORY | FMOD_OPENRAW, &info, &sound));
    // None of the four failed opens may write the output pointer.
    EXPECT_EQ(nullptr, sound);
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, system->playSound(FMOD_CHANNEL_FREE, nullptr, false, nullptr));
    ASSERT_EQ(FMOD_OK, system->release());
}

namespace
{
// Live blocks of the memory callbacks, by memory type.
std::mutex g_BlocksLock;
// Keyed by address: an entry is added on allocation and erased on free, so what remains after
// release is a leak.
std::map<void*, FMOD_MEMORY_TYPE> g_SystemBlocks;
// Counts allocations per type and is not lowered on free, so it tells how many were made, not how
// many are live.
std::map<FMOD_MEMORY_TYPE, int> g_Types;

// The lock covers only the two maps; malloc needs none.
void* SystemCountingAlloc(unsigned int size, FMOD_MEMORY_TYPE type, const char*)
{
    void* block = malloc(size);
    std::lock_guard<std::mutex> guard(g_BlocksLock);
    g_SystemBlocks[block] = type;
    ++g_Types[type];
    return block;
}
// Registered because the three callbacks are set together; any call to it fails the test.
void* SystemCountingRealloc(void*, unsigned int, FMOD_MEMORY_TYPE, const char*)
{
    ADD_FAILURE() << "the layer does not reallocate";
    return nullptr;
}
void SystemCountingFree(void* block, FMOD_MEMORY_TYPE, const char*)
{
    std::lock_guard<std::mutex> guard(g_BlocksLock);
    // Erasing 0 entries means a block freed twice or one that did not come from these callbacks.
    // The entry goes before free, under the lock, so an address that malloc hands out again cannot
    // be recorded while its old entry is still there.
    EXPECT_EQ(1u, g_SystemBlocks.erase(block));
    free(block);
}
}

// Every block comes from the callbacks (mixing buffers as type 8, copied
// sample data as type 4) and release returns them all, also after close and
// a second init.
TEST(SoundLibraryMemory, ReleaseFreesEveryBlock)
{
    g_SystemBlocks.clear();
    g_Types.clear();
    // Set before the System is created, since the callbacks are refused once one is initialized
    // and each block has to be allocated and freed by the same pair.
    ASSERT_EQ(FMOD_OK, FMOD_Memory_Initialize(SystemCountingAlloc, SystemCountingRealloc, SystemCountingFree));
    FMOD::System* system = MakePullSystem(16);
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(FMOD_OK, system->createChannelGroup("kept", &group));
    FMOD::Sound* sound = MakeConstantSound(system, 100, 480, 2);
    PlayNow(system, sound, group);
    Pull(system, 256);
    // The group and the sound are used again below, so close must keep both handles valid.
    ASSERT_EQ(FMOD_OK, system->close());
    ASSERT_EQ(FMOD_OK, system->init(16, FMOD_INIT_NORMAL, nullptr));
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(FMOD_OK, system->getMasterChannelGroup(&master));
    // The kept group is put under the master group of the new init before anything plays in it.
    ASSERT_EQ(FMOD_OK, master->addGroup(group));
    PlayNow(system, sound, group);
    // A value of 100 in PCM16 is about 0.003 as a float, small but above 0; silence or the -99
    // filler would fail.
    EXPECT_GT(Pull(system, 16)[0], 0.0f);
    EXPECT_GT(g_Types[FMOD_MEMORY_DSP_BUFFER], 0);
    // The count spans both inits, so 1 means the sample data was copied once at the open and not
    // again after close.
    EXPECT_EQ(1, g_Types[FMOD_MEMORY_SAMPLEDATA]);
    ASSERT_EQ(FMOD_OK, system->release());
    EXPECT_TRUE(g_SystemBlocks.empty()) << g_SystemBlocks.size() << " blocks left";
    // Only after release, when no block is left that the counting callbacks would have to free;
    // later tests then run with the default allocator.
    ASSERT_EQ(FMOD_OK, FMOD_Memory_Initialize(nullptr, nullptr, nullptr));
}

namespace
{
// Reads a little-endian value whatever the host's byte order: 80 BB 00 00 in hex gives 48000. The
// top byte is widened to unsigned first, because shifting a value of 128 or more by 24 would
// overflow an int.
uint32_t Read32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
}

// The WAV output mixes in real time into its file; close completes the header.
TEST(SoundLibraryOutputs, WavWriterWritesPcm16Stereo)
{
    // A writable array, as mkstemp replaces the X characters in place. Only the name is needed, so
    // the descriptor is closed and the name goes to init as the output's file.
    char path[] = "/tmp/tavix_sound_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
    ASSERT_EQ(FMOD_OK, system->setOutput(FMOD_OUTPUTTYPE_WAVWRITER));
    ASSERT_EQ(FMOD_OK, system->init(8, FMOD_INIT_NORMAL, path));
    // One second of sound. 8192 is exactly 0.25 as a float, so it can come back from the mix
    // unchanged and be compared for equality.
    PlayNow(system, MakeConstantSound(system, 8192, 48000, 2));
    unsigned int hi = 0, started = 0, lo = 0;
    // The clock is read after the play, so the wait below counts frames that were mixed once the
    // channel had started.
    ASSERT_EQ(FMOD_OK, system->getDSPClock(&hi, &started));
    // Two blocks after the play; real time on a loaded machine: up to 10 s.
    for (int i = 0; i < 1000 && lo < started + 2048; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(FMOD_OK, system->getDSPClock(&hi, &lo));
    }
    // Has to come before the file is read, because the sizes in the header are final only then.
    ASSERT_EQ(FMOD_OK, system->release());

    FILE* file = fopen(path, "rb");
    ASSERT_NE(nullptr, file);
    std::vector<unsigned char> bytes(1 << 20);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), file));
    fclose(file);
    // Removed before the checks, so that a failing one leaves no file behind.
    remove(path);
    // The header takes 44 bytes, and 1024 stereo PCM16 frames of 4 bytes take 4096. The 2048
    // frames waited for give twice that.
    ASSERT_GT(bytes.size(), 44u + 4 * 1024);
    EXPECT_EQ(0, memcmp(bytes.data(), "RIFF", 4));
    EXPECT_EQ(0, memcmp(bytes.data() + 8, "WAVEfmt ", 8));
    const uint32_t dataBytes = Read32(&bytes[40]);
    EXPECT_EQ(bytes.size() - 44, dataBytes);
    // The size at offset 4 leaves out its own first 8 bytes of the file: 8192 data bytes in a file
    // of 8236 give 8228.
    EXPECT_EQ(dataBytes + 36, Read32(&bytes[4]));
    EXPECT_EQ(1, bytes[20] | (bytes[21] << 8));  // format
    EXPECT_EQ(2, bytes[22] | (bytes[23] << 8));  // channels
    EXPECT_EQ(48000u, Read32(&bytes[24]));
    EXPECT_EQ(16, bytes[34] | (bytes[35] << 8)); // bits
    // Silence until the play (the thread may mix a block before it), then the sound.
    int sounding = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2)
    {
        const int16_t sample = static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8));
        ASSERT_TRUE(sample == 0 || sample == 8192) << sample;
        sounding += sample == 8192;
    }
    // A file of pure silence would pass the loop above, so at least one sample of the sound is
    // required.
    EXPECT_GT(sounding, 0);
}

namespace
{
std::atomic<int> g_DeviceEnds{0};
// The callback type is not looked at, so a count of 1 also shows that no other kind of callback
// came.
FMOD_RESULT CountEnd(FMOD_CHANNEL*, FMOD_CHANNEL_CALLBACKTYPE, void*, void*)
{
    ++g_DeviceEnds;
    return FMOD_OK;
}
}

// SDL2's dummy driver stands in for a device: a 0.1 s sound ends in time.
TEST(SoundLibraryOutputs, DeviceOutputPlaysThroughSDL)
{
    // Set before the System touches SDL, because SDL reads the variable when its audio starts.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    g_DeviceEnds = 0;
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
    ASSERT_EQ(FMOD_OK, system->setOutput(FMOD_OUTPUTTYPE_SDL2));
    int drivers = 0;
    ASSERT_EQ(FMOD_OK, system->getNumDrivers(&drivers));
    ASSERT_EQ(1, drivers);
    char name[64] = "";
    FMOD_GUID guid{}, zero{};
    ASSERT_EQ(FMOD_OK, system->getDriverInfo(0, name, sizeof(name), &guid));
    EXPECT_STRNE("", name);
    EXPECT_NE(0, memcmp(&guid, &zero, sizeof(guid)));
    // With one driver listed, index 0 is the only valid one.
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, system->setDriver(1));
    ASSERT_EQ(FMOD_OK, system->init(8, FMOD_INIT_NORMAL, nullptr));
    FMOD::Channel* channel = PlayNow(system, MakeConstantSound(system, 1000, 4800, 1));
    // The callback is set on a channel that already plays, so it has to be in place before the
    // 4800 frames, 0.1 s, run out.
    ASSERT_EQ(FMOD_OK, channel->setCallback(CountEnd));
    // The reopen must neither lose the playing channel nor end it twice; the count of 1 below
    // checks both.
    ASSERT_EQ(FMOD_OK, system->setDriver(0)); // reopens while running
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (g_DeviceEnds == 0 && std::chrono::steady_clock::now() < deadline)
    {
        ASSERT_EQ(FMOD_OK, system->update());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(1, g_DeviceEnds.load());
    // Pulling is refused while a device drives the mix.
    EXPECT_EQ(FMOD_ERR_UNSUPPORTED, system->pull(nullptr, 16));
    ASSERT_EQ(FMOD_OK, system->release());

    // Auto-detection takes the device when SDL lists one.
    ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
    // No output was set on this System, so init makes the choice and getOutput reports the result
    // instead of auto-detection.
    ASSERT_EQ(FMOD_OK, system->init(8, FMOD_INIT_NORMAL, nullptr));
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
    ASSERT_EQ(FMOD_OK, system->getOutput(&output));
    EXPECT_EQ(FMOD_OUTPUTTYPE_SDL2, output);
    ASSERT_EQ(FMOD_OK, system->release());
}

// The null output chosen after a listing started SDL's audio stops SDL's
// driver on a thread of its own (its ALSA driver's quit waits out a 100 ms
// sleep); a listing after close starts the driver again, and the device it
// lists plays.
TEST(SoundLibraryOutputs, TheNullOutputStopsSDLsDriverAndAListingAfterCloseStartsItAgain)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    g_DeviceEnds = 0;
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
    int drivers = 0;
    ASSERT_EQ(FMOD_OK, system->getNumDrivers(&drivers));
    ASSERT_EQ(1, drivers);
    // Listing the drivers alone has started SDL's audio, before any output was set or init was
    // called.
    ASSERT_NE(nullptr, SDL_GetCurrentAudioDriver());
    ASSERT_EQ(FMOD_OK, system->setOutput(FMOD_OUTPUTTYPE_NOSOUND));
    ASSERT_EQ(FMOD_OK, system->init(8, FMOD_INIT_NORMAL, nullptr));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Init may return before the driver has stopped, so the test polls for up to 10 s instead of
    // checking once.
    while (SDL_GetCurrentAudioDriver() != nullptr && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(nullptr, SDL_GetCurrentAudioDriver());
    ASSERT_EQ(FMOD_OK, system->getNumDrivers(&drivers));
    EXPECT_EQ(1, drivers); // the null output's own driver

    ASSERT_EQ(FMOD_OK, system->close());
    // The output can be changed again because close left the System uninitialized. The listing
    // that follows must restart SDL before init opens the device.
    ASSERT_EQ(FMOD_OK, system->setOutput(FMOD_OUTPUTTYPE_SDL2));
    ASSERT_EQ(FMOD_OK, system->getNumDrivers(&drivers));
    EXPECT_EQ(1, drivers);
    EXPECT_STREQ("dummy", SDL_GetCurrentAudioDriver());
    ASSERT_EQ(FMOD_OK, system->init(8, FMOD_INIT_NORMAL, nullptr));
    FMOD::Channel* channel = PlayNow(system, MakeConstantSound(system, 1000, 4800, 1));
    ASSERT_EQ(FMOD_OK, channel->setCallback(CountEnd));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_DeviceEnds == 0 && std::chrono::steady_clock::now() < end)
    {
        ASSERT_EQ(FMOD_OK, system->update());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(1, g_DeviceEnds.load());
    ASSERT_EQ(FMOD_OK, system->release());
    // SDL counts the starts of a subsystem, so 0 shows that each start made on the way, by a
    // listing or a device, was matched by a stop.
    EXPECT_EQ(0u, SDL_WasInit(SDL_INIT_AUDIO));
}

namespace
{
std::atomic<int> g_DeviceChanges{0};
// Other callback types return at once and are not counted. The result of setDriver is handed back,
// so a failed reopen is not hidden here.
FMOD_RESULT SelectFirstDriver(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACKTYPE type, void*, void*)
{
    if (type != FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        return FMOD_OK;
    ++g_DeviceChanges;
    return reinterpret_cast<FMOD::System*>(system)->setDriver(0);
}
}

// A device-list change reaches the System callback on whatever thread raised
// it; the callback may reopen the running device from there.
TEST(SoundLibraryOutputs, DeviceListChangeMayReselectTheDriver)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    g_DeviceChanges = 0;
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
    ASSERT_EQ(FMOD_OK, system->setOutput(FMOD_OUTPUTTYPE_SDL2));
    // Set before init, so that no change of the device list can be missed while the System runs.
    ASSERT_EQ(FMOD_OK, system->setCallback(SelectFirstDriver));
    ASSERT_EQ(FMOD_OK, system->init(8, FMOD_INIT_NORMAL, nullptr));
    // Looped, so the channel is still playing when the device is reopened.
    PlayNow(system, MakeConstantSound(system, 1000, 48000, 1, FMOD_LOOP_NORMAL));
    // Starts as an error so that the check below passes only if the call really ran. The join
    // makes reading it from this thread free of a race; a deadlock in the reopen would show as a
    // hang there.
    FMOD_RESULT result = FMOD_ERR_INTERNAL;
    std::thread other([&] { result = FMOD_Test_NotifyDeviceListChanged(system); });
    other.join();
    EXPECT_EQ(FMOD_OK, result);
    EXPECT_EQ(1, g_DeviceChanges.load());
    unsigned int hi = 0, before = 0, after = 0;
    // Taken after the reopen, so only blocks mixed by the reopened device can move the clock past
    // it.
    ASSERT_EQ(FMOD_OK, system->getDSPClock(&hi, &before));
    for (int i = 0; i < 2000 && after <= before; ++i) // up to 10 s on a loaded machine
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(FMOD_OK, system->getDSPClock(&hi, &after));
    }
    EXPECT_GT(after, before); // the reopened device mixes
    ASSERT_EQ(FMOD_OK, system->release());
}
