// The GI runtime's per-frame light pass over 64 lights on game objects of
// their own (the light manager's list walked, each light's state hashed:
// its quantised world-to-local matrix, then its type, range, spot angle,
// colour, intensity, bounce intensity and shadow type chained through
// SpookyHash), against the same SpookyHash calls over the same bytes kept
// in a plain array, same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GI/Enlighten/GIInputHashing.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "bench/BenchEngineStart.h"

namespace
{
// Times the hashing of 64 light states through the engine's light list, then the bare SpookyHash
// calls over bytes copied out beforehand. BenchLights starts the engine and makes the lights on
// its first call, and both benchmarks go through it, so either can run first or alone. The second
// copies and quantises each light's values before its loop, leaving only hashing in the timed
// part.
constexpr int32_t kHashBenchLights = 64;

struct LightHashBytes
{
    int32_t type;
    int32_t matrix[16];
    float range, spotAngle, colour[4], intensity, bounce;
    int32_t shadows;
};

std::vector<Light*>& BenchLights()
{
    static std::vector<Light*> lights;
    // The library may call a benchmark function several times to settle its iteration count; the
    // test keeps the engine start and the 64 objects to once per process. The engine must be
    // running before the first object is made.
    if (lights.empty())
    {
        bench_engine::StartOptions options;
        options.quietConsole = true;
        bench_engine::StartBenchEngine(options);
        for (int32_t i = 0; i < kHashBenchLights; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Light", "Transform", "Light", nullptr);
            go->GetTransform().SetPosition(Vector3f(float(i), 1.0f, float(i % 7)));
            Light* light = go->QueryComponent<Light>();
            // Every third light is directional: 22 of them (0, 3 .. 63) and 42 point lights.
            light->GetWritableLightData().type = i % 3 == 0 ? kLightDirectional : kLightPoint;
            // Comes after the position and type are set, so that what it derives from them is
            // current.
            light->Precalc();
            lights.push_back(light);
        }
    }
    return lights;
}

void BM_CollectAndHashRealtimeGILights_64Lights(benchmark::State& state)
{
    // The result is dropped: the call makes sure the engine runs and the lights exist before the
    // list is allocated and collected.
    BenchLights();
    dynamic_array<Light*> lights(kMemTempAlloc);
    lights.reserve(kHashBenchLights);
    uint64_t sum = 0;
    for (auto _ : state)
    {
        lights.clear();
        CollectRealtimeGILights(lights, kLightmappingRealtimeOnly, false);
        for (Light* light : lights)
            sum += ComputeLightStateHash(*light).u64[0];
    }
    benchmark::DoNotOptimize(sum);
    // The list still holds the last round's lights, so 64 shows that none was missed.
    state.counters["lights"] = double(lights.size());
}
BENCHMARK(BM_CollectAndHashRealtimeGILights_64Lights)->UseRealTime();

void BM_SpookyHashOfTheSameBytes_64Lights(benchmark::State& state)
{
    std::vector<LightHashBytes> bytes;
    for (Light* light : BenchLights())
    {
        const SharedLightData& data = light->GetLightData();
        LightHashBytes b{};
        b.type = data.type;
        for (int k = 0; k < 16; ++k)
            b.matrix[k] = QuantiseForHash(data.worldToLocal.GetPtr()[k]);
        b.range = data.range;
        b.spotAngle = data.spotAngle;
        b.colour[0] = data.color.r;
        b.colour[1] = data.color.g;
        b.colour[2] = data.color.b;
        b.colour[3] = data.color.a;
        b.intensity = data.intensity;
        b.bounce = light->GetBounceIntensity();
        b.shadows = data.shadows.m_Type;
        bytes.push_back(b);
    }
    const uint8_t zeros[16] = {};
    uint64_t sum = 0;
    for (auto _ : state)
    {
        for (const LightHashBytes& b : bytes)
        {
            // SpookyHash128 takes its two words as seeds and overwrites them with the hash, so
            // they must be set before the first call.
            uint64_t m[2] = {0, 0};
            SpookyHash128(b.matrix, sizeof(b.matrix), &m[0], &m[1]);
            uint64_t h[2] = {0, 0};
            SpookyHash128(&b.type, 4, &h[0], &h[1]);
            // The matrix enters the chain as its own 16-byte hash, after the type. Each call is
            // seeded by the one before, so the order matters.
            SpookyHash128(m, 16, &h[0], &h[1]);
            SpookyHash128(&b.range, 4, &h[0], &h[1]);
            SpookyHash128(&b.spotAngle, 4, &h[0], &h[1]);
            SpookyHash128(b.colour, 16, &h[0], &h[1]);
            SpookyHash128(&b.intensity, 4, &h[0], &h[1]);
            SpookyHash128(&b.bounce, 4, &h[0], &h[1]);
            SpookyHash128(&b.shadows, 4, &h[0], &h[1]);
            // These three calls over zero bytes bring each light to 12 calls.
            SpookyHash128(zeros, 4, &h[0], &h[1]);
            SpookyHash128(zeros, 4, &h[0], &h[1]);
            SpookyHash128(zeros, 8, &h[0], &h[1]);
            sum += h[0];
        }
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SpookyHashOfTheSameBytes_64Lights)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
