// Arbitrary RPC parameter streams into a server's network manager on a fake
// peer, from a connected player: script RPCs delivered to C# receivers of
// every supported parameter kind (tests/ScriptApi/Support/NetworkFixtures.cs),
// the four internal RPCs (instantiation of a prefab with a view among them),
// and state messages unpacked by a Transform view and a script view.
//
// Input: a selector byte (bits 0-1: script RPC, internal RPC, Transform
// state, script state; bits 2-3: which RPC; bit 4: the state is an initial
// one), then the parameter bytes.

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Platform/RakNet/LayerFrames.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "tests/Network/FakePeer.h"
#include "BuildPaths.h"

// LeakSanitizer calls this hook by its exact name, hence the C linkage.
extern "C" const char* __lsan_default_suppressions()
{
    // Leaks whose allocation stack passes through the Mono library are left out of the report;
    // those with no frame in it still fail the run.
    return "leak:libmonosgen-2.0.so\n";
}

namespace
{
using RakNet::BitStream;

// Swallows script messages and log lines. It lives inside the world, so it lasts as long as the
// server that is given its address.
class SilentRPCFuzzSink : public NetworkEventSink
{
public:
    void OnScriptMessage(const MessageIdentifier&, bool, int32_t) override {}
    void OnLogLine(uint32_t, const std::string&, int32_t) override {}
};

int DropRPCFuzzConsoleLine(int32_t, const char*, va_list)
{
    return 0;
}

// State kept from one input to the next. An input can destroy either view, which leaves its
// pointer dangling, so the instance IDs are stored beside the pointers to find that out. A null
// view pointer means the view has to be made again.
struct RPCFuzzWorld
{
    NetworkManager* server = nullptr;
    FakePeer* peer = nullptr;
    NetworkView* receiverView = nullptr;
    NetworkView* stateView = nullptr;
    InstanceID receiverID = 0;
    InstanceID stateID = 0;
    SilentRPCFuzzSink sink;
};

// Both addresses send a client init request at start. The RPC inputs all arrive from this first
// one.
const RakNet::SystemAddress kRPCFuzzPlayer("10.0.0.1", 5001);
const RakNet::SystemAddress kRPCFuzzOtherPlayer("10.0.0.2", 5002);

// Builds a game object holding a Transform, a view and one script. The view observes the script
// when observeScript is set, otherwise the Transform, and that decides which kind of state
// UnpackState is run on.
NetworkView* MakeRPCFuzzView(const char* name, const char* scriptClass, const NetworkViewID& id, bool observeScript)
{
    GameObject* go = CreateGameObjectWithComponents(name, "Transform", "NetworkView", nullptr);
    Component* script = AddComponent(*go, kClassMonoBehaviour,
                                     FindScriptingClass("TavixEngine.Tests.dll", "TavixEngine.Tests", scriptClass));
    NetworkView* view = go->QueryComponent<NetworkView>();
    view->SetObserved(observeScript ? script : static_cast<Component*>(go->GetTransformPtr()));
    view->SetViewID(id);
    return view;
}

// The receiving view and the state view (again when an input destroyed one).
void MakeRPCFuzzViews(RPCFuzzWorld& world)
{
    // Set before a view is created, so that code looking up the manager through the context finds
    // this server.
    SetManagerPtrInContext(ManagerContext::kNetworkManager, world.server);
    if (world.receiverView == nullptr)
    {
        world.receiverView = MakeRPCFuzzView("Receiver", "RpcReceiver", NetworkViewID::Scene(0, 1), false);
        // A second script on the same object, so the receiving object carries two behaviours.
        AddComponent(world.receiverView->GetGameObject(), kClassMonoBehaviour,
                     FindScriptingClass("TavixEngine.Tests.dll", "TavixEngine.Tests", "SpareReceiver"));
        world.receiverID = world.receiverView->GetInstanceID();
    }
    if (world.stateView == nullptr)
    {
        world.stateView = MakeRPCFuzzView("State", "StateScript", NetworkViewID::Scene(0, 2), true);
        world.stateID = world.stateView->GetInstanceID();
    }
}

// Must run only once: the static inside keeps a single world, but the start-up calls below would
// repeat on each call. The caller holds the result in a static reference for that reason. Memory
// comes up before anything allocates, and classes are registered before they are initialized.
RPCFuzzWorld& StartRPCFuzzWorld()
{
    static RPCFuzzWorld s_World;
    SetCurrentThreadAsMain();
    InitializeMemory();
    ExecuteRuntimeInitializations();
    InitializeFieldRenames();
    RegisterBasicTypeConversions();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();
    SetConsoleHook(&DropRPCFuzzConsoleLine);
    // Has to be in place before the script runtime is initialized on the next line.
    Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterAllInternalCalls;
    if (!InitializeScriptRuntime(TAVIX_FUZZ_MANAGED_FOLDER, TAVIX_FUZZ_MANAGED_FOLDER, 0, nullptr))
        std::abort();
    MonoManager* mono =
        static_cast<MonoManager*>(Object::Produce(kClassMonoManager, 0, kMemManager, kCreateObjectDefault));
    // The names are filled in before the awakening. The test assembly is listed because the
    // receiver, state and log classes are looked up in it.
    mono->m_AssemblyNames = {"TavixEngine.dll", "TavixEngine.Tests.dll"};
    mono->AwakeFromLoad(kDidLoadFromDisk);

    // Installed before the manager is produced, because LastFakePeer below is taken to be the peer
    // created for that manager.
    RakNet::RakNetworkFactory::SetPeerCreator(&CreateFakePeer);
    RPCFuzzWorld& world = s_World;
    world.server = static_cast<NetworkManager*>(Object::Produce(kClassNetworkManager, 0, kMemManager, kCreateObjectDefault));
    world.peer = LastFakePeer();
    world.server->SetEventSink(&world.sink);
    world.server->SetDebugLevel(2);
    world.server->InitializeServer(8, 25000);
    // The same request bytes are queued from both player addresses, and one update then handles
    // the two, before any view or prefab exists.
    BitStream request;
    WriteRequestClientInit(request);
    const std::vector<uint8_t> bytes(request.GetData(), request.GetData() + request.GetNumberOfBytesUsed());
    world.peer->Queue(bytes, kRPCFuzzPlayer);
    world.peer->Queue(bytes, kRPCFuzzOtherPlayer);
    world.server->NetworkUpdate();
    SetManagerPtrInContext(ManagerContext::kNetworkManager, world.server);
    MakeRPCFuzzViews(world);
    // A prefab with one view, under the GUID {1, 2, 3, 4}.
    GameObject* prefab = CreateGameObjectWithFlags("Prefab", false, 0, "Transform", "NetworkView", nullptr);
    NetworkManager::AssetToPrefab map;
    AssetGUID guid;
    guid.data[0] = 1;
    guid.data[1] = 2;
    guid.data[2] = 3;
    guid.data[3] = 4;
    map[guid] = prefab;
    world.server->SetAssetToPrefab(map);
    for (const char* name : {"Hit", "Kinds", "Texts", "Spare"})
        NetworkManager::RegisterScriptRPCEverywhere(name);
    return world;
}

// Takes down what an input left: instantiated objects, buffered calls, sends.
void ResetRPCFuzzWorld(RPCFuzzWorld& world)
{
    // Objects are collected first and destroyed afterwards, since destroying one while walking
    // would change the view list under the loop.
    std::vector<GameObject*> made;
    for (const ListNode<NetworkView>* node = world.server->GetAllViews().begin();
         node != world.server->GetAllViews().end(); node = node->GetNext())
    {
        NetworkView* view = node->GetOwner();
        if (view != world.receiverView && view != world.stateView && view->GetGameObjectPtr() != nullptr)
            made.push_back(view->GetGameObjectPtr());
    }
    for (GameObject* go : made)
        DestroyObjectHighLevel(go);
    world.server->RemoveRPCs(-1, NetworkViewID::GetUnassigned(), 0xFFFFFFFFu);
    // The fake peer lives across inputs, so its record of sent packets would otherwise keep
    // growing.
    world.peer->m_Sent.clear();
    // The receivers record each call; an input's record goes.
    ScriptingInvocation take(FindScriptingClass("TavixEngine.Tests.dll", "TavixEngine.Tests", "NetworkLog"), "Take");
    take.Invoke();
    // Asks by instance ID because the stored pointer cannot be tested once its object is gone. The
    // pointers must be cleared before MakeRPCFuzzViews, which refills only null ones.
    if (InstanceIDToObject(world.receiverID) == nullptr)
        world.receiverView = nullptr;
    if (InstanceIDToObject(world.stateID) == nullptr)
        world.stateView = nullptr;
    MakeRPCFuzzViews(world);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RPCFuzzWorld& world = StartRPCFuzzWorld();
    // A lone selector byte is accepted and gives zero parameter bytes. At the upper limit, 4095
    // parameter bytes make 32760 bits, well within the 32-bit count below.
    if (size < 1 || size > 4096)
        return 0;
    const uint8_t selector = data[0];
    const uint8_t* parameters = data + 1;
    const size_t length = size - 1;
    static const char* const kScriptRPCs[4] = {"Hit", "Kinds", "Texts", "Spare"};
    static const char* const kInternalRPCs[4] = {kRPCNetworkInstantiate, kRPCReceiveViewIDBatch, kRPCRequestViewIDBatch,
                                                 kRPCNetworkDestroy};
    switch (selector & 3)
    {
        case 0:
        case 1:
        {
            // Selector 9 is binary 1001: the low bits give 1, an internal RPC, and the next two
            // give 2, kRPCRequestViewIDBatch.
            const char* name = (selector & 3) == 0 ? kScriptRPCs[(selector >> 2) & 3] : kInternalRPCs[(selector >> 2) & 3];
            BitStream message;
            RakNet::WriteRPCFrame(message, name, parameters, uint32_t(length * 8), nullptr);
            world.peer->Queue(std::vector<uint8_t>(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed()),
                              kRPCFuzzPlayer);
            world.server->NetworkUpdate();
            break;
        }
        default:
        {
            // State goes straight into a view, without passing through the peer or the server's
            // update. Selector 18 is binary 10010: low bits 2 pick the view observing a Transform,
            // and bit 4 marks the state as initial. The view is used without a null check, which
            // relies on the reset after the previous input.
            NetworkView* view = (selector & 3) == 2 ? world.receiverView : world.stateView;
            BitStream stream(parameters, length, false);
            NetworkMessageInfo info;
            info.sender = 1;
            info.viewID = view->GetViewID();
            view->UnpackState(stream, info, (selector & 16) != 0 ? kNetIdStateInitial : kNetIdStateUpdate);
            break;
        }
    }
    // Runs after both kinds of input, so the next one finds both views present again.
    ResetRPCFuzzWorld(world);
    return 0;
}
