#pragma once
// NetworkView (class 148, a Behaviour): a game object's part in a legacy
// multiplayer game. It carries the object's NetworkViewID, observes one
// component whose state it synchronises ("m_Observed", by
// "m_StateSynchronization": 0 off, 1 reliable delta compressed, 2
// unreliable), remembers per player (by init index) whether the initial
// state went out and whether the player is in scope, packs and unpacks the
// observed component's state (messages 128 and 127), and delivers arriving
// RPCs to the scripts of its game object.
//
// Stored: the Behaviour fields, "m_StateSynchronization", align,
// "m_Observed" (PPtr<Component>), "m_ViewID" (type "NetworkViewID", meta
// flags 16: "m_ID", align, "m_Type", align; the level prefix is not stored).
//
// A view belongs to the network manager that was in context slot 13 when it
// woke (tests wake views of several managers that way).
//
// Threads: main thread, inside the manager's frame and its dispatch.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/DynamicBitset.h"
#include "Runtime/Network/NetworkProtocol.h"
#include "Runtime/Network/NetworkTypes.h"
#include "Runtime/Platform/RakNet/RakNetTypes.h"

class Component;
class MonoBehaviour;
class NetworkManager;

class NetworkView : public Behaviour
{
    DECLARE_OBJECT_CLASS(NetworkView, Behaviour, kClassNetworkView)
public:
    enum StateSynchronization : int32_t
    {
        kNoStateSynch = 0,
        kReliableDeltaCompressed = 1,
        kUnreliable = 2,
    };

    NetworkView(int32_t memoryLabel, int32_t creationMode);
    ~NetworkView() override;

    void AwakeFromLoad(int32_t awakeMode) override;
    void CleanupBeforeDestroy() override;
    void Reset() override;
    void Update() override {}
    void AddToManager() override;
    void RemoveFromManager() override;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    // Assigns the ID and the owner (this peer when it allocated the ID, on a
    // client the owning player's address, else zero) and sizes the scope
    // marks to the manager's init indices (new ones in scope).
    void SetViewID(const NetworkViewID& viewID);
    const RakNet::SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }
    void SetOwnerAddress(const RakNet::SystemAddress& address) { m_OwnerAddress = address; }
    uint32_t GetGroup() const { return m_Group; }
    void SetGroup(uint32_t group) { m_Group = group; }
    int32_t GetStateSynchronization() const { return m_StateSynchronization; }
    // Moves the view between the synchronized and unsynchronized lists.
    void SetStateSynchronization(int32_t mode);
    InstanceID GetObservedInstanceID() const { return m_Observed.GetInstanceID(); }
    void SetObserved(Component* component);
    Component* GetObserved() const;
    bool HasReceivedInitialState() const { return m_HasReceivedInitialState; }
    NetworkManager* GetManager() const { return m_Manager; }
    // Joins another manager (leaving the lists of the one it had).
    void AttachToManager(NetworkManager* manager);
    void DetachFromManager();

    // Sends the state: with broadcast to every player but target, else to
    // the player at target. See the type's SendState steps.
    void SendState(const RakNet::SystemAddress& target, bool broadcast);
    void SendStateToAllButOwner();
    // Packs the observed state behind the timestamp prefix and the message
    // id (127, 128); reference: the state to delta against (null: none).
    // Answers the packer's changed flag.
    bool PackState(RakNet::BitStream& stream, const ByteVector* reference, ByteVector* newState, uint8_t messageId);
    // Reads a state message positioned after the view ID.
    void UnpackState(RakNet::BitStream& stream, const NetworkMessageInfo& info, uint8_t messageId);

    void SetScope(int32_t initIndex, bool inScope);
    // The index's scope bit; an index beyond the marks is put in scope.
    bool CheckScope(int32_t initIndex);
    void SetInitialStateSent(int32_t initIndex, bool sent);
    bool WasInitialStateSent(int32_t initIndex) const { return m_InitialStateSent.test(size_t(initIndex)); }
    void ClearInitialStateMarks() { m_InitialStateSent.clear(); }
    // The manager's per-index resets.
    void ForgetInitialState(int32_t initIndex) { m_InitialStateSent.reset(size_t(initIndex)); }

    // Scene views' IDs (not while the world is running).
    void EnsureSceneViewID();

    ListNode<NetworkView>& GetListNode() { return m_Node; }
    ListNode<NetworkView>& GetAllNode() { return m_AllNode; }

    // Class callbacks: the script method cache tells every RPC method name.
    static void InitializeClass();
    static void CleanupClass();

private:
    // Serializes the observed component through the packer.
    void SerializeObserved(BitstreamPacker& packer, const NetworkMessageInfo& info);
    bool SerializeScript(MonoBehaviour& behaviour, BitstreamPacker& packer, const NetworkMessageInfo& info);
    void SendToReceivers(RakNet::BitStream& packed, const PlayerTable* const* receivers, int32_t count,
                         RakNet::PacketReliability reliability, bool initial, bool broadcast);

    NetworkViewID m_ViewID;
    PPtr<Component> m_Observed;
    RakNet::SystemAddress m_OwnerAddress = RakNet::SystemAddress::Zero();
    uint32_t m_Group = 0;
    int32_t m_StateSynchronization = kReliableDeltaCompressed;
    ByteVector m_LastSentState{kMemNetwork};
    ByteVector m_LastReceivedState{kMemNetwork};
    dynamic_bitset m_InitialStateSent{kMemDefault};
    dynamic_bitset m_Scope{kMemDefault};
    ListNode<NetworkView> m_Node;
    ListNode<NetworkView> m_AllNode;
    bool m_HasReceivedInitialState = false;
    NetworkManager* m_Manager = nullptr;
    // The managed stream handed to OnSerializeNetworkView, made once (a GC handle).
    ScriptingGCHandle m_ScriptStream = 0;
};

// Delivers a script RPC (the handler every script RPC name is registered with).
void ReceiveScriptRPC(RakNet::RPCParameters* parameters);
// The script method cache's callback: the name of a method with the RPC
// attribute, registered with every network manager's peer.
void RegisterScriptRPCName(const char* methodName);
// Reads the method's declared parameters from the stream and invokes it on
// the behaviour's instance (OnNetworkInstantiate uses it too); false on a
// parameter mismatch or an exception.
bool InvokeRPCMethod(MonoBehaviour& behaviour, ScriptingMethod* method, RakNet::BitStream& stream,
                     const RakNet::SystemAddress& sender, const NetworkViewID& viewID, uint64_t timestampMs,
                     NetworkView* view);
