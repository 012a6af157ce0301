/*
 * Runs native audio effects as units of the sound library and keeps the list of effects that the
 * plug-in libraries offer. A wrapper turns an effect's definition into a library description, and
 * CreateDSP pairs a new unit with a state record that the callbacks find again through the unit's
 * user data. The description is reference-counted between the wrapper and its units, so it
 * outlives whichever goes first. A wrapper that tracks instances also links the records into a
 * ring and releases those units when it is destroyed. The master unit advances a shared sample
 * counter, which units copy into their own records before processing.
 */
#include "Runtime/Audio/AudioPluginWrapper.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Modules/NativePluginRegistry.h"

namespace
{
// One block for the whole process: CreateDSP points each state record at it, the master unit
// advances its tick, and RefreshFromShared copies it into the records.
AudioSharedState s_SharedState{};

// The list the audio manager keeps.
AudioPluginWrapper** s_List = nullptr;
int32_t s_ListCount = 0;
int32_t s_ListCapacity = 0;

// Drops one reference and frees the description with the last. fetch_sub answers the old value: a
// wrapper with two live units holds 3, and only the call that sees 1 goes on to free.
void ReleaseDescription(AudioEffectDescription* description)
{
    if (description->referenceCount.fetch_sub(1) != 1)
        return;
    FMOD_DSP_DESCRIPTION& unit = description->unitDescription;
    // The definition's parameter table points at these same texts, so they are freed once, here,
    // and not again with that table.
    for (int i = 0; i < unit.numparameters; ++i)
        TAVIX_FREE(kMemAudio, const_cast<char*>(unit.paramdesc[i].description));
    TAVIX_FREE(kMemAudio, unit.paramdesc);
    TAVIX_FREE(kMemAudio, description->definition.parameterDefinitions);
    // The object was built by placement new in a raw block, so it is destroyed by hand before the
    // block is freed.
    description->~AudioEffectDescription();
    TAVIX_FREE(kMemAudio, description);
}

// Takes a record out of its ring and leaves it linked to itself. Unlinking it again, or unlinking
// a record that never joined a ring, therefore changes nothing, and callers need not check.
void Unlink(AudioEffectState* state)
{
    state->ringPrevious->ringNext = state->ringNext;
    state->ringNext->ringPrevious = state->ringPrevious;
    state->ringPrevious = state->ringNext = state;
}

// The unit's state record, or the library's answer when it has none.
FMOD_RESULT GetState(FMOD_DSP_STATE* dspState, AudioEffectState** out)
{
    void* userData = nullptr;
    const FMOD_RESULT result = reinterpret_cast<FMOD::DSP*>(dspState->instance)->getUserData(&userData);
    if (result != FMOD_OK)
        return result;
    *out = static_cast<AudioEffectState*>(userData);
    return *out != nullptr ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

// An effect answers 0 for success; anything else reaches the library as
// "unsupported".
FMOD_RESULT EffectResult(int32_t result) { return result == 0 ? FMOD_OK : FMOD_ERR_UNSUPPORTED; }

void RefreshFromShared(AudioEffectState* state)
{
    const AudioSharedState& shared = *state->sharedState;
    // The two lowest bits come from the shared flags and the rest stay the unit's own: flags 6
    // with shared flags 1 give 4 | 1 = 5. A per-unit flag must therefore lie above those two bits.
    // The relaxed loads promise no consistency between the fields, which may come from different
    // moments.
    state->flags = (state->flags & ~3u) | (shared.stateFlags.load(std::memory_order_relaxed) & 3u);
    state->currentDSPTick = shared.dspTick.load(std::memory_order_relaxed);
    state->sampleRate = uint32_t(shared.sampleRate.load(std::memory_order_relaxed));
    state->dspBufferLength = uint32_t(shared.dspBufferLength.load(std::memory_order_relaxed));
}

// Runs inside the createDSP call made by CreateDSP, which has already filled the record and passed
// it as user data. The record's unit pointer is still null at this point, so an effect's create
// function can't use it.
FMOD_RESULT UnitCreate(FMOD_DSP_STATE* dspState)
{
    AudioEffectState* state;
    FMOD_RESULT result = GetState(dspState, &state);
    if (result != FMOD_OK)
        return result;
    RefreshFromShared(state);
    const AudioEffectDefinition& definition = state->description->definition;
    if ((definition.flags & kAudioEffectIsSpatializer) != 0)
    {
        // Two identity matrices (listener and source) before the effect sees it.
        state->spatializerData = static_cast<float*>(TAVIX_MALLOC(kMemAudio, kSpatializerDataSize));
        memset(state->spatializerData, 0, kSpatializerDataSize);
        // Index m * 16 + d * 5 walks the diagonal of each 4x4 matrix: 0, 5, 10, 15 for the first
        // and 16, 21, 26, 31 for the second.
        for (int m = 0; m < 2; ++m)
            for (int d = 0; d < 4; ++d)
                state->spatializerData[m * 16 + d * 5] = 1.0f;
    }
    result = definition.create != nullptr ? EffectResult(definition.create(state)) : FMOD_OK;
    dspState->plugindata = state;
    return result;
}

// Ends a unit's record, whoever released the unit. The effect's release function runs first, while
// the record and description are still whole; its answer is ignored. Unlinking must come before
// the free, since the wrapper's destructor walks the ring and waits for the record to leave it.
FMOD_RESULT UnitRelease(FMOD_DSP_STATE* dspState)
{
    AudioEffectState* state;
    const FMOD_RESULT result = GetState(dspState, &state);
    if (result != FMOD_OK)
        return result;
    reinterpret_cast<FMOD::DSP*>(dspState->instance)->setUserData(nullptr);
    // A reference into the shared description, so it must not be used after ReleaseDescription
    // below, which may free it.
    const AudioEffectDefinition& definition = state->description->definition;
    if (definition.release != nullptr)
        definition.release(state);
    TAVIX_FREE(kMemAudio, state->spatializerData);
    Unlink(state);
    ReleaseDescription(state->description);
    TAVIX_FREE(kMemAudio, state);
    return FMOD_OK;
}

FMOD_RESULT UnitReset(FMOD_DSP_STATE* dspState)
{
    AudioEffectState* state;
    const FMOD_RESULT result = GetState(dspState, &state);
    if (result != FMOD_OK)
        return result;
    const AudioEffectDefinition& definition = state->description->definition;
    return definition.reset != nullptr ? EffectResult(definition.reset(state)) : FMOD_OK;
}

FMOD_RESULT UnitRead(FMOD_DSP_STATE* dspState, float* in, float* out, unsigned int length, int inChannels,
                     int outChannels)
{
    AudioEffectState* state;
    const FMOD_RESULT result = GetState(dspState, &state);
    if (result != FMOD_OK)
        return result;
    RefreshFromShared(state);
    const AudioEffectDefinition& definition = state->description->definition;
    // Needs both a buffer from the caller and the flag that CreateDSP sets for effects declaring
    // aux use.
    const bool aux = state->auxBuffer != nullptr && (state->flags & kAudioEffectStateAuxBuffer) != 0;
    const size_t auxBytes = size_t(length) * size_t(inChannels > 0 ? inChannels : 0) * sizeof(float);
    // A gap in the tick line means the aux buffer holds a stale block: clear it
    // first; otherwise it is cleared for the next block once processed.
    const bool contiguous = state->currentDSPTick - state->previousDSPTick == length;
    if (aux && !contiguous)
        memset(state->auxBuffer, 0, auxBytes);
    FMOD_RESULT processed = FMOD_OK;
    if (definition.process != nullptr)
        processed = EffectResult(definition.process(state, in, out, length, inChannels, outChannels));
    if (aux && contiguous)
        memset(state->auxBuffer, 0, auxBytes);
    // Stored even when the effect reports an error, so a failed block doesn't look like a gap to
    // the next read.
    state->previousDSPTick = state->currentDSPTick;
    return processed;
}

FMOD_RESULT UnitSetPosition(FMOD_DSP_STATE* dspState, unsigned int position)
{
    AudioEffectState* state;
    const FMOD_RESULT result = GetState(dspState, &state);
    if (result != FMOD_OK)
        return result;
    const AudioEffectDefinition& definition = state->description->definition;
    return definition.setPosition != nullptr ? EffectResult(definition.setPosition(state, position)) : FMOD_OK;
}

FMOD_RESULT UnitSetParameter(FMOD_DSP_STATE* dspState, int index, float value)
{
    AudioEffectState* state;
    const FMOD_RESULT result = GetState(dspState, &state);
    if (result != FMOD_OK)
        return result;
    const AudioEffectDefinition& definition = state->description->definition;
    return definition.setFloatParameter != nullptr ? EffectResult(definition.setFloatParameter(state, index, value))
                                                   : FMOD_OK;
}

// Without a getter the call still succeeds, and value and text are left as the library passed
// them.
FMOD_RESULT UnitGetParameter(FMOD_DSP_STATE* dspState, int index, float* value, char* text)
{
    AudioEffectState* state;
    const FMOD_RESULT result = GetState(dspState, &state);
    if (result != FMOD_OK)
        return result;
    const AudioEffectDefinition& definition = state->description->definition;
    return definition.getFloatParameter != nullptr
               ? EffectResult(definition.getFloatParameter(state, index, value, text))
               : FMOD_OK;
}

// Always answers an owned, terminated copy; null becomes an empty text. ReleaseDescription can
// therefore free each parameter's text without asking where it came from.
char* CopyText(const char* text)
{
    const size_t length = text != nullptr ? strlen(text) : 0;
    char* copy = static_cast<char*>(TAVIX_MALLOC(kMemAudio, length + 1));
    if (length != 0)
        memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// Copies the definition, its parameter table and the parameter texts into memory the description
// owns, then fills in the library's form of the same data. Parameter names and labels are cut to
// the library's field sizes. The count starts at 0; the wrapper's constructor takes the first
// reference.
AudioEffectDescription* BuildDescription(const AudioEffectDefinition& definition)
{
    void* block = TAVIX_MALLOC(kMemAudio, sizeof(AudioEffectDescription));
    memset(block, 0, sizeof(AudioEffectDescription));
    AudioEffectDescription* description = new (block) AudioEffectDescription();
    description->definition = definition;
    FMOD_DSP_DESCRIPTION& unit = description->unitDescription;
    memset(&unit, 0, sizeof(unit));
    // Copies at most one byte less than the field holds; the zeroed structure supplies the
    // terminator.
    memcpy(unit.name, definition.name, strnlen(definition.name, sizeof(unit.name) - 1));
    const int32_t count = int32_t(definition.numParameters);
    unit.numparameters = count;
    // At least one element is allocated even without parameters, so both tables are real blocks
    // for ReleaseDescription to free.
    unit.paramdesc = static_cast<FMOD_DSP_PARAMETERDESC*>(
        TAVIX_MALLOC(kMemAudio, sizeof(FMOD_DSP_PARAMETERDESC) * size_t(count > 0 ? count : 1)));
    // Until this line the copied definition still points at the caller's table. Replacing it keeps
    // ReleaseDescription from freeing memory that isn't ours.
    description->definition.parameterDefinitions = static_cast<AudioEffectParameterDefinition*>(
        TAVIX_MALLOC(kMemAudio, sizeof(AudioEffectParameterDefinition) * size_t(count > 0 ? count : 1)));
    memset(unit.paramdesc, 0, sizeof(FMOD_DSP_PARAMETERDESC) * size_t(count > 0 ? count : 1));
    for (int32_t i = 0; i < count; ++i)
    {
        const AudioEffectParameterDefinition& parameter = definition.parameterDefinitions[i];
        description->definition.parameterDefinitions[i] = parameter;
        FMOD_DSP_PARAMETERDESC& out = unit.paramdesc[i];
        out.min = parameter.min;
        out.max = parameter.max;
        out.defaultval = parameter.defaultValue;
        memcpy(out.name, parameter.name, sizeof(out.name));
        out.name[sizeof(out.name) - 1] = '\0';
        memcpy(out.label, parameter.unit, sizeof(out.label));
        out.label[sizeof(out.label) - 1] = '\0';
        out.description = CopyText(parameter.description);
        description->definition.parameterDefinitions[i].description = out.description;
    }
    unit.create = &UnitCreate;
    unit.release = &UnitRelease;
    unit.reset = &UnitReset;
    unit.read = &UnitRead;
    unit.setposition = &UnitSetPosition;
    unit.setparameter = &UnitSetParameter;
    unit.getparameter = &UnitGetParameter;
    description->referenceCount.store(0);
    return description;
}

// A zeroed record in a ring of its own. It serves both as a unit's record and as a wrapper's
// sentinel.
AudioEffectState* NewState()
{
    AudioEffectState* state = static_cast<AudioEffectState*>(TAVIX_MALLOC(kMemAudio, sizeof(AudioEffectState)));
    memset(state, 0, sizeof(AudioEffectState));
    state->ringPrevious = state->ringNext = state;
    return state;
}

// The master unit: counts mixed samples on the engine's DSP time line.
int32_t MasterProcess(AudioEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                      int32_t /*outChannels*/)
{
    // Counts sample frames, not single values: a block of 1024 at 2 channels adds 1024 to the
    // tick, while the copy below moves 2048 floats.
    state->sharedState->dspTick.fetch_add(length, std::memory_order_relaxed);
    // When the library mixes in place the samples are already where they belong, and memcpy must
    // not be given overlapping blocks.
    if (in != out && inChannels > 0)
        memcpy(out, in, size_t(length) * size_t(inChannels) * sizeof(float));
    return 0;
}

AudioEffectDefinition MakeMasterDefinition()
{
    AudioEffectDefinition definition;
    // Leaves the other function pointers null and the parameter count 0, so the unit callbacks
    // take their default path and answer FMOD_OK.
    memset(&definition, 0, sizeof(definition));
    definition.structSize = kAudioEffectDefinitionSize;
    definition.paramStructSize = 64;
    strncpy(definition.name, "MasterDSP", sizeof(definition.name) - 1);
    definition.process = &MasterProcess;
    return definition;
}
}

AudioSharedState& GetAudioSharedState() { return s_SharedState; }

const AudioEffectDefinition& GetMasterDSPDefinition()
{
    static const AudioEffectDefinition definition = MakeMasterDefinition();
    return definition;
}

// With trackInstances, the sentinel heads a ring of the wrapper's units and the destructor
// releases them. Without it, units are left to whoever created them and merely keep the
// description alive.
AudioPluginWrapper::AudioPluginWrapper(const AudioEffectDefinition& definition, bool trackInstances)
    : m_Description(BuildDescription(definition)), m_Sentinel(trackInstances ? NewState() : nullptr)
{
    m_Description->referenceCount.store(1);
}

AudioPluginWrapper::~AudioPluginWrapper()
{
    if (m_Sentinel != nullptr)
    {
        // Each release runs the release callback, which unlinks the record.
        while (m_Sentinel->ringNext != m_Sentinel)
        {
            // Read afresh from the sentinel on each pass, because a successful release frees the
            // record.
            AudioEffectState* state = m_Sentinel->ringNext;
            FMOD::DSP* unit = state->unit;
            if (unit == nullptr || unit->release() != FMOD_OK)
                Unlink(state);  // not the library's any more: leave it to its owner
        }
        TAVIX_FREE(kMemAudio, m_Sentinel);
    }
    // Gives up only the wrapper's own reference; units that are still alive keep the description
    // until their release callback runs.
    ReleaseDescription(m_Description);
}

// Answers a new unit, or null when there is no System or the library refuses. The caller keeps
// ownership of auxBuffer and hostData, which the record only points at. auxBuffer must be large
// enough for a whole block, since UnitRead clears length * inChannels floats in it.
FMOD::DSP* AudioPluginWrapper::CreateDSP(FMOD::System* system, void* hostData, float* auxBuffer,
                                         float** spatializerData)
{
    if (system == nullptr)
        return nullptr;
    // A built-in type needs no record: it isn't tracked in the ring, and the host data, aux buffer
    // and spatializer arguments are not used.
    if (m_BuiltinDSPType != 0)
    {
        FMOD::DSP* unit = nullptr;
        return system->createDSPByType(m_BuiltinDSPType, &unit) == FMOD_OK ? unit : nullptr;
    }
    AudioEffectState* state = NewState();
    state->structSize = kAudioEffectStateSize;
    state->description = m_Description;
    // The unit's own reference, given back by UnitRelease or by the failure path below.
    m_Description->referenceCount.fetch_add(1);
    state->auxBuffer = auxBuffer;
    state->hostData = hostData;
    state->sharedState = &s_SharedState;
    state->hostVersion = kAudioEffectHostVersion;
    if ((m_Description->definition.flags & kAudioEffectUsesAuxBuffer) != 0)
        state->flags |= kAudioEffectStateAuxBuffer;
    if (m_Sentinel != nullptr)
    {
        // Inserted just before the sentinel, at the tail, so the destructor meets the oldest unit
        // first.
        state->ringPrevious = m_Sentinel->ringPrevious;
        state->ringNext = m_Sentinel;
        m_Sentinel->ringPrevious->ringNext = state;
        m_Sentinel->ringPrevious = state;
    }
    // The library hands the description's user data to the new unit.
    m_Description->unitDescription.userdata = state;
    FMOD::DSP* unit = nullptr;
    const FMOD_RESULT result = system->createDSP(&m_Description->unitDescription, &unit);
    m_Description->unitDescription.userdata = nullptr;
    if (result != FMOD_OK || unit == nullptr)
    {
        // The library drops a unit whose create failed without releasing it:
        // the record (and a spatializer block the create made) is still ours.
        Unlink(state);
        TAVIX_FREE(kMemAudio, state->spatializerData);
        ReleaseDescription(m_Description);
        TAVIX_FREE(kMemAudio, state);
        return nullptr;
    }
    state->unit = unit;
    // The caller's pointer is written only for a spatializer; otherwise it keeps its old value, so
    // set it to null before the call.
    if (spatializerData != nullptr && state->spatializerData != nullptr)
        *spatializerData = state->spatializerData;
    return unit;
}

// Brings the list in line with what the plug-in libraries offer now: mark the entries to keep, add
// wrappers for new names, then drop the rest. The returned array is the internal one. It may move
// or lose entries at the next refresh and is gone after ClearList, so don't hold on to it.
AudioPluginWrapper** AudioPluginWrapper::RefreshList(int32_t* count)
{
    AudioManager* manager = GetAudioManagerPtr();
    // The list itself is left alone here; existing wrappers stay until a later refresh or
    // ClearList.
    if (manager == nullptr || manager->m_DisableAudio)
    {
        *count = 0;
        return nullptr;
    }
    if (s_List == nullptr)
    {
        s_ListCapacity = 1024;
        s_List = static_cast<AudioPluginWrapper**>(
            TAVIX_MALLOC(kMemDynamicArray, sizeof(AudioPluginWrapper*) * size_t(s_ListCapacity)));
    }
    // Built-in wrappers are never offered by a library, so they are marked up front; the others
    // must be matched again below.
    for (int32_t i = 0; i < s_ListCount; ++i)
        s_List[i]->m_Keep = s_List[i]->m_BuiltinDSPType != 0;
    const int32_t libraries = GetNativePluginCount();
    for (int32_t library = 0; library < libraries; ++library)
    {
        void** definitions = nullptr;
        const int32_t offered = GetNativePluginAudioEffectDefinitions(library, &definitions);
        for (int32_t d = 0; d < offered && definitions != nullptr; ++d)
        {
            const AudioEffectDefinition* definition = static_cast<const AudioEffectDefinition*>(definitions[d]);
            if (definition == nullptr)
                continue;
            bool matched = false;
            // The name is the identity. A second definition with the same name, even from another
            // library, adds no wrapper, and the existing one keeps the definition it was built
            // from.
            for (int32_t i = 0; i < s_ListCount; ++i)
                if (strncmp(s_List[i]->GetDefinition().name, definition->name, sizeof(definition->name)) == 0)
                {
                    s_List[i]->m_Keep = true;
                    matched = true;
                }
            if (matched)
                continue;
            AudioPluginWrapper* wrapper = TAVIX_NEW(AudioPluginWrapper, kMemAudio)(*definition, true);
            if (wrapper->m_Failed)
            {
                TAVIX_DELETE(wrapper, kMemAudio);
                continue;
            }
            if (s_ListCount == s_ListCapacity)
            {
                s_ListCapacity *= 2;
                s_List = static_cast<AudioPluginWrapper**>(
                    TAVIX_REALLOC(kMemDynamicArray, s_List, sizeof(AudioPluginWrapper*) * size_t(s_ListCapacity)));
            }
            // Nothing here marks a new wrapper, so the value m_Keep starts with decides whether
            // the sweep below spares it.
            s_List[s_ListCount++] = wrapper;
        }
    }
    for (int32_t i = 0; i < s_ListCount;)
    {
        if (s_List[i]->m_Keep)
        {
            ++i;
            continue;
        }
        TAVIX_DELETE(s_List[i], kMemAudio);
        // The last entry fills the hole and i stays put so that it is checked too: dropping B from
        // A, B, C, D leaves A, D, C. The order of the list is therefore not stable.
        s_List[i] = s_List[--s_ListCount];
    }
    *count = s_ListCount;
    return s_ListCount != 0 ? s_List : nullptr;
}

// Appends to the caller's array: count goes in as the number already there, and capacity is the
// size of the whole array. With count 1 and capacity 4, at most three are added; further
// spatializers are left out silently.
void AudioPluginWrapper::CollectSpatializers(AudioPluginWrapper** list, int32_t* count, int32_t capacity)
{
    int32_t refreshed = 0;
    AudioPluginWrapper** wrappers = RefreshList(&refreshed);
    for (int32_t i = 0; i < refreshed && *count < capacity; ++i)
        if (wrappers[i]->IsSpatializer())
            list[(*count)++] = wrappers[i];
}

// Deletes all wrappers, built-in ones included, which also releases the units they track.
// Resetting the pointer and both numbers lets the next RefreshList start again with a new array.
void AudioPluginWrapper::ClearList()
{
    for (int32_t i = 0; i < s_ListCount; ++i)
        TAVIX_DELETE(s_List[i], kMemAudio);
    TAVIX_FREE(kMemDynamicArray, s_List);
    s_List = nullptr;
    s_ListCount = 0;
    s_ListCapacity = 0;
}
