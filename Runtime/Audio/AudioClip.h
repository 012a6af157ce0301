#pragma once
// AudioClip (class 83, base SampleClip): the clip asset scripts and audio
// sources play. An asset clip's data lie in a sample bank named by
// m_Resource; a preloaded clip has its sound opened right after its data are
// read (the loading thread's after-read hook) and handed to the sound
// manager at AwakeFromLoad; the others get it when loaded or first played.
//
// Clips fed at run time by a download or a movie ("legacy" clips) keep a
// legacy record and get their sound through callbacks the sound library
// calls on its own threads: the four download file callbacks read the
// download under its lock, the movie's PCM read takes bytes from the clip's
// queue under one process-wide mutex. A script-filled clip's stream (or
// sample) asks the clip's script object for its samples through two stored
// methods, called on the library's threads under the script buffer set's PCM
// lock. Callbacks return codes and never throw; a sound's user data names a
// clip only when it carries the sound instance's tag.
//
// Stored form, after the name: m_LoadType, m_Channels, m_Frequency,
// m_BitsPerSample (ints), m_Length (float), m_IsTrackerFormat (bool), align;
// m_SubsoundIndex (int), m_PreloadAudioData, m_LoadInBackground, m_Legacy3D
// (bools), align; m_Resource; m_CompressionFormat (int), align. Stored clips
// are untrusted: a load type outside 0-2 reads as 0 (logged); the bank's
// path, range and sub-sound are checked where the sound is opened.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Mono/ScriptingTypes.h"

class SoundManager;
class WWW;

// The library's sound types a URL's extension names (0: unknown).
int32_t GetAudioTypeFromURL(const char* url);
// The URL's type is known and can be played here (not Ogg).
bool IsAudioTypeSupportedForURL(const char* url);

class AudioClip : public SampleClip
{
    DECLARE_OBJECT_CLASS(AudioClip, SampleClip, kClassAudioClip)
public:
    // What a clip fed at run time keeps (one block, freed with the clip).
    struct LegacyData
    {
        int32_t audioType = 0;  // the library's sound type
        int32_t format = 0;     // the library's sample format of script-filled clips
        // Bytes a movie decoder handed over, consumed by the movie's PCM
        // read; under the process-wide queue mutex.
        std::vector<uint8_t, StlAllocator<uint8_t, kMemAudioData>> queuedData;
        int32_t scriptCreated = 0;
        int32_t lengthSamples = 0;
        bool streamFromScript = true;
        WWW* download = nullptr;  // one reference held while attached
        bool external = false;    // a download or a movie feeds the clip
        const void* movie = nullptr;
        // What the library's threads call scripts with: the domain they
        // attach to and the clip's reader (float[]) and position (int)
        // methods, called on the clip's script object. The sound's creation
        // fills those still unset (the current domain, the engine's
        // AudioClip callbacks).
        ScriptingDomain* scriptDomain = nullptr;
        ScriptingMethod* pcmReaderMethod = nullptr;
        ScriptingMethod* pcmSetPositionMethod = nullptr;
        bool streamDownload = false;
        bool compressedDownload = false;
    };

    AudioClip(int32_t memoryLabel, int32_t creationMode);

    void CheckConsistency() override;
    // Loading thread, right after the data were read: a preloaded clip's
    // sound instance is opened (not yet handed to the manager).
    void AwakeFromLoadThreaded() override;
    // Hands the preloaded instance to the sound manager, or (without one,
    // or when not loaded from disk) loads the sound now.
    void AwakeFromLoad(int32_t awakeMode) override;
    // Releases the sound, detaches a download, leaves the modified-clip list.
    void CleanupBeforeDestroy() override;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    LegacyData* CreateLegacyData();
    LegacyData* GetLegacyData() const { return legacyData; }
    bool IsLegacy() const { return legacyData != nullptr; }

    // Replaces m_Sound with the clip's sound (CreateUserSound): true when it
    // names an instance. False when audio is disabled.
    bool LoadSound();
    // The clip's sound: the resource's, a download's, a movie's or, for a
    // script-filled clip, a user sound reading the clip's script methods.
    SoundHandle CreateUserSound();
    // A channel record playing the clip (pending while the sound opens); a
    // non-zero start clock starts it at that DSP clock.
    SoundChannel CreateChannel(bool paused, uint64_t startClock = 0);
    // Seconds: m_Length for an asset clip (or with audio disabled), 0 for a
    // movie-fed clip, else the sound's length.
    float GetLength() const;

    // Attaches a download (or a movie) as the clip's feed and loads the
    // sound. False, logged, when the URL's type is unknown or cannot be
    // streamed here.
    bool InitStream(WWW* download, const void* movie, bool stream, bool compressed, int32_t audioType);
    // Moves the first bytes of the movie queue to destination when at least
    // byteCount are queued; false (nothing changed) otherwise.
    bool GetQueuedAudioData(void** destination, unsigned int byteCount);
    // Appends a movie decoder's bytes to the queue.
    void QueueAudioData(const void* data, size_t byteCount);
    // Reads the clip again from its file (the sound system's restart).
    bool ReloadFromDisk();

    // The movie-fed stream's PCM read (library thread): 0 when the queue
    // held the bytes, 54 to be asked again, 23 without a clip.
    static FMOD_RESULT moviepcmread(FMOD_SOUND* sound, void* data, unsigned int datalen);
    // A script-filled clip's reads (library threads): datalen bytes of the
    // floats its reader method writes into the PCM array (the buffer keeps
    // what it had when the script throws), and the position its position
    // method is told. 22 / 20 without a clip.
    static FMOD_RESULT ScriptPCMReadCallback(FMOD_SOUND* sound, void* data, unsigned int datalen);
    static FMOD_RESULT ScriptPCMSetPositionCallback(FMOD_SOUND* sound, int subsound, unsigned int position,
                                                    FMOD_TIMEUNIT postype);

    // Fills the sound manager's clip entries (instance ID, format, list
    // link, sound, on-demand test, unload, reload); entries already filled
    // are kept.
    static void InstallSoundManagerSeams();

    LegacyData* legacyData = nullptr;
    SoundHandle::Instance* preloadedInstance = nullptr;

    ~AudioClip() override;

private:
    // CreateUserSound's script-filled case.
    SoundHandle CreateScriptSound(SoundManager& manager);
};

// The download file callbacks a downloaded clip's sound reads through (library
// threads). The name the library passes to open is the download; its handle
// is the download, its user data a cursor over the downloaded bytes.
FMOD_RESULT AudioClipDownloadOpen(const char* name, int unicode, unsigned int* fileSize, void** handle,
                                  void** userData);
FMOD_RESULT AudioClipDownloadClose(void* handle, void* userData);
FMOD_RESULT AudioClipDownloadRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead,
                                  void* userData);
FMOD_RESULT AudioClipDownloadSeek(void* handle, unsigned int position, void* userData);

template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LoadType, "m_LoadType");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
    transfer.Align();
    transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
    transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
    transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
    transfer.Transfer(m_Legacy3D, "m_Legacy3D");
    transfer.Align();
    transfer.Transfer(m_Resource, "m_Resource");
    transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
    transfer.Align();
}
