// The bound curve set's per-frame writers: WriteBoundFloats of 1,000 changed
// float curves on one component against a plain loop storing the same
// floats at the same addresses (goal: within 3x), and WriteTransformCurves
// of 200 positions plus one ApplyTransformChanges against 200
// SetLocalPosition calls, each announcing its change (goal: not slower).

#include "bench/BenchEngineStart.h"
#include "Runtime/Director/Bindings/BoundCurveSet.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/Director/Memory/ValueArrays.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// The curve counts also size the value arrays, so value i always belongs to curve i.
constexpr uint32_t kFloatCurves = 1000;
constexpr uint32_t kPositions = 200;

// Binds 1,000 float curves to the elements of a plain vector. The component serves only as the
// target object of every curve; the floats themselves are written through targetPtr into fields.
struct FloatWriteBench
{
    kinovar::memory::KinovarAllocator allocator{kMemAnimation};
    // The explicit constructor call matters: a braced list of the count and 0.0f would make a
    // vector of two elements.
    std::vector<float> fields = std::vector<float>(kFloatCurves, 0.0f);
    std::vector<BoundCurve> curves = std::vector<BoundCurve>(kFloatCurves);
    kinovar::ValueArrayConstant* constant = nullptr;
    kinovar::ValueArray* values = nullptr;
    Object* component = nullptr;
    kinovar::BoundCurveSet set;

    FloatWriteBench()
    {
        bench_engine::StartBenchEngine({.quietConsole = true});
        component = Object::Produce(kClassComponent, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
        for (uint32_t i = 0; i < kFloatCurves; ++i)
        {
            // The address stays valid because fields has its full size from the start and is not
            // resized.
            curves[i].targetPtr = &fields[i];
            curves[i].bindType = kBindFloatField;
            curves[i].targetObject = component;
        }
        // The set gets a bare pointer and a count, so curves must stay alive and unresized as long
        // as the set is used.
        set.floatCurves = curves.data();
        set.floatCurveCount = kFloatCurves;
        constant = kinovar::CreateValueArrayConstant(kinovar::kValueFloat, kFloatCurves, allocator);
        values = kinovar::CreateValueArray(*constant, allocator);
    }
    ~FloatWriteBench()
    {
        // Reverse of creation: the values go before the constant that described them.
        kinovar::DestroyValueArray(values, allocator);
        kinovar::DestroyValueArrayConstant(constant, allocator);
        Object::DestroySingleObject(component);
    }
    // New values every frame, so every write changes its field.
    void Advance(float frame)
    {
        // Value i is i / 4 plus the frame number, so i = 4 at frame 2 gives 3.0, and each value
        // grows by 1 from one frame to the next.
        for (uint32_t i = 0; i < kFloatCurves; ++i)
            values->m_FloatValues[i] = float(i) * 0.25f + frame;
    }
};

void BM_SetWrites_PlainFloatStores(benchmark::State& state)
{
    FloatWriteBench bench;
    float frame = 0.0f;
    for (auto _ : state)
    {
        // Frames start at 1, so the very first write already differs from the zeroed fields.
        // Advance is inside the timed loop in both float benchmarks and adds the same cost to
        // each.
        bench.Advance(frame += 1.0f);
        const float* source = bench.values->m_FloatValues.begin();
        // Fetches each address from its curve, as the set's writer has to, rather than running
        // straight over the fields vector.
        for (uint32_t i = 0; i < kFloatCurves; ++i)
            *static_cast<float*>(bench.curves[i].targetPtr) = source[i];
        // Makes the compiler treat memory as observed, so the stores cannot be dropped as unused.
        benchmark::ClobberMemory();
    }
}

// Same bench, same values and same clock as the plain loop; only the way the floats reach their
// fields differs.
void BM_SetWrites_WriteBoundFloats(benchmark::State& state)
{
    FloatWriteBench bench;
    float frame = 0.0f;
    for (auto _ : state)
    {
        bench.Advance(frame += 1.0f);
        kinovar::WriteBoundFloats(bench.set, *bench.values);
        benchmark::ClobberMemory();
    }
}

// One root with 200 direct children, each the target of one position curve. The transforms are
// kept in children as well, so the baseline can set the same positions directly.
struct TransformWriteBench
{
    kinovar::memory::KinovarAllocator allocator{kMemAnimation};
    GameObject* root = nullptr;
    std::vector<Transform*> children;
    std::vector<BoundCurve> curves = std::vector<BoundCurve>(kPositions);
    kinovar::ValueArrayConstant* constant = nullptr;
    kinovar::ValueArray* values = nullptr;
    kinovar::BoundCurveSet set;

    TransformWriteBench()
    {
        bench_engine::StartBenchEngine({.quietConsole = true});
        root = CreateGameObjectWithComponents("Root", "Transform", nullptr);
        for (uint32_t i = 0; i < kPositions; ++i)
        {
            GameObject* child = CreateGameObjectWithComponents("Child", "Transform", nullptr);
            // All children hang under the root because the writer and ApplyTransformChanges are
            // given only the root's transform.
            child->GetTransform().SetParent(&root->GetTransform());
            children.push_back(&child->GetTransform());
            curves[i].bindType = 1;
            // For these curves both the target object and the target pointer are the child's
            // Transform, unlike the float curves, whose pointer leads straight to the value.
            curves[i].targetObject = children.back();
            curves[i].targetPtr = children.back();
        }
        set.transformCurves = curves.data();
        set.transformCurveCount = kPositions;
        constant = kinovar::CreateValueArrayConstant(kinovar::kValuePosition, kPositions, allocator);
        values = kinovar::CreateValueArray(*constant, allocator);
    }
    ~TransformWriteBench()
    {
        // The value arrays are released first, then the scene is destroyed through its root.
        kinovar::DestroyValueArray(values, allocator);
        kinovar::DestroyValueArrayConstant(constant, allocator);
        DestroyObjectHighLevel(root, true);
    }
    // The y component carries the frame number, so every child moves on every frame, while x keeps
    // the children apart: child 7 at frame 3 goes to (7, 3, 0).
    void Advance(float frame)
    {
        for (uint32_t i = 0; i < kPositions; ++i)
            values->m_PositionValues[i] = kinovar::float4(float(i), frame, 0.0f, 0.0f);
    }
};

void BM_SetWrites_SetLocalPositions(benchmark::State& state)
{
    TransformWriteBench bench;
    float frame = 0.0f;
    for (auto _ : state)
    {
        bench.Advance(frame += 1.0f);
        // Reads the same value array as the curve writer and makes one call per child, so each
        // position change is handled on its own.
        for (uint32_t i = 0; i < kPositions; ++i)
        {
            const kinovar::float4& p = bench.values->m_PositionValues[i];
            bench.children[i]->SetLocalPosition(Vector3f(p.x, p.y, p.z));
        }
        benchmark::ClobberMemory();
    }
}

void BM_SetWrites_WriteTransformCurves(benchmark::State& state)
{
    TransformWriteBench bench;
    float frame = 0.0f;
    for (auto _ : state)
    {
        bench.Advance(frame += 1.0f);
        // The order matters: the curves are written first, and then one call applies the changes
        // of all 200 children together.
        kinovar::WriteTransformCurves(bench.set, *bench.values, bench.root->GetTransform());
        kinovar::ApplyTransformChanges(bench.root->GetTransform());
        benchmark::ClobberMemory();
    }
}
}

BENCHMARK(BM_SetWrites_PlainFloatStores);
BENCHMARK(BM_SetWrites_WriteBoundFloats);
BENCHMARK(BM_SetWrites_SetLocalPositions);
BENCHMARK(BM_SetWrites_WriteTransformCurves);

BENCHMARK_MAIN();
