#pragma once
// A script behaviour's audio filter: one effect unit whose read callback
// hands every mix block to the script's OnAudioFilterRead(float[], int) and
// passes the script's output on. The unit sits on a source's wet group or
// under a listener, or a clip-less source plays it as its sound. It is made
// bypassed (the behaviour's enable lifts that) and re-made on demand after
// Cleanup.
//
// Main thread, except readCallback (the mixer thread). The library runs unit
// reads with its System lock held and takes that lock to release a unit, so
// Cleanup returns only after a running callback ended.

#include <atomic>
#include <cstddef>

#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Platform/FMOD/SoundLibrary.h"

// Logged by whichever of a source and a listener on one object finds the
// other already holding the filter's unit.
extern const char* const kAudioFilterOwnerConflict;

class AudioListener;
class AudioSource;
class MonoBehaviour;

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour* owner);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // Makes the unit (bypassed) unless audio is disabled or it exists.
    void Init();
    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const { return m_DSP; }
    // Stops a source playing the unit (with its one-shots) and releases it.
    void Cleanup();

    MonoBehaviour* GetOwner() const { return m_Owner; }
    // Sets the unit's bypass as the behaviour's enable (false) or disable
    // (true) asks, and the enable the read callback goes by.
    void SetOwnerEnabledBypass(bool bypass);
    bool IsInCallback() const { return m_InCallback.load(std::memory_order_relaxed); }

    static FMOD_RESULT readCallback(FMOD_DSP_STATE* state, float* inbuffer, float* outbuffer, unsigned int length,
                                    int inchannels, int outchannels);

    // Kept by the audio manager across a restart of the System.
    bool m_SavedBypassState = false;
    // Who uses the unit: a source playing it as its sound, a listener
    // holding it under its group (each null when none).
    AudioSource* m_PlayingSource = nullptr;
    AudioListener* m_UsingListener = nullptr;

private:
    // Runs the script on one block: true when its output was written (the
    // caller passes the block through otherwise).
    bool Process(const float* inbuffer, float* outbuffer, size_t count, int channels);

    ScriptingDomain* m_Domain = nullptr;
    FMOD::DSP* m_DSP = nullptr;
    MonoBehaviour* m_Owner;
    std::atomic<bool> m_InCallback{false};
    // The owner's enable as the main thread last gave it (at Init and each
    // enable or disable): the mixer thread reads this copy, not the
    // behaviour's own flag, which the main thread writes without a lock.
    std::atomic<bool> m_OwnerEnabled{false};
};
