/*
 * Runs a script's audio read method inside the sound library's mix. Init creates the unit with the
 * filter as its user data; on the mixer thread readCallback gets the filter back from there, and
 * Process copies the block into a shared script array, invokes the method and copies the result
 * out. The main and mixer threads meet in two atomics and in the script buffer set's filter lock.
 * Cleanup detaches the users and releases the unit, after which GetOrCreateDSP builds a new one.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include <cstring>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptBufferSet.h"
#include "Runtime/Audio/SoundThreadAttachment.h"
#include "Runtime/Audio/sound/SoundErrors.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"

namespace
{
constexpr const char* kFilterFile = "Runtime/Audio/AudioCustomFilter";
}

const char* const kAudioFilterOwnerConflict =
    "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass are "
    "instantiated separately, the custom script DSP filter components may only be used by either the AudioSource or "
    "AudioListener at a time. In this case it was attached to the AudioListener first, so it remains connected to "
    "this.";

AudioCustomFilter::AudioCustomFilter(MonoBehaviour* owner) : m_Owner(owner) { Init(); }

AudioCustomFilter::~AudioCustomFilter() { Cleanup(); }

void AudioCustomFilter::Init()
{
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return;
    if (m_DSP == nullptr)
    {
        FMOD_DSP_DESCRIPTION description{};
        description.read = &AudioCustomFilter::readCallback;
        description.userdata = this;
        // A failed creation leaves the pointer null, so the next GetOrCreateDSP tries again.
        if (CheckSoundResult(system->createDSP(&description, &m_DSP), kFilterFile, 71,
                             "GetAudioManager().GetFMODSystem()->createDSP(&dspdesc, &m_DSP)") != FMOD_OK)
            m_DSP = nullptr;
        // Made silent-through; the behaviour's enable lifts the bypass.
        if (m_DSP != nullptr)
            m_DSP->setBypass(true);
    }
    // Reached also when the unit already exists, so another Init refreshes the enable copy and the
    // script domain.
    m_OwnerEnabled.store(m_Owner != nullptr && m_Owner->GetEnabled(), std::memory_order_relaxed);
    m_Domain = ScriptingGetDomain();
    // The arrays are made here, on the main thread, rather than by the
    // first block on the mixer thread.
    manager->GetScriptBufferSet();
}

FMOD::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        Init();
    return m_DSP;
}

void AudioCustomFilter::SetOwnerEnabledBypass(bool bypass)
{
    m_OwnerEnabled.store(!bypass, std::memory_order_relaxed);
    if (m_DSP != nullptr)
        m_DSP->setBypass(bypass);
}

void AudioCustomFilter::Cleanup()
{
    if (m_DSP == nullptr)
        return;
    // The source is stopped while the unit still exists, so that no channel is left playing a
    // released one.
    if (m_PlayingSource != nullptr)
        m_PlayingSource->Stop(true);
    m_PlayingSource = nullptr;
    m_UsingListener = nullptr;
    CheckSoundResult(m_DSP->release(), kFilterFile, 92, "m_DSP->release()");
    m_DSP = nullptr;
}

FMOD_RESULT AudioCustomFilter::readCallback(FMOD_DSP_STATE* state, float* inbuffer, float* outbuffer,
                                            unsigned int length, int inchannels, int /*outchannels*/)
{
    void* userData = nullptr;
    reinterpret_cast<FMOD::DSP*>(state->instance)->getUserData(&userData);
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData);
    // Samples over all channels: 1024 frames of stereo give 2048 floats. A negative channel count
    // gives 0, and then nothing is processed or copied.
    const size_t count = size_t(length) * size_t(inchannels > 0 ? inchannels : 0);
    // A block the script did not process passes through as it came: the
    // library does not fill the output for us.
    if ((filter == nullptr || !filter->Process(inbuffer, outbuffer, count, inchannels)) && outbuffer != inbuffer &&
        count != 0)
        std::memcpy(outbuffer, inbuffer, count * sizeof(float));
    return FMOD_OK;
}

bool AudioCustomFilter::Process(const float* inbuffer, float* outbuffer, size_t count, int channels)
{
    AudioManager* manager = GetAudioManagerPtr();
    // The upper bound on count keeps the int32_t cast for the array length below from overflowing.
    if (manager == nullptr || m_Owner == nullptr || !m_OwnerEnabled.load(std::memory_order_relaxed) ||
        count == 0 || count > size_t(INT32_MAX))
        return false;
    MonoBehaviour& behaviour = *m_Owner;
    ScriptingMethod* method = behaviour.GetMethod(kSlotOnAudioFilterRead);
    ScriptingObject* instance = behaviour.GetInstance();
    // The mixer thread belongs to the library, so it has to be attached to the script domain
    // before it touches an array or invokes a method. The attachment comes last, after the cheaper
    // tests.
    if (method == nullptr || instance == nullptr || !AttachSoundThreadToScripts(m_Domain))
        return false;

    m_InCallback.store(true, std::memory_order_relaxed);
    bool written = false;
    {
        ScriptBufferSet& buffers = manager->GetScriptBufferSet();
        // Held from filling the array until its result is copied out: filters share the buffer
        // set, and another block written in between would replace these samples.
        Mutex::AutoLock lock(buffers.filterLock);
        ScriptingArray* array = buffers.GetFilterArray(int32_t(count));
        float* samples = array != nullptr
                             ? static_cast<float*>(ScriptingArrayElementAddress(array, 0, int32_t(sizeof(float))))
                             : nullptr;
        if (samples != nullptr)
        {
            std::memcpy(samples, inbuffer, count * sizeof(float));
            ScriptingInvocation invocation(method);
            invocation.object = instance;
            invocation.objectInstanceID = behaviour.GetInstanceID();
            invocation.Arguments().AddArray(reinterpret_cast<ScriptingObjectPtr>(array));
            invocation.Arguments().AddInt(channels);
            ScriptingException* exception = nullptr;
            invocation.Invoke(&exception);
            // After an exception outbuffer is untouched and false is returned, so readCallback
            // passes the input through instead of a half-processed block.
            if (exception == nullptr)
            {
                std::memcpy(outbuffer, samples, count * sizeof(float));
                written = true;
            }
        }
    }
    m_InCallback.store(false, std::memory_order_relaxed);
    return written;
}
