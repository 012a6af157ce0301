/*
 * Creates, hands out and frees the managed float arrays that script audio callbacks fill. Init
 * reads the mixer's block size, replaces both arrays under both locks and pins each with a GC
 * handle. The getters then return the kept array when the requested length matches and a new one
 * otherwise.
 */
#include "Runtime/Audio/ScriptBufferSet.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjects.h"

namespace
{
ScriptingArray* NewFloatArray(int32_t length)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    return ScriptingArrayNew(manager->GetCommonScriptingClasses().single, int32_t(sizeof(float)), length);
}

ScriptingArray* KeptOrNew(ScriptingArray* kept, int32_t length)
{
    // Only an exact match reuses the kept array, since a script sees the array's length. With 2048
    // floats kept, a request for 1024 allocates; that array is not stored and gets no handle here.
    if (kept != nullptr && ScriptingArrayLength(kept) == length)
        return kept;
    return NewFloatArray(length);
}
}

ScriptBufferSet::~ScriptBufferSet()
{
    // GC handles belong to the script runtime, so once it has stopped there is nothing left to
    // free them with.
    if (IsScriptRuntimeRunning())
        Release();
}

void ScriptBufferSet::Release()
{
    if (m_PCMHandle != 0)
        ScriptingGCHandleFree(m_PCMHandle);
    if (m_FilterHandle != 0)
        ScriptingGCHandleFree(m_FilterHandle);
    // Zeroed handles make a second Release harmless, which matters because both Init and the
    // destructor call it.
    m_PCMHandle = m_FilterHandle = 0;
    m_PCMArray = m_FilterArray = nullptr;
}

void ScriptBufferSet::Init()
{
    AudioManager* audio = GetAudioManagerPtr();
    FMOD::System* system = audio != nullptr ? audio->GetFMODSystem() : nullptr;
    // Returning here leaves any existing arrays and handles as they were.
    if (system == nullptr || !IsScriptRuntimeRunning())
        return;
    // Read the System before taking our locks: a filter callback holds the
    // System's lock while it waits for the filter lock.
    unsigned int bufferLength = 0;
    int buffers = 0;
    int outputChannels = 0;
    int maxInputChannels = 0;
    system->getDSPBufferSize(&bufferLength, &buffers);
    system->getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels, nullptr, nullptr);

    Mutex::AutoLock filter(filterLock);
    Mutex::AutoLock pcm(pcmLock);
    Release();
    // Filters see the mix's blocks (output channels wide); sizing by the
    // larger input channel count would never match and cost every block an
    // array.
    m_PCMArray = NewFloatArray(kPCMArrayLength);
    // One array element per sample of a block: 1024 frames on 2 output channels give 2048 floats.
    m_FilterArray = NewFloatArray(int32_t(bufferLength) * outputChannels);
    if (m_PCMArray != nullptr)
        m_PCMHandle = ScriptingGCHandleNew(reinterpret_cast<ScriptingObject*>(m_PCMArray));
    if (m_FilterArray != nullptr)
        m_FilterHandle = ScriptingGCHandleNew(reinterpret_cast<ScriptingObject*>(m_FilterArray));
}

ScriptingArray* ScriptBufferSet::GetFilterArray(int32_t length) { return KeptOrNew(m_FilterArray, length); }
ScriptingArray* ScriptBufferSet::GetPCMArray(int32_t length) { return KeptOrNew(m_PCMArray, length); }
