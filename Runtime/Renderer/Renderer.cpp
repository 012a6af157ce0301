#include "Runtime/Renderer/Renderer.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Renderer/RendererAnimationBinding.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferMath.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/Transform.h"

IMPLEMENT_OBJECT_CLASS(Renderer, true)

namespace
{
// Renderers waiting for their scene entry to be refreshed, newest first,
// and those queued during the last drain, handled by the next merging one.
List<Renderer>& PendingRenderers()
{
    static List<Renderer> list;
    return list;
}
List<Renderer>& DeferredRenderers()
{
    static List<Renderer> list;
    return list;
}

Transform* s_IdentityTransform = nullptr;
InstanceID s_IdentityGameObjectID = kInstanceIDNone;

// The lightmap fields' meta flags (the vector fields add kVectorNodeFlag).
const uint32_t kLightmapFieldFlags = 0x800001u;
// Bit of a game object's supported messages: someone wants OnWillRenderObject.
const uint32_t kWillRenderMessageBit = 0x10;
// The hide flags of engine-internal objects.
const int32_t kInternalHideFlags = 61;

void OnTransformChangedMessage(void* receiver, int32_t, MessageData&)
{
    static_cast<Renderer*>(receiver)->OnTransformChanged();
}

void OnLayersChangedMessage(void* receiver, int32_t, MessageData&)
{
    static_cast<Renderer*>(receiver)->OnLayersChanged();
}
}

Renderer::Renderer(uint8_t rendererKind, int32_t memoryLabel, int32_t creationMode)
    : Component(memoryLabel, creationMode)
    , BaseRenderer(rendererKind)
    , m_UpdateNode(this)
    , m_SortingLayerID(0)
    , m_SortingOrder(0)
    , m_SortingLayer(0)
    , m_Enabled(true)
    , m_Renderable(true)
{
}

Renderer::~Renderer()
{
    m_UpdateNode.RemoveFromList();
    ClearCustomProperties();
}

namespace
{
// Component renderers (kinds below the intermediate kind) tell their game
// object; others have none.
void SendWillRenderObjectMessage(BaseRenderer& renderer)
{
    if (renderer.GetRendererKind() == kRendererIntermediate)
        return;
    if (GameObject* go = static_cast<Renderer&>(renderer).GetGameObjectPtr())
        go->SendMessage(kOnWillRenderObject);
}
}

void Renderer::InitializeClass()
{
    RegisterMessageHandler(kClassRenderer, kTransformChanged, &OnTransformChangedMessage, kMessageIntParameter);
    RegisterMessageHandler(kClassRenderer, kLayerChanged, &OnLayersChangedMessage, kMessageNoParameter);
    SetUpdateQueuedRenderersFunction(&UpdateQueuedRenderers);
    SetWillRenderObjectFunction(&SendWillRenderObjectMessage);
    RegisterRendererAnimationBindings();
}

void Renderer::PostInitializeClass()
{
    // Made the way code makes objects, hidden: never saved, never listed.
    GameObject* go = static_cast<GameObject*>(Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    Transform* transform = static_cast<Transform*>(Object::Produce(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
    if (go == nullptr || transform == nullptr)
        return;
    go->Reset();
    go->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    transform->Reset();
    transform->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    go->AppendComponentEntry(transform);
    go->SetHideFlags(kInternalHideFlags);
    s_IdentityTransform = transform;
    s_IdentityGameObjectID = go->GetInstanceID();
}

void Renderer::CleanupClass()
{
    // Destroyed here unless the general object clean-up took them already:
    // nothing else owns them, and a process that never runs that clean-up
    // would leak them.
    s_IdentityTransform = nullptr;
    if (Object* go = FindLiveObject(s_IdentityGameObjectID))
        DestroyObjectHighLevel(go, false);
    s_IdentityGameObjectID = kInstanceIDNone;
    SetUpdateQueuedRenderersFunction(nullptr);
    SetWillRenderObjectFunction(nullptr);
    UnregisterRendererAnimationBindings();
}

Transform* Renderer::GetIdentityTransform()
{
    return s_IdentityTransform;
}

// ---- Object ----

void Renderer::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    if ((awakeMode & 0x1) == 0)
        SetRenderable(m_Renderable);
    if ((awakeMode & (0x1 | 0x4 | 0x8)) != 0)
    {
        TagManager* tags = GetTagManagerPtr();
        m_SortingLayer = int16_t(tags != nullptr ? tags->GetSortingLayerIndexFromID(uint32_t(m_SortingLayerID)) : 0);
    }
    GameObject* go = GetGameObjectPtr();
    SetQueuedForUpdate(go != nullptr && go->IsActive());
    UpdateSortingKey();
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    ResizeSubsetIndices();
}

void Renderer::CleanupBeforeDestroy()
{
    // A renderer destroyed without a deactivation first (its game object
    // inactive, or destroyed by code) must not leave a node behind.
    RemoveFromScene();
    m_UpdateNode.RemoveFromList();
    Super::CleanupBeforeDestroy();
}

void Renderer::Deactivate(int32_t operation)
{
    Super::Deactivate(operation);
    SetRenderable(m_Renderable);
}

template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The switch is transferred in place, so that an animation curve finds
    // it; the shadow switch is a byte in memory and a "bool" in the stream.
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    bool receiveShadows = m_ReceiveShadows != 0;
    transfer.Transfer(receiveShadows, "m_ReceiveShadows");
    m_ReceiveShadows = receiveShadows ? 1 : 0;
    transfer.Align();
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kLightmapFieldFlags);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", kLightmapFieldFlags);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kLightmapFieldFlags | kVectorNodeFlag);
    transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic",
                      kLightmapFieldFlags | kVectorNodeFlag);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kHideInEditorMask);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kHideInEditorMask);
    // Stored as a switch: any usage other than 1 is written as off, and what
    // is read (or kept when the field is missing) is normalised to 0 or 1.
    bool useLightProbes = m_LightProbeUsage == 1;
    transfer.Transfer(useLightProbes, "m_UseLightProbes");
    m_LightProbeUsage = useLightProbes ? 1 : 0;
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
    transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kHideInEditorMask);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kHideInEditorMask);
    transfer.Align();
}

template void Renderer::Transfer(BinaryWrite&);
template void Renderer::Transfer(BinaryRead&);
template void Renderer::Transfer(ReferenceRemap&);
template void Renderer::Transfer(TypeTreeGenerate&);
template void Renderer::Transfer(BinaryReadSwapped&);
template void Renderer::Transfer(VersionedRead&);

// ---- Scene membership ----

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    SetRenderable(m_Renderable);
}

bool Renderer::ShouldBeInScene() const
{
    const GameObject* go = GetGameObjectPtr();
    return m_Enabled != 0 && m_Renderable && go != nullptr && go->IsActive();
}

void Renderer::SetRenderable(bool renderable)
{
    m_Renderable = renderable;
    const bool want = ShouldBeInScene();
    if (want == IsInScene())
        return;
    if (!want)
    {
        RemoveFromScene();
        m_UpdateNode.RemoveFromList();
        InvokeEvent(kBecameInvisibleEvent);
    }
    else if (!m_UpdateNode.IsInList())
    {
        PendingRenderers().push_front(m_UpdateNode);
    }
}

void Renderer::SetQueuedForUpdate(bool queued)
{
    if (queued && !m_UpdateNode.IsInList())
        PendingRenderers().push_front(m_UpdateNode);
    else if (!queued)
        m_UpdateNode.RemoveFromList();
}

void Renderer::SetDirty()
{
    m_BoundsDirty = 1;
    MarkSceneBoundsDirty();
}

void Renderer::MarkSceneBoundsDirty()
{
    if (IsInScene())
    {
        if (RendererScene* scene = GetRendererScenePtr())
            scene->SetRendererDirty(m_SceneHandle);
    }
}

void Renderer::AddToScene()
{
    if (IsInScene())
        return;
    RendererScene* scene = GetRendererScenePtr();
    if (scene != nullptr)
        m_SceneHandle = scene->AddRenderer(this);
}

void Renderer::RemoveFromScene()
{
    if (!IsInScene())
        return;
    const bool wasVisible = m_IsVisible != 0;
    if (RendererScene* scene = GetRendererScenePtr())
        scene->RemoveRenderer(m_SceneHandle);
    m_SceneHandle = -1;
    if (wasVisible)
        BecameInvisible();
}

void Renderer::UpdateRenderer()
{
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    AddToScene();
    if (IsInScene())
        UpdateSceneNode();
}

void Renderer::UpdateSceneNode()
{
    RendererScene& scene = GetRendererScene();
    AABB bounds;
    GetTransformInfo(bounds);
    scene.SetRendererBounds(m_SceneHandle, bounds);
    SceneNode& node = scene.GetNodes()[m_SceneHandle];
    node.boundsDirty = 0;
    const bool willRender = (GetGameObject().GetSupportedMessages() & kWillRenderMessageBit) != 0;
    node.flags = willRender ? kNodeWillRender : 0;
    node.layer = GetLayer();
    node.lodSet = 0;
    node.lodGroup = 0;
    node.lodMask = 0;
}

void UpdateQueuedRenderers(bool mergeDeferred)
{
    List<Renderer>& pending = PendingRenderers();
    if (mergeDeferred)
        pending.append(DeferredRenderers());
    // Renderers queued by an update join the front of the list, before the
    // walk's position: this walk never reaches them.
    for (ListNode<Renderer>* node = pending.begin(); node != pending.end();)
    {
        ListNode<Renderer>* next = node->GetNext();
        node->RemoveFromList();
        node->GetOwner()->UpdateRenderer();
        node = next;
    }
    DeferredRenderers().append(pending);
}

// ---- Transforms ----

void Renderer::UpdateTransformInfo()
{
    Transform& transform = GetEffectiveTransform();
    if (m_TransformDirty)
        m_TransformInfo.transformType = transform.CalculateTransformMatrix(m_TransformInfo.worldMatrix);
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

Transform& Renderer::GetEffectiveTransform() const
{
    if (m_SubsetIndices.empty())
        return GetGameObject().GetTransform();
    Transform* root = m_StaticBatchRoot;
    return root != nullptr ? *root : *s_IdentityTransform;
}

void Renderer::OnTransformChanged()
{
    m_TransformDirty = 1;
    // A sprite keeps its local bounds when it moves (a field of moving sprites
    // would otherwise ask each sprite for its bounds every frame). A mesh
    // renderer still refreshes them: a mesh edited in place tells it nothing,
    // and its next move is what picks the new bounds up.
    if (LocalBoundsFollowTransform())
        m_BoundsDirty = 1;
    MarkSceneBoundsDirty();
}

void Renderer::OnLayersChanged()
{
    if (!IsInScene())
        return;
    if (RendererScene* scene = GetRendererScenePtr())
        scene->SetRendererLayer(m_SceneHandle, GetLayer());
}

int32_t Renderer::GetLayer() const
{
    const GameObject* go = GetGameObjectPtr();
    return go != nullptr ? int32_t(go->GetLayer()) : 0;
}

// ---- Visibility ----

void Renderer::BecameVisible()
{
    m_IsVisible = 1;
    InvokeEvent(kBecameVisibleEvent);
    MessageData data;
    GetGameObjectAndSendMessage(kBecameVisible, data);
}

void Renderer::BecameInvisible()
{
    m_IsVisible = 0;
    MessageData data;
    GetGameObjectAndSendMessage(kBecameInvisible, data);
    InvokeEvent(kBecameInvisibleEvent);
}

// ---- Materials ----

void Renderer::SetMaterialCount(int32_t count)
{
    if (count < 0 || size_t(count) == m_Materials.size())
        return;
    // Exactly the count: material lists are set once and rarely grow.
    m_Materials.reserve(size_t(count));
    m_Materials.resize(size_t(count));
    ResizeSubsetIndices();
    SetDirty();
}

Material* Renderer::GetInstantiatedMaterial(int32_t index, bool allowInEditMode)
{
    if (index < 0)
        return nullptr;
    Material* material = index < GetMaterialCount() ? static_cast<Material*>(m_Materials[size_t(index)]) : nullptr;
    Material* instance = Material::GetInstantiatedMaterial(material, *this, allowInEditMode);
    if (instance == nullptr || instance == material)
        return instance;
    if (index >= GetMaterialCount())
        SetMaterialCount(index + 1);
    m_Materials[size_t(index)] = PPtr<Material>(instance);
    return instance;
}

void Renderer::ResizeSubsetIndices()
{
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t old = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    for (size_t i = old; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = uint32_t(i);
    SetDirty();
}

void Renderer::SetSubsetIndex(int32_t index, int32_t value)
{
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    if (index >= 0 && size_t(index) < m_SubsetIndices.size())
        m_SubsetIndices[size_t(index)] = uint32_t(value);
    SetDirty();
}

void Renderer::ClearSubsetIndices()
{
    SubsetIndices().swap(m_SubsetIndices);
    SetDirty();
}

// ---- Sorting ----

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    UpdateSortingKey();
}
