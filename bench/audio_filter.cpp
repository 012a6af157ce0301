// One 1024-frame stereo block through a script filter's read callback (an
// OnAudioFilterRead that returns at once) against the runtime's invoke of
// the same method with the same array plus the two block copies around it,
// on the main (attached) thread, same run. Goal: the callback at most 1.3x
// the bare invoke; "bytes" counts what the managed side allocated over the
// measured blocks (nothing, as the filter array is reused).
#include <cstring>
#include <vector>

#include <mono/metadata/object.h>

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/ScriptBufferSet.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingMethods.h"

#include "bench/InterleavedMain.h"
#include "bench/ScriptBenchEngine.h"

namespace
{
// Measures what a script filter's read callback costs over a bare call of the same managed method.
// Both benchmarks hand a small lambda to Run, which warms it up, times it and reports managed
// allocations. They share one Engine, built by GetEngine on first use, so both work with the same
// behaviour, method, managed array and sample buffers.
constexpr unsigned kFrames = 1024;
constexpr int kChannels = 2;
// 1024 * 2 = 2048 interleaved floats, or 8192 bytes for each block copy.
constexpr size_t kSamples = kFrames * kChannels;

// Signature of a Mono unmanaged thunk for a method without arguments: the extra last parameter
// receives an exception thrown by the managed code.
typedef int64_t (*AllocatedBytes)(ScriptingException** exception);

struct Engine
{
    MonoBehaviour* behaviour = nullptr;
    FMOD::DSP* dsp = nullptr;
    ScriptingMethod* method = nullptr;
    ScriptingArray* array = nullptr;
    std::vector<float> in, out;
    AllocatedBytes allocatedBytes = nullptr;
};

// The static local runs the setup once, on the thread of the first caller, and the Engine is never
// freed. Any missing piece aborts, as the benchmark bodies use the pointers unchecked.
Engine& GetEngine()
{
    static Engine* s_Engine = [] {
        StartScriptBenchEngine({"TavixEngine.dll", "TavixBenchEngine.dll"});
        CreateAudioModule();
        AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_PULL);
        auto* audio =
            static_cast<AudioManager*>(Object::Produce(kClassAudioManager, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kAudioManager, audio);
        audio->m_SampleRate = 48000;
        // Set before AwakeFromLoad, after which the FMOD system must exist. The buffer size equals
        // the measured block, and at 48000 Hz one block is about 21.3 ms of sound.
        audio->m_DSPBufferSize = int32_t(kFrames);
        audio->AwakeFromLoad(0);
        if (audio->GetFMODSystem() == nullptr)
            std::abort();

        Engine* engine = new Engine;
        ScriptingClass* klass = FindScriptingClass("TavixBenchEngine.dll", "TavixBench", "ReturningFilter");
        GameObject* go = CreateGameObjectWithComponents("filter", "Transform", nullptr);
        engine->behaviour = static_cast<MonoBehaviour*>(
            Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        // The managed instance is made before the component is added and woken, and the filter's
        // DSP and method are asked for only after that.
        engine->behaviour->CreateInstanceForClass(klass, nullptr);
        go->AddComponentInternal(engine->behaviour);
        engine->behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
        engine->dsp = static_cast<FMOD::DSP*>(engine->behaviour->GetOrCreateAudioFilterDSP());
        engine->method = engine->behaviour->GetMethod(kSlotOnAudioFilterRead);
        engine->array = audio->GetScriptBufferSet().GetFilterArray(int32_t(kSamples));
        if (engine->dsp == nullptr || engine->method == nullptr || engine->array == nullptr)
            std::abort();
        engine->in.assign(kSamples, 0.5f);
        engine->out.assign(kSamples, 0.0f);
        ScriptingClass* equality = FindScriptingClass("TavixBenchEngine.dll", "TavixBench", "ObjectEquality");
        engine->allocatedBytes = reinterpret_cast<AllocatedBytes>(
            mono_method_get_unmanaged_thunk(ScriptingFindMethod(equality, "AllocatedBytes", 0)));
        return engine;
    }();
    return *s_Engine;
}

// Taking the lambda's own type lets the compiler inline it, so no indirect call is added to either
// side.
template<class Block>
void Run(benchmark::State& state, Block block)
{
    Engine& engine = GetEngine();
    ScriptingException* exception = nullptr;
    block(engine);  // the first call compiles
    // Read after the warm-up call, so allocations made while compiling are left out. The counter
    // is the total over the loop, not per block: 24 bytes in each of 1000 blocks would show as
    // 24000.
    const int64_t allocatedBefore = engine.allocatedBytes(&exception);
    for (auto _ : state)
    {
        block(engine);
        benchmark::DoNotOptimize(engine.out.data());
    }
    state.counters["bytes"] = double(engine.allocatedBytes(&exception) - allocatedBefore);
    // Items are frames, not samples, so 48 million items per second is 1000 times real time at 48
    // kHz.
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_InvokeWithBlockCopies_Baseline(benchmark::State& state)
{
    Run(state, [](Engine& engine) {
        float* samples = mono_array_addr(reinterpret_cast<MonoArray*>(engine.array), float, 0);
        std::memcpy(samples, engine.in.data(), kSamples * sizeof(float));
        int channels = kChannels;
        // mono_runtime_invoke takes a reference argument as the object pointer itself, but a value
        // type such as the int by address.
        void* arguments[] = {engine.array, &channels};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(engine.method, engine.behaviour->GetInstance(), arguments, &exception);
        std::memcpy(engine.out.data(), samples, kSamples * sizeof(float));
    });
}

void BM_FilterReadCallback(benchmark::State& state)
{
    Run(state, [](Engine& engine) {
        // The DSP is all the callback gets to find its behaviour by, since the plugin data is
        // null. The length it is passed is in frames, 1024, with the channel counts given
        // separately.
        FMOD_DSP_STATE dspState{reinterpret_cast<FMOD_DSP*>(engine.dsp), nullptr};
        AudioCustomFilter::readCallback(&dspState, engine.in.data(), engine.out.data(), kFrames, kChannels,
                                        kChannels);
    });
}
}

BENCHMARK(BM_InvokeWithBlockCopies_Baseline);
BENCHMARK(BM_FilterReadCallback);

// No setup happens here; the first benchmark to run starts the engine through GetEngine.
int main(int argc, char** argv) { return RunInterleavedBenchmarks(argc, argv); }
