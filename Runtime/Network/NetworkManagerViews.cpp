// The network manager's side of its views: the lists, lookups, per-player
// marks, the send pass and handing state updates over.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Platform/RakNet/RakPeerInterface.h"

using RakNet::SystemAddress;

namespace
{
template<class Visit>
void ForEachView(const List<NetworkView>& list, Visit&& visit)
{
    for (ListNode<NetworkView>* node = list.begin(); node != list.end();)
    {
        ListNode<NetworkView>* next = node->GetNext();
        visit(*node->GetOwner());
        node = next;
    }
}
} // namespace

// One call puts one node into exactly one list. allViews is tested first, so synchronized counts
// for nothing when it is true.
void NetworkManager::LinkView(ListNode<NetworkView>& node, bool allViews, bool synchronized)
{
    if (allViews)
        m_AllSources.push_back(node);
    else if (synchronized)
        m_Sources.push_back(node);
    else
        m_NonSyncSources.push_back(node);
}

// Searches the synchronized list and then the other one, node by node, and the first match wins if
// two views share an ID. A view linked only in m_AllSources is not found. A miss is logged as an
// error and gives nullptr, so callers must test the result.
NetworkView* NetworkManager::ViewIDToNetworkView(const NetworkViewID& viewID) const
{
    for (const List<NetworkView>* list : {&m_Sources, &m_NonSyncSources})
    {
        for (const ListNode<NetworkView>* node = list->begin(); node != list->end(); node = node->GetNext())
        {
            if (node->GetOwner()->GetViewID() == viewID)
                return node->GetOwner();
        }
    }
    const_cast<NetworkManager*>(this)->NetLogError(
        0, "View ID %s not found during lookup. Strange behaviour may occur", viewID.ToString().c_str());
    return nullptr;
}

// Resets one player slot in each view of m_AllSources: the initial state is forgotten and the
// scope goes back to true, so nothing the slot held before carries over.
void NetworkManager::ForgetInitIndexInViews(int32_t initIndex)
{
    ForEachView(m_AllSources, [initIndex](NetworkView& view) {
        view.ForgetInitialState(initIndex);
        view.SetScope(initIndex, true);
    });
}

// Unlike ForgetInitIndexInViews, this leaves the initial state marks as they are.
void NetworkManager::PutInitIndexInScope(int32_t initIndex)
{
    ForEachView(m_AllSources, [initIndex](NetworkView& view) { view.SetScope(initIndex, true); });
}

void NetworkManager::ForgetViewsAfterDisconnect()
{
    // The owner address has to go too: SendViewStates and HandOverStateUpdate compare it with this
    // peer's own address, and an old one could still match.
    ForEachView(m_AllSources, [](NetworkView& view) {
        view.ClearInitialStateMarks();
        view.SetOwnerAddress(SystemAddress::Zero());
    });
}

void NetworkManager::DetachViews()
{
    // A view still linked in a second list when that list's turn comes is detached again, so
    // DetachFromManager must bear repeated calls.
    for (List<NetworkView>* list : {&m_Sources, &m_NonSyncSources, &m_AllSources})
        ForEachView(*list, [](NetworkView& view) { view.DetachFromManager(); });
}

// Walks only m_Sources. A client sends the views it owns to the server, a server sends each view
// to everyone but its owner, and a peer that is neither sends nothing.
void NetworkManager::SendViewStates()
{
    // Scripts serialising state may not destroy objects meanwhile; received
    // destroys wait for the end of the walk.
    const bool previous = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    m_WalkingViews = true;
    const SystemAddress own = m_Peer->GetInternalID();
    ForEachView(m_Sources, [&](NetworkView& view) {
        const uint32_t group = view.GetGroup();
        // The range test must come first, because shifting a 32-bit mask by 32 or more is
        // undefined. With m_SendingGroups at 5 (binary 101), groups 0 and 2 are sent and group 1
        // is skipped.
        if (group > 31 || ((m_SendingGroups >> group) & 1u) == 0)
            return;
        if (IsClient())
        {
            if (view.GetOwnerAddress() == own)
                view.SendState(m_ServerAddress, false);
        }
        else if (IsServer())
            view.SendStateToAllButOwner();
    });
    m_WalkingViews = false;
    // The earlier value is put back instead of false, so a caller that had already disabled
    // immediate destruction keeps its setting.
    SetDisableImmediateDestruction(previous);
    for (InstanceID id : m_DeferredDestroys)
    {
        // The list holds IDs, not pointers, so an object that has gone in the meantime is simply
        // skipped.
        if (Object* object = InstanceIDToObject(id))
            DestroyObjectHighLevel(object);
    }
    m_DeferredDestroys.clear();
}

// Unpacks the update only after the checks pass; each refusal logs and returns with
// m_MessageStream not unpacked.
void NetworkManager::HandOverStateUpdate(NetworkView& view, const SystemAddress& sender, const NetworkMessageInfo& info,
                                         uint8_t messageId)
{
    if (!IsPlayerReceiveGroupEnabled(sender, int32_t(view.GetGroup())))
    {
        NetLogInfo(view.GetInstanceID(),
                   "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                   view.GetViewID().ToString().c_str(), int(view.GetGroup()));
        return;
    }
    if (!IsServer())
    {
        // A view of this client's own is never written by others.
        if (view.GetOwnerAddress() == m_Peer->GetInternalID())
        {
            NetLogError(view.GetInstanceID(),
                        "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        // Behind a proxy the packets arrive from the proxy's address, so that is the sender to
        // expect.
        const SystemAddress server = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
        if (sender != server)
        {
            NetLogError(view.GetInstanceID(),
                        "State update was received from someone else than the server. Packet was ignored. Sender was %s",
                        sender.ToString().c_str());
            return;
        }
    }
    view.UnpackState(m_MessageStream, info, messageId);
}
