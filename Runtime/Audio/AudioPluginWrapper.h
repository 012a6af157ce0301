#pragma once
// Effects written against the engine's native effect interface (the engine's
// own "MasterDSP" unit and any effect or spatializer a native plug-in library
// registers) run inside the sound library as wrapped units: the definition is
// turned into a library unit description whose seven callbacks forward to the
// effect with a per-unit AudioEffectState.
//
// Threads: wrappers are built and units created on the main thread; the unit
// callbacks run on the library's mixer thread and read AudioSharedState
// without a lock (its fields are atomics).

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Platform/FMOD/SoundLibrary.h"

// Process-wide state every effect sees through AudioEffectState::sharedState.
// The layout is part of the effect interface: tick at 0, flags at 8, rate at
// 12, buffer length at 16.
struct AudioSharedState
{
    std::atomic<uint64_t> dspTick;
    std::atomic<uint32_t> stateFlags;  // bit 0: an audio update ran; bit 1: player paused
    std::atomic<int32_t> sampleRate;
    std::atomic<int32_t> dspBufferLength;
};
static_assert(sizeof(std::atomic<uint64_t>) == 8 && sizeof(std::atomic<uint32_t>) == 4, "lock-free plain words");
static_assert(offsetof(AudioSharedState, stateFlags) == 8 && offsetof(AudioSharedState, sampleRate) == 12 &&
                  offsetof(AudioSharedState, dspBufferLength) == 16,
              "effects read the shared state at fixed offsets");

AudioSharedState& GetAudioSharedState();

struct AudioEffectState;
struct AudioEffectParameterDefinition;

typedef int32_t (*AudioEffectCreate)(AudioEffectState* state);
typedef int32_t (*AudioEffectRelease)(AudioEffectState* state);
typedef int32_t (*AudioEffectReset)(AudioEffectState* state);
typedef int32_t (*AudioEffectProcess)(AudioEffectState* state, float* inBuffer, float* outBuffer, uint32_t length,
                                      int32_t inChannels, int32_t outChannels);
typedef int32_t (*AudioEffectSetPosition)(AudioEffectState* state, uint32_t position);
typedef int32_t (*AudioEffectSetFloatParameter)(AudioEffectState* state, int32_t index, float value);
typedef int32_t (*AudioEffectGetFloatParameter)(AudioEffectState* state, int32_t index, float* value, char* text);
typedef int32_t (*AudioEffectGetFloatBuffer)(AudioEffectState* state, const char* name, float* buffer,
                                             int32_t count);

enum
{
    kAudioEffectDefinitionSize = 136,
    kAudioEffectStateSize = 80,
    kAudioEffectHostVersion = 0x10300,
    kSpatializerDataSize = 152,
    // Definition flags.
    kAudioEffectUsesAuxBuffer = 1 << 0,
    kAudioEffectIsSpatializer = 1 << 1,
    // State flags beside the shared flag bits 0-1.
    kAudioEffectStateAuxBuffer = 1 << 3,
};

// One parameter of an effect: 64 bytes.
struct AudioEffectParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float min;
    float max;
    float defaultValue;
    uint8_t reserved[12];
};
static_assert(sizeof(AudioEffectParameterDefinition) == 64, "a parameter definition is 64 bytes");

// An effect as its author describes it: 136 bytes.
struct AudioEffectDefinition
{
    uint32_t structSize;
    uint32_t paramStructSize;
    uint32_t headerWords[3];
    uint32_t numParameters;
    uint64_t flags;
    char name[32];
    AudioEffectCreate create;
    AudioEffectRelease release;
    AudioEffectReset reset;
    AudioEffectProcess process;
    AudioEffectSetPosition setPosition;
    AudioEffectParameterDefinition* parameterDefinitions;
    AudioEffectSetFloatParameter setFloatParameter;
    AudioEffectGetFloatParameter getFloatParameter;
    AudioEffectGetFloatBuffer getFloatBuffer;
};
static_assert(sizeof(AudioEffectDefinition) == kAudioEffectDefinitionSize, "a definition is 136 bytes");
static_assert(offsetof(AudioEffectDefinition, name) == 32 && offsetof(AudioEffectDefinition, create) == 64 &&
                  offsetof(AudioEffectDefinition, getFloatBuffer) == 128,
              "definition offsets are part of the effect interface");

struct AudioEffectDescription;

// What an effect callback receives. The first 80 bytes are the effect's view;
// the rest is the host's.
struct AudioEffectState
{
    uint32_t structSize;
    uint32_t sampleRate;
    uint64_t currentDSPTick;
    uint64_t previousDSPTick;
    float* auxBuffer;
    void* hostData;
    uint32_t flags;
    uint32_t pad0;
    AudioSharedState* sharedState;
    float* spatializerData;
    uint32_t dspBufferLength;
    uint32_t hostVersion;
    uint8_t reservedVisible[8];
    uint8_t reserved[32];
    AudioEffectState* ringPrevious;
    AudioEffectState* ringNext;
    AudioEffectDescription* description;
    FMOD::DSP* unit;
};
static_assert(offsetof(AudioEffectState, flags) == 40 && offsetof(AudioEffectState, sharedState) == 48 &&
                  offsetof(AudioEffectState, spatializerData) == 56 && offsetof(AudioEffectState, hostVersion) == 68 &&
                  offsetof(AudioEffectState, ringPrevious) == 112 && offsetof(AudioEffectState, description) == 128 &&
                  offsetof(AudioEffectState, unit) == 136,
              "state offsets are part of the effect interface");

// The library description built from a definition, shared (counted) by the
// wrapper and every unit it made.
struct AudioEffectDescription
{
    FMOD_DSP_DESCRIPTION unitDescription;
    AudioEffectDefinition definition;
    std::atomic<int32_t> referenceCount;
};

class AudioPluginWrapper
{
public:
    // Builds the description; trackInstances keeps every unit in a ring so the
    // destructor can release them.
    AudioPluginWrapper(const AudioEffectDefinition& definition, bool trackInstances);
    ~AudioPluginWrapper();
    AudioPluginWrapper(const AudioPluginWrapper&) = delete;
    AudioPluginWrapper& operator=(const AudioPluginWrapper&) = delete;

    // A new unit of the effect (null when the library or the effect's create
    // refuses); *spatializerData gets the unit's spatializer block when asked.
    FMOD::DSP* CreateDSP(FMOD::System* system, void* hostData, float* auxBuffer, float** spatializerData);

    const AudioEffectDefinition& GetDefinition() const { return m_Description->definition; }
    const FMOD_DSP_DESCRIPTION& GetUnitDescription() const { return m_Description->unitDescription; }
    bool IsSpatializer() const { return (m_Description->definition.flags & kAudioEffectIsSpatializer) != 0; }

    // Refreshes the process-wide list against the native plug-in registry:
    // wrappers of definitions no longer offered go, new definitions get one.
    // With audio disabled: count 0 and null.
    static AudioPluginWrapper** RefreshList(int32_t* count);
    // Appends every refreshed wrapper of a spatializer.
    static void CollectSpatializers(AudioPluginWrapper** list, int32_t* count, int32_t capacity);
    // Destroys every wrapper of the list and frees it (audio manager clean-up).
    static void ClearList();

    bool m_Failed = false;
    bool m_Keep = true;
    int32_t m_BuiltinDSPType = 0;

private:
    AudioEffectDescription* m_Description;
    AudioEffectState* m_Sentinel;  // null when instances are not tracked
};

// The master unit's definition: counts the mixed samples into the shared tick
// counter and passes the block through unchanged.
const AudioEffectDefinition& GetMasterDSPDefinition();
