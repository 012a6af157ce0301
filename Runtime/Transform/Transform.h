#pragma once
// Transform (class 4): a game object's pose relative to its parent, its
// parent and its ordered children. World values are derived on demand by
// walking up the parent chain; only the local-to-world matrix is cached per
// transform (with the local rotation and scale as matrix columns, kept until
// they are written), and every change invalidates the caches of the whole
// subtree and is announced to the game objects with a TransformChangeMask.
//
// Threads: main thread only, no locking (the path-lookup depth counter is
// one process-wide integer).
//
// Sections: queries - announcing setters - silent and deferred setters -
// hierarchy - paths - lifecycle and repair - serialization.
//
// Seams: root transforms belong to their scene's root list; the scene
// manager fills Seam<TransformRootListHooks>(). Without hooks nothing is linked.
// The transform keeps the list node and a pointer to the scene whose list it
// joined; both belong to the scene manager (RuntimeScene).

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Math/Simd/ComposeTRS.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Seam.h"

// Bits of the integer carried by "OnTransformChanged".
enum TransformChangeMask : uint32_t
{
    kPositionChanged = 1,
    kRotationChanged = 2,
    kScaleChanged = 8,
    kParentingChanged = 0x20,
    kAfterLoadChanged = 0x40,
    kSiblingOrderChanged = 0x80,
    kChangedThroughParent = 0x100,
    kPositionAndRotationChanged = 3,
    kPoseChanged = 11,
    kPoseAndParentChanged = 43,
};

// The combined type of a chain: bits 1 and 2 ORed, bit 4 as the parity of
// the mirrored members, bit 1 dropped when bit 2 is set.
uint8_t CombineTransformType(uint8_t accumulated, uint8_t own);

class Transform;
class RuntimeScene;
typedef std::vector<Transform*, StlAllocator<Transform*, kMemBaseObject>> TransformChildren;

// Scene root-list seam: called when a transform becomes or stops being a root
// of a scene (the hooks link or unlink Transform::GetSceneRootNode()).
// awakening is true when a parentless transform is woken (it joins the scene
// being loaded), false when it loses its parent (it joins the active scene).
TAVIX_SEAMS(TransformRootListHooks,
    void (*addRootTransform)(Transform& transform, bool awakening);
    void (*removeRootTransform)(Transform& transform);
)

class Transform : public Component
{
    DECLARE_OBJECT_CLASS(Transform, Component, kClassTransform)
public:
    // Option bits of SetParent.
    enum SetParentOption
    {
        kWorldPositionStays = 1,
        kLocalPositionStays = 2,
        kDisableNotifications = 8,
    };
    // World matrices are computed this many levels at a time (top down).
    enum { kMaxCachedChain = 128 };

    Transform(int32_t memoryLabel, int32_t creationMode);
    ~Transform() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    uint32_t GetSupportedMessages() override;
    void SupportedMessagesDidChange(uint32_t mask) override;

    // ---- Queries ----
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    uint8_t GetScaleType() const { return m_InternalTransformType; }
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScaleMatrix() const;
    Vector3f GetWorldScaleLossy() const;
    // Degrees, normalised into [0, 360).
    Vector3f GetLocalEulerAngles(int32_t order = kEulerOrderDefault) const;
    // Local-to-world matrix (cached); returns the combined TransformType.
    uint8_t CalculateTransformMatrix(Matrix4x4f& matrix) const;
    uint8_t CalculateTransformMatrixDeep(Matrix4x4f& matrix) const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    bool IsChildOf(const Transform& other) const;
    int32_t GetHierarchyDepth() const;
    bool HasChanged() const { return m_HasChanged != 0; }
    void SetHasChanged(bool changed) { m_HasChanged = changed ? 1 : 0; }
    bool IsCacheValid() const { return m_HasCachedTransformMatrix != 0; }

    // ---- Setters that announce at once (nothing when the value is equal) ----
    void SetLocalPosition(const Vector3f& position);
    void SetPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void StoreLocalRotation(const Quaternionf& rotation);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationWithoutNormalizing(const Quaternionf& rotation);
    void SetLocalEulerAngles(const Vector3f& degrees, int32_t order = kEulerOrderDefault);
    void SetLocalScale(const Vector3f& scale);
    // Always announces mask 3.
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);

    // ---- Silent setters: callers announce later ----
    void SetPositionWithoutNotification(const Vector3f& position);
    void SetRotationWithoutNotification(const Quaternionf& rotation);
    void SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    void SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale);
    void CopyLocalTRS(const Transform& other);

    // ---- Deferred setters (per-frame animation writers) ----
    void SetLocalPositionDeferred(const Vector3f& position);
    void SetLocalRotationDeferred(const Quaternionf& rotation);
    void SetLocalScaleDeferred(const Vector3f& scale);
    // Direct stores for writers that announce later (animation over sets
    // without RectTransforms): the value and its pending change flag, and
    // for a scale its scale type; no comparison with the old value.
    void StoreLocalPositionPending(const Vector3f& position)
    {
        m_LocalPosition = position;
        m_PendingChangeMask |= kPositionChanged;
    }
    void StoreLocalRotationPending(const Quaternionf& rotation)
    {
        m_LocalRotation = rotation;
        LocalRotationScaleChanged();
        m_PendingChangeMask |= kRotationChanged;
    }
    void StoreLocalScalePending(const Vector3f& scale)
    {
        m_LocalScale = scale;
        RecalculateScaleType();
        m_PendingChangeMask |= kScaleChanged;
    }
    // Announces pending changes for the whole subtree.
    void SendPendingChanges();
    uint8_t GetPendingChangeMask() const { return m_PendingChangeMask; }

    // ---- Hierarchy ----
    Transform* GetParent() const { return m_Father; }
    int32_t GetChildrenCount() const { return int32_t(m_Children.size()); }
    Transform& GetChild(int32_t index) const { return *m_Children[size_t(index)]; }
    const TransformChildren& GetChildren() const { return m_Children; }
    TransformChildren::const_iterator FindChild(const Transform* child) const;
    // Refused (false) while either game object is being destroyed, while the
    // old or new parent's game object is (de)activating (logged), and for a
    // parent inside this transform's own subtree.
    bool SetParent(Transform* parent, int32_t options = kLocalPositionStays);
    void SetSiblingIndex(int32_t index, bool announce = true);
    int32_t GetSiblingIndex() const;
    void RemoveFromParent(bool announce);
    void RemoveChild(Transform* child);
    void BroadcastMessage(const MessageIdentifier& message, MessageData& data);
    void SendTransformChanged(uint32_t mask);
    void InvalidateCachesRecursive();
    void SendBeforeParentChanged();
    void RecalculateScaleType();

    // ---- Paths ----
    // Names below root down to this transform joined by "/".
    std::string CalculateTransformPath(const Transform* root) const;
    Transform* FindRelativeTransformWithPath(const char* path, bool onlyActive = false) const;

    // ---- Repair ----
    // The first transform on the way up from this one that lies on a loop
    // of parents (this one when it is its own ancestor), or null.
    Transform* FindParentLoopEntry();
    // Leaves the parent's children and clears the parent, silently.
    void CutFromParent();
    ListNode<Transform>& GetSceneRootNode() { return m_SceneRootNode; }
    // The scene whose root list the transform last joined (null when none).
    RuntimeScene* GetScene() const { return m_Scene; }
    void SetScene(RuntimeScene* scene) { m_Scene = scene; }
    // Internal access for the game object's merge of duplicate transforms.
    TransformChildren& GetChildrenInternal() { return m_Children; }
    void SetParentInternal(Transform* parent) { m_Father = parent; }
    void OrPendingChangeMask(uint8_t mask) { m_PendingChangeMask |= mask; }
    void SetLocalPoseInternal(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
    {
        m_LocalPosition = position;
        m_LocalRotation = rotation;
        m_LocalScale = scale;
        LocalRotationScaleChanged();
    }
    bool GetSupportsTransformChanged() const { return m_SupportsTransformChanged != 0; }
    void SetSupportsTransformChanged(bool supports) { m_SupportsTransformChanged = supports ? 1 : 0; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    void AddToSceneRootList(bool awakening);
    void RemoveFromSceneRootList();
    void LocalMatrix(Matrix4x4f& matrix) const;
    TAVIX_AVX_CLONES void FillCachedTransformMatrices() const;
    // The scale the local matrix applies (null for a unit scale).
    const Vector3f* LocalScaleOrNull() const
    {
        return m_InternalTransformType != kNoScaleTransform ? &m_LocalScale : nullptr;
    }
    // The local rotation and scale as matrix columns, kept until the rotation,
    // the scale or its type changes: a parent's move recomputes every world
    // matrix below it, their rotations stay.
    const RotationScale& GetLocalRotationScale() const
    {
        if (!m_HasLocalRotationScale)
        {
            ComputeRotationScale(m_LocalRotation, LocalScaleOrNull(), m_LocalRotationScale);
            m_HasLocalRotationScale = 1;
        }
        return m_LocalRotationScale;
    }
    // Every write of the local rotation, scale or scale type calls this.
    void LocalRotationScaleChanged() { m_HasLocalRotationScale = 0; }

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    uint8_t m_SupportsTransformChanged;
    mutable Matrix4x4f m_CachedTransformMatrix;
    mutable RotationScale m_LocalRotationScale;
    mutable uint8_t m_CachedTransformType;
    mutable uint8_t m_HasCachedTransformMatrix;
    uint8_t m_HasChanged;
    uint8_t m_PendingChangeMask;
    uint8_t m_InternalTransformType;
    mutable uint8_t m_HasLocalRotationScale;
    TransformChildren m_Children;
    Transform* m_Father;
    // The first child when last walked (InvalidateCachesRecursive); only
    // compared with the list, never followed unless equal to its first entry.
    mutable Transform* m_FirstChildHint;
    ListNode<Transform> m_SceneRootNode;
    RuntimeScene* m_Scene;
};

// Transform of the game object named by an absolute path ("/Root/Child" for
// roots only, "Name/Child" for any active game object), or null. Names are
// matched whole.
Transform* FindGameObjectByPath(const char* path);

// Merges transform source into destination (children, parent slot and, with
// withPose, the local pose); the game object's repair of duplicate transforms.
void MergeTransformInto(Transform& source, Transform& destination, bool withPose);
