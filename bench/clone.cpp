// Cloning a hierarchy of 100 game objects (400 objects: each game object
// with its transform and two components holding data and references), against
// the baseline of the same serialization work without cloning: the 200
// components written and read back into existing objects through the same
// block writer and reader, with no objects produced, no remapping and no
// waking.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// A component with a typical mix of fields: scalars, a name, a float array
// and references to other objects of the hierarchy.
class BenchComponent : public Component
{
    DECLARE_OBJECT_CLASS(BenchComponent, Component, ClassID(7))
public:
    BenchComponent(int32_t label, int32_t mode) : Component(label, mode) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Label, "m_Label");
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_Target, "m_Target");
        transfer.Transfer(m_Links, "m_Links");
    }

    float m_Speed = 1.5f;
    int32_t m_Count = 3;
    std::string m_Label = "bench component";
    std::vector<float> m_Curve = std::vector<float>(8, 0.25f);
    PPtr<Object> m_Target;
    std::vector<PPtr<Object>> m_Links;
};
}
IMPLEMENT_OBJECT_CLASS(BenchComponent, false)

namespace
{
constexpr int kGameObjects = 100;

void StartEngine()
{
    bench_engine::StartBenchEngine({.addClasses = [] { AddClassRegistrationCallbacks(ClassID(7), &BenchComponent::RegisterClass, nullptr, nullptr, nullptr); }});
}

BenchComponent* AddBenchComponent(GameObject* go)
{
    BenchComponent* c = static_cast<BenchComponent*>(Object::Produce(ClassID(7), 0, kMemBaseObject, kCreateObjectDefault));
    go->AddComponentInternal(c);
    return c;
}

// A tree with fan-out 3; every component references its parent's first
// component and two objects of its own game object.
GameObject* BuildHierarchy(std::vector<BenchComponent*>& components)
{
    std::vector<GameObject*> nodes;
    for (int i = 0; i < kGameObjects; ++i)
    {
        GameObject* go = CreateGameObject("Node");
        if (i > 0)
            go->GetTransform().SetParent(&nodes[size_t((i - 1) / 3)]->GetTransform(),
                                         Transform::kLocalPositionStays | Transform::kDisableNotifications);
        BenchComponent* a = AddBenchComponent(go);
        BenchComponent* b = AddBenchComponent(go);
        a->m_Target = b;
        b->m_Target = i > 0 ? static_cast<Object*>(components[size_t((i - 1) / 3) * 2]) : nullptr;
        a->m_Links = {PPtr<Object>(go), PPtr<Object>(&go->GetTransform())};
        b->m_Links = {PPtr<Object>(a)};
        components.push_back(a);
        components.push_back(b);
        nodes.push_back(go);
    }
    return nodes.front();
}

void DestroyHierarchy(GameObject* go)
{
    Transform& transform = go->GetTransform();
    while (transform.GetChildrenCount() > 0)
        DestroyHierarchy(transform.GetChild(transform.GetChildrenCount() - 1).GetGameObjectPtr());
    transform.RemoveFromParent(false);
    go->WillDestroyGameObject();
    while (go->GetComponentCount() > 0)
    {
        Component* component = &go->GetComponentAtIndex(go->GetComponentCount() - 1);
        go->RemoveComponentAtIndex(go->GetComponentCount() - 1);
        Object::DestroySingleObject(component);
    }
    Object::DestroySingleObject(go);
}

struct Source
{
    GameObject* root = nullptr;
    std::vector<BenchComponent*> components;
};
Source& GetSource()
{
    static Source s_Source;
    if (s_Source.root == nullptr)
        s_Source.root = BuildHierarchy(s_Source.components);
    return s_Source;
}

// Cloning, timed without the destruction of each copy.
void BM_CloneHierarchy(benchmark::State& state)
{
    StartEngine();
    Source& source = GetSource();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        GameObject* copy = static_cast<GameObject*>(CloneObject(source.root));
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        DestroyHierarchy(copy);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kGameObjects * 4);
}
BENCHMARK(BM_CloneHierarchy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Baseline: the components' write and read alone, into existing objects.
void BM_WriteReadBaseline(benchmark::State& state)
{
    StartEngine();
    Source& source = GetSource();
    static std::vector<BenchComponent*> targets;
    if (targets.empty())
    {
        for (size_t i = 0; i < source.components.size(); ++i)
            targets.push_back(static_cast<BenchComponent*>(Object::Produce(ClassID(7), 0, kMemBaseObject, kCreateObjectDefault)));
    }
    for (auto _ : state)
    {
        BlockMemoryCacheWriter writer(kMemTempAlloc);
        for (size_t i = 0; i < source.components.size(); ++i)
        {
            BinaryWrite write(kIsCloningObject, writer);
            source.components[i]->VirtualRedirectTransfer(write);
            write.CompleteWriting();
            MemoryCacherReadBlocks blocks(writer.GetBlocks(), writer.GetDataLength(), BlockMemoryCacheWriter::kCacheSize);
            BinaryRead read(kIsCloningObject | kCloneReadExtraFlag, kMemBaseObject);
            read.GetCachedReader().InitRead(blocks, 0, writer.GetDataLength());
            targets[i]->VirtualRedirectTransfer(read);
            read.GetCachedReader().End();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kGameObjects * 4);
}
BENCHMARK(BM_WriteReadBaseline)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
