// A server's send pass over 100 network views observing unchanged
// Transforms, each sent to all of 8 clients but its owner (every client has
// had its initial state, so each view packs one delta update and finds
// nothing changed), against packing the same values with the state packer
// alone against the same last sent states (goal: within 2x). One run.
#include <cstdlib>
#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Transform/Transform.h"
#include "bench/InterleavedMain.h"
#include "tests/Network/FakePeer.h"

namespace
{
const int kViews = 100;
const int kClients = 8;

struct ViewStateWorld
{
    NetworkManager* server = nullptr;
    FakePeer* peer = nullptr;
    std::vector<NetworkView*> views;
    // The packer-only baseline: the same values and last sent states.
    std::vector<Transform*> transforms;
    std::vector<ByteVector> lastSent;
    std::vector<ByteVector> next;
};

void PackTransform(BitstreamPacker& packer, Transform& transform)
{
    Vector3f position = transform.GetLocalPosition();
    Quaternionf rotation = transform.GetLocalRotation();
    Vector3f scale = transform.GetLocalScale();
    packer.Serialize(position, 0.00001f);
    packer.Serialize(rotation, 0.0001f);
    packer.Serialize(scale, 0.00001f);
}

ViewStateWorld& GetViewStateWorld()
{
    static ViewStateWorld s_World = [] {
        bench_engine::StartBenchEngine({.quietConsole = true});
        RakNet::RakNetworkFactory::SetPeerCreator(&CreateFakePeer);
        ViewStateWorld world;
        world.server = static_cast<NetworkManager*>(
            Object::Produce(kClassNetworkManager, 0, kMemManager, kCreateObjectDefault));
        world.peer = LastFakePeer();
        world.server->InitializeServer(kClients, 25000);
        RakNet::BitStream request;
        WriteRequestClientInit(request);
        const std::vector<uint8_t> bytes(request.GetData(), request.GetData() + request.GetNumberOfBytesUsed());
        for (int i = 0; i < kClients; ++i)
            world.peer->Queue(bytes, RakNet::SystemAddress("10.0.0.1", uint16_t(5000 + i)));
        world.server->NetworkUpdate();
        if (world.server->GetPlayers().size() != size_t(kClients))
            std::abort();
        SetManagerPtrInContext(ManagerContext::kNetworkManager, world.server);
        for (int i = 0; i < kViews; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("View", "Transform", "NetworkView", nullptr);
            Transform& transform = go->GetTransform();
            transform.SetLocalPosition(Vector3f(float(i), 2.0f * float(i), -float(i)));
            NetworkView* view = go->QueryComponent<NetworkView>();
            view->SetObserved(&transform);
            // Batch 0 is the first client's: each view has an owner to skip.
            view->SetViewID(NetworkViewID::Allocated(uint32_t(i)));
            world.views.push_back(view);
            world.transforms.push_back(&transform);
        }
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        // Every client has the initial states now.
        for (NetworkView* view : world.views)
            view->SendStateToAllButOwner();
        world.peer->m_Sent.clear();
        world.lastSent.resize(kViews, ByteVector(kMemNetwork));
        world.next.resize(kViews, ByteVector(kMemNetwork));
        for (int i = 0; i < kViews; ++i)
        {
            RakNet::BitStream stream;
            BitstreamPacker packer(stream, &world.lastSent[size_t(i)], nullptr, 0, false);
            PackTransform(packer, *world.transforms[size_t(i)]);
        }
        return world;
    }();
    return s_World;
}

void BM_PackTransformsWithThePacker_Baseline(benchmark::State& state)
{
    ViewStateWorld& world = GetViewStateWorld();
    RakNet::BitStream stream;
    for (auto _ : state)
    {
        for (int i = 0; i < kViews; ++i)
        {
            stream.Reset();
            const ByteVector& reference = world.lastSent[size_t(i)];
            BitstreamPacker packer(stream, &world.next[size_t(i)], reference.data(), reference.size(), false);
            PackTransform(packer, *world.transforms[size_t(i)]);
            if (packer.IsChanged())
                std::abort();
            benchmark::DoNotOptimize(stream.GetData());
        }
    }
}

void BM_SendStateToAllButOwnerUnchanged(benchmark::State& state)
{
    ViewStateWorld& world = GetViewStateWorld();
    for (auto _ : state)
    {
        for (NetworkView* view : world.views)
            view->SendStateToAllButOwner();
    }
    if (!world.peer->m_Sent.empty())
        std::abort();
}
} // namespace

BENCHMARK(BM_PackTransformsWithThePacker_Baseline);
BENCHMARK(BM_SendStateToAllButOwnerUnchanged);

int main(int argc, char** argv)
{
    return RunInterleavedBenchmarks(argc, argv);
}
