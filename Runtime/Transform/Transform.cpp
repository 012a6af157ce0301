/*
 * Keeps a tree of local poses and derives world values from it by walking the parent links. World
 * matrices are cached per transform and filled on demand; the other world getters recompute from
 * the local values. The announcing setters store a value and call SendTransformChanged, which
 * drops the cached matrices down the subtree and tells the game objects. The silent setters leave
 * that to their caller, and the deferred ones collect bits that SendPendingChanges sends later.
 * Parent and child links are kept in both directions, so code that edits one side has to deal with
 * the other; CheckConsistency repairs loaded links that disagree.
 */
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/ConsistencyCheckBatch.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Simd/ComposeTRS.h"
#include "Runtime/Math/Simd/MatrixKernels.h"
#include "Runtime/Serialize/TransferObjectPointer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Serialize/TransferMath.h"

namespace
{
// Nesting of FindRelativeTransformWithPath (main thread only).
int32_t s_PathLookupDepth = 0;

// Tolerance of RecalculateScaleType for axes being equal and for a scale being one.
const float kScaleEpsilon = 0.0001f;
// Smallest scale that is divided by. The deferred setters also use it, squared, as the smallest
// change they accept.
const float kDivideEpsilon = 0.00001f;

// An axis scaled to nearly zero gives 0 instead of an infinite or huge quotient: p (4, 4, 4) with
// scale (2, 0, 1) gives (2, 0, 4). The point's coordinate on such an axis can't be recovered.
Vector3f InverseScaleSafe(const Vector3f& p, const Vector3f& scale)
{
    return Vector3f(std::fabs(scale.x) > kDivideEpsilon ? p.x / scale.x : 0.0f,
                    std::fabs(scale.y) > kDivideEpsilon ? p.y / scale.y : 0.0f,
                    std::fabs(scale.z) > kDivideEpsilon ? p.z / scale.z : 0.0f);
}

Matrix3x3f RotationAndScale(const Quaternionf& rotation, const Vector3f& scale)
{
    Matrix3x3f m = QuaternionToMatrix3x3(rotation);
    m.Scale(scale);
    return m;
}

// Exponent bits all ones: infinite or NaN.
bool IsNonFinite(float value)
{
    // The bits are copied out because reading a float through an integer pointer breaks the
    // aliasing rules. A zero mantissa under these exponent bits is an infinity and any other a
    // NaN; the mask catches both.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) == 0x7F800000u;
}

// Accepts a null transform, so SetParent can pass the old and the new parent without asking
// whether either exists.
void SendToGameObject(Transform* transform, const MessageIdentifier& message)
{
    if (transform != nullptr && transform->GetGameObjectPtr() != nullptr)
        transform->GetGameObjectPtr()->SendMessage(message);
}
}

namespace
{
// Joins the scale type of a chain with that of one more level. Non-uniform wins over uniform, so
// the two bits are not both set in the result. A uniform level below a non-uniform one gives
// non-uniform; two levels with the odd-negative bit give a result without it.
constexpr uint8_t CombineTypes(uint8_t accumulated, uint8_t own)
{
    uint8_t result = uint8_t((accumulated | own) & (kUniformScaleTransform | kNonUniformScaleTransform));
    // Mirrors cancel in pairs: the parity of the chain.
    result |= uint8_t((accumulated ^ own) & kOddNegativeScaleTransform);
    if (result & kNonUniformScaleTransform)
        result &= uint8_t(~kUniformScaleTransform);
    return result;
}

// Every combination of the three bits, for the world-matrix loop (a load in
// place of a dozen instructions per level).
struct CombinedTypeTable
{
    uint8_t types[8][8];
};
// Built at compile time from CombineTypes, so table and function cannot disagree. Both indices
// have to stay below 8, which is why the matrix loop masks them with 7.
constexpr CombinedTypeTable kCombinedTypes = [] {
    CombinedTypeTable table{};
    for (uint8_t accumulated = 0; accumulated < 8; ++accumulated)
        for (uint8_t own = 0; own < 8; ++own)
            table.types[accumulated][own] = CombineTypes(accumulated, own);
    return table;
}();
}

// Gives code outside this file the rule the matrix loop applies through its table.
uint8_t CombineTransformType(uint8_t accumulated, uint8_t own)
{
    return CombineTypes(accumulated, own);
}

// ---------------------------------------------------------------------------
// Lifecycle

Transform::Transform(int32_t memoryLabel, int32_t creationMode)
    : Component(memoryLabel, creationMode), m_LocalRotation(0.0f, 0.0f, 0.0f, 1.0f), m_LocalPosition(0.0f, 0.0f, 0.0f),
      m_LocalScale(1.0f, 1.0f, 1.0f), m_SupportsTransformChanged(0), m_CachedTransformType(0),
      m_HasCachedTransformMatrix(0), m_HasChanged(1), m_PendingChangeMask(kPoseChanged), m_InternalTransformType(0),
      m_HasLocalRotationScale(0),
      m_Father(nullptr), m_FirstChildHint(nullptr), m_SceneRootNode(this), m_Scene(nullptr)
{
}

// Unlinks from both sides. After CleanupBeforeDestroy the parent is null and the child list empty,
// so both steps find nothing to do.
Transform::~Transform()
{
    // Detaching cut every link already (CleanupBeforeDestroy); an object
    // deleted without it still leaves no pointer to freed memory.
    if (m_Father != nullptr)
    {
        auto it = std::find(m_Father->m_Children.begin(), m_Father->m_Children.end(), this);
        if (it != m_Father->m_Children.end())
            m_Father->m_Children.erase(it);
    }
    for (Transform* child : m_Children)
    {
        // A child may name another parent by now, and that link is not this transform's to clear.
        if (child != nullptr && child->m_Father == this)
            child->m_Father = nullptr;
    }
    m_SceneRootNode.RemoveFromList();
}

// Cuts the parent link, the child links and the scene root entry without sending messages of its
// own. The children are not destroyed here; they are left without a parent.
void Transform::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    if (m_Father == nullptr)
        RemoveFromSceneRootList();
    // The destructor may run later on the batch-deletion thread, while this
    // thread goes on changing the hierarchy: every link to another transform
    // is cut here, so the destructor touches none. A destroyed hierarchy's
    // root was taken out of its parent's list already but still names it.
    if (m_Father != nullptr)
    {
        // Does nothing when the parent no longer lists this transform, as after RemoveFromParent,
        // which leaves m_Father set.
        m_Father->RemoveChild(this);
        m_Father = nullptr;
    }
    for (Transform* child : m_Children)
    {
        if (child != nullptr && child->m_Father == this)
            child->m_Father = nullptr;
    }
    // Swapping with an empty list also gives the storage back, where clear() may keep it.
    TransformChildren().swap(m_Children);
    // The hint would otherwise go on naming a former child.
    m_FirstChildHint = nullptr;
}

// The list of scene roots belongs to whoever installed the hook; with no hook installed this does
// nothing.
void Transform::AddToSceneRootList(bool awakening)
{
    if (Seam<TransformRootListHooks>().addRootTransform != nullptr)
        Seam<TransformRootListHooks>().addRootTransform(*this, awakening);
}

void Transform::RemoveFromSceneRootList()
{
    if (Seam<TransformRootListHooks>().removeRootTransform != nullptr)
        Seam<TransformRootListHooks>().removeRootTransform(*this);
    // Runs even without a hook, so the node does not stay linked into a list after the transform
    // stops being a root.
    m_SceneRootNode.RemoveFromList();
}

// The default mode drops the caches of the whole subtree and announces the pose. Other modes skip
// that, but in every mode a parentless transform that is not persistent and not yet listed is
// registered as a scene root.
void Transform::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    if (awakeMode == kDefaultAwakeFromLoad)
    {
        // Comes before the announcement, so a handler that asks for the world matrix of any
        // transform in the subtree gets one built from the loaded values.
        InvalidateCachesRecursive();
        RecalculateScaleType();
        SendTransformChanged(kAfterLoadChanged | kPoseChanged);
    }
    if (!m_SceneRootNode.IsInList() && m_Father == nullptr && !IsPersistent())
        AddToSceneRootList(true);
}

// Restores the identity pose and leaves parent and children as they are. Without a game object
// nothing is announced, and then only this transform's own cached matrix is dropped.
void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    RecalculateScaleType();
    m_HasCachedTransformMatrix = 0;
    m_HasChanged = 1;
    if (GetGameObjectPtr() != nullptr)
        SendTransformChanged(kPoseChanged);
}

// Reports bit 8 when the game object has a handler for kTransformChanged.
// SupportedMessagesDidChange tests the same bit, so the two have to change together.
uint32_t Transform::GetSupportedMessages()
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->WillHandleMessage(kTransformChanged) ? 8u : 0u;
}

void Transform::SupportedMessagesDidChange(uint32_t mask)
{
    // Kept as a flag so that SendTransformChanged can skip building and sending a message that
    // nobody handles.
    m_SupportsTransformChanged = (mask & 8u) != 0 ? 1 : 0;
}

// Repairs loaded data in a fixed order: pose values first, then the link to the parent, then loops
// of parents, then the child list. The child pass compares each child's parent with this
// transform, so it relies on the parent links having been settled before it.
void Transform::CheckConsistency()
{
    Super::CheckConsistency();

    float* values[10] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                         &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z,
                         &m_LocalScale.x,    &m_LocalScale.y,    &m_LocalScale.z};
    for (float* value : values)
    {
        if (IsNonFinite(*value))
            *value = 0.0f;
    }
    // Replacing a component by 0 changes the quaternion's length, so it is normalized after the
    // replacement and not before.
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    LocalRotationScaleChanged();

    // A parent the load's checks set aside, or of another scene or file, is
    // cut: this transform keeps its children and becomes a root.
    if (m_Father != nullptr && (IsObjectAwaitingDestruction(m_Father) || !CanShareHierarchy(*this, *m_Father)))
    {
        LogMessage("CheckConsistency: Transform parent is not a transform of the same scene or file; removed from it", 0,
                   "", __LINE__, kLogError, GetInstanceID());
        CutFromParent();
    }

    // The parent is known by now to be acceptable. If its list lacks this transform the entry is
    // appended, so the child's word counts over the parent's missing entry, and the child becomes
    // the last sibling.
    if (m_Father != nullptr && m_Father->FindChild(this) == m_Father->m_Children.end())
        m_Father->m_Children.push_back(this);

    // A loop of parents is cut where the way up from here enters it: that
    // transform keeps its children and becomes a root.
    if (Transform* entry = FindParentLoopEntry())
    {
        LogMessage("CheckConsistency: Transform is its own ancestor; removed from its parent", 0, "", __LINE__,
                   kLogError, entry->GetInstanceID());
        entry->CutFromParent();
    }

    // The index advances only past an entry that is kept. Erasing moves the next entry into place
    // i, which has to be looked at in turn.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        // Comes first because the later checks read the child. A reference that did not resolve to
        // a transform is stored as null by Transfer.
        if (child == nullptr || IsObjectAwaitingDestruction(child))
        {
            LogMessage("CheckConsistency: Transform child can't be loaded", 0, "", __LINE__, kLogError, GetInstanceID());
            m_Children.erase(m_Children.begin() + ptrdiff_t(i));
            continue;
        }
        if (!CanShareHierarchy(*this, *child))
        {
            LogMessage("CheckConsistency: Transform child is not a transform of the same scene or file; removed from children", 0,
                       "", __LINE__, kLogError, child->GetInstanceID());
            m_Children.erase(m_Children.begin() + ptrdiff_t(i));
            // Cleared only if the child names this transform; a link to some other parent is left
            // for that child's own check.
            if (child->m_Father == this)
                child->m_Father = nullptr;
            continue;
        }
        // A child with a different parent, or with none, loses its entry here while its m_Father
        // stays as it is. So a transform ends up in the list of the parent it names.
        if (child->m_Father != this)
        {
            LogMessage("CheckConsistency: Transform child has another parent", 0, "", __LINE__, kLogError,
                       child->GetInstanceID());
            m_Children.erase(m_Children.begin() + ptrdiff_t(i));
            continue;
        }
        // Keeps the first entry and drops later copies: [A, B, A] at i = 0 becomes [A, B].
        auto duplicates = std::remove(m_Children.begin() + ptrdiff_t(i) + 1, m_Children.end(), child);
        if (duplicates != m_Children.end())
        {
            m_Children.erase(duplicates, m_Children.end());
            LogMessage("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
                       0, "", __LINE__, kLogError, child->GetInstanceID());
        }
        ++i;
    }
}

// Removes every entry of this transform from the parent's list and clears the parent link. It
// sends no message and does not register the transform as a scene root.
void Transform::CutFromParent()
{
    if (m_Father == nullptr)
        return;
    TransformChildren& siblings = m_Father->m_Children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Father = nullptr;
}

// Returns the transform at which the way up enters a loop, or null when the way ends at a root. A
// transform that is itself on the loop gets itself back, which MergeTransformInto relies on.
Transform* Transform::FindParentLoopEntry()
{
    // Two walkers up the parents, one twice as fast: they meet only on a loop.
    Transform* slow = this;
    Transform* fast = this;
    // Both links are tested because the fast walker takes two steps at once. With T below A and a
    // loop A, B, C, A, the pairs (slow, fast) are (A, B), (B, A), (C, C). Restarting slow at T,
    // one step each brings both to A, the entry.
    while (fast->m_Father != nullptr && fast->m_Father->m_Father != nullptr)
    {
        slow = slow->m_Father;
        fast = fast->m_Father->m_Father;
        if (slow == fast)
        {
            // From here and from the meeting point, in step: they meet where
            // the way up enters the loop.
            slow = this;
            while (slow != fast)
            {
                slow = slow->m_Father;
                fast = fast->m_Father;
            }
            return slow;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Scale type and matrices

void Transform::RecalculateScaleType()
{
    // What is stored for the local rotation and scale together follows these two fields, so each
    // write to either is followed by LocalRotationScaleChanged, directly or through this method.
    LocalRotationScaleChanged();
    const Vector3f& s = m_LocalScale;
    // All three pairs are compared because closeness within a tolerance does not carry over: x and
    // y, and y and z, may each be near while x and z are not.
    const bool uniform = std::fabs(s.x - s.y) <= kScaleEpsilon && std::fabs(s.y - s.z) <= kScaleEpsilon &&
                         std::fabs(s.x - s.z) <= kScaleEpsilon;
    if (uniform)
    {
        // Testing x is enough once the axes agree. (1, 1, 1) has no scale and (2, 2, 2) is
        // uniform, but (-2, -2, -2) is filed as non-uniform and odd-negative, because three
        // mirrored axes leave one mirror that a plain uniform scale would hide.
        if (std::fabs(s.x - 1.0f) <= kScaleEpsilon)
            m_InternalTransformType = kNoScaleTransform;
        else if (s.x < 0.0f)
            m_InternalTransformType = kNonUniformScaleTransform | kOddNegativeScaleTransform;
        else
            m_InternalTransformType = kUniformScaleTransform;
    }
    else
    {
        // The sign of the product gives the parity of mirrored axes. (-1, 1, 1) gives -1 and sets
        // the odd-negative bit; (-1, -1, 1) gives 1 and does not, since two mirrors make a
        // rotation. A zero axis gives product 0 and counts as not mirrored.
        m_InternalTransformType = s.x * s.y * s.z < 0.0f ? (kNonUniformScaleTransform | kOddNegativeScaleTransform)
                                                         : kNonUniformScaleTransform;
    }
}

void Transform::LocalMatrix(Matrix4x4f& matrix) const
{
    // Relies on the type matching m_LocalScale. A scale within 0.0001 of one is left out of the
    // matrix altogether.
    if (m_InternalTransformType != kNoScaleTransform)
        matrix.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    else
        matrix.SetTR(m_LocalPosition, m_LocalRotation);
}

// Returns the scale type of the whole chain, not just of this transform. The method is const but
// may write the caches of this transform and its ancestors.
uint8_t Transform::CalculateTransformMatrix(Matrix4x4f& matrix) const
{
    if (!m_HasCachedTransformMatrix)
        FillCachedTransformMatrices();
    matrix = m_CachedTransformMatrix;
    return m_CachedTransformType;
}

// Fills the caches of this transform and of every ancestor whose cache is
// invalid, top down, kMaxCachedChain at a time: each pass walks up from here,
// keeps the topmost run of invalid caches (the list wraps around) and computes
// that run from its cached base (or from the root). Every level is computed
// once and cached, so deep chains cost no more per transform than short ones.
TAVIX_AVX_CLONES void Transform::FillCachedTransformMatrices() const
{
    static_assert((kMaxCachedChain & (kMaxCachedChain - 1)) == 0, "the list wraps with a mask");
    const uint32_t mask = kMaxCachedChain - 1;
    // Used as a ring: once more than kMaxCachedChain entries are collected, later ones, nearer the
    // root, overwrite those nearer to this transform. The overwritten ones are found again by the
    // next pass.
    const Transform* chain[kMaxCachedChain];
    for (;;)
    {
        uint32_t total = 0;
        const Transform* base = this;
        while (base != nullptr && !base->m_HasCachedTransformMatrix)
        {
            chain[total & mask] = base;
            ++total;
            base = base->m_Father;
        }
        // Index 0 is this transform and total - 1 the topmost invalid one. If the ring held 4 and
        // 10 levels were invalid, first would be 6: this pass computes 9 down to 6, the next 5
        // down to 2, and the last 1 and 0.
        const uint32_t first = total > kMaxCachedChain ? total - kMaxCachedChain : 0;
        // The running matrix stays in registers from one level to the next.
        MatrixColumns current;
        uint8_t type = 0;
        uint32_t i = total;
        auto finish = [&](const Transform* entry) {
            StoreMatrixColumns(current, entry->m_CachedTransformMatrix);
            // Top down, type holds the combination of everything above the entry, so the table
            // adds just the entry's own bits.
            type = kCombinedTypes.types[type & 7][entry->m_InternalTransformType & 7];
            entry->m_CachedTransformType = type;
            entry->m_HasCachedTransformMatrix = 1;
        };
        if (base != nullptr)
        {
            // A cached ancestor already includes everything above it, so the walk need go no
            // higher.
            LoadMatrixColumns(base->m_CachedTransformMatrix, current);
            type = base->m_CachedTransformType;
        }
        else
        {
            // No cached base means the last entry collected is the root. At least one was
            // collected, as this transform is not null, so the decrement cannot wrap. The root has
            // no parent matrix to be multiplied with and is composed on its own.
            const Transform* root = chain[--i & mask];
            ComposeTRS(nullptr, root->m_LocalPosition, root->m_LocalRotation, root->LocalScaleOrNull(), current);
            finish(root);
        }
        // The decrement in the condition makes i run from the entry below the start down to first
        // itself, inclusive.
        while (i-- > first)
        {
            const Transform* entry = chain[i & mask];
            ComposeRotationScale(current, entry->GetLocalRotationScale(), entry->m_LocalPosition, current);
            finish(entry);
        }
        // At first == 0 this transform has been filled. Otherwise the entries just stored serve as
        // the cached base of the next pass.
        if (first == 0)
            return;
    }
}

// Gives the same kind of result as CalculateTransformMatrix but leaves the ancestors' caches
// unfilled, so the levels above are multiplied again for the next transform that asks this way.
uint8_t Transform::CalculateTransformMatrixDeep(Matrix4x4f& matrix) const
{
    if (m_HasCachedTransformMatrix)
    {
        matrix = m_CachedTransformMatrix;
        return m_CachedTransformType;
    }
    // Walks up without recursion; only this transform's cache is filled.
    Matrix4x4f result;
    LocalMatrix(result);
    // Scale kinds accumulate by OR and mirrors by XOR, so the walk from the bottom up ends with
    // the same type as the table gives from the top down.
    uint8_t orBits = m_InternalTransformType;
    uint8_t parity = m_InternalTransformType & kOddNegativeScaleTransform;
    for (const Transform* ancestor = m_Father; ancestor != nullptr; ancestor = ancestor->m_Father)
    {
        if (ancestor->m_HasCachedTransformMatrix)
        {
            // The parent goes on the left because points are transformed by the innermost level
            // first. The result is also an operand, so the multiplication has to tolerate an
            // output that overlaps its input.
            MultiplyMatrices4x4(&ancestor->m_CachedTransformMatrix, &result, &result);
            orBits |= ancestor->m_CachedTransformType;
            parity ^= ancestor->m_CachedTransformType & kOddNegativeScaleTransform;
            break;
        }
        Matrix4x4f local;
        ancestor->LocalMatrix(local);
        MultiplyMatrices4x4(&local, &result, &result);
        orBits |= ancestor->m_InternalTransformType;
        parity ^= ancestor->m_InternalTransformType & kOddNegativeScaleTransform;
    }
    // The OR may have collected both scale kinds along the way; non-uniform then wins, as in
    // CombineTypes.
    uint8_t type = uint8_t(orBits & (kUniformScaleTransform | kNonUniformScaleTransform));
    if (type & kNonUniformScaleTransform)
        type &= uint8_t(~kUniformScaleTransform);
    type |= parity;
    m_CachedTransformMatrix = result;
    m_CachedTransformType = type;
    m_HasCachedTransformMatrix = 1;
    matrix = result;
    return type;
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f m;
    CalculateTransformMatrix(m);
    return m;
}

// Leaves scale out of the axes only. The position still includes the ancestors' scales, since
// those move this transform's origin.
Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTRInverse(position, rotation);
    return m;
}

// Recomputes the inverse by recursion up to the root and reads no cached matrix. The inverse of
// parent * translation-rotation * scale is taken in reverse order: inverse scale, then inverse
// pose, then the parent's inverse on the right. An axis scaled to nearly zero becomes a row of
// zeros.
Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f m;
    m.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_InternalTransformType != kNoScaleTransform)
    {
        Matrix4x4f inverseScale;
        inverseScale.SetScale(InverseScaleSafe(Vector3f(1.0f, 1.0f, 1.0f), m_LocalScale));
        m = inverseScale * m;
    }
    if (m_Father != nullptr)
        m = m * m_Father->GetWorldToLocalMatrix();
    return m;
}

// ---------------------------------------------------------------------------
// World values

Vector3f Transform::GetPosition() const
{
    Vector3f p = m_LocalPosition;
    // Each ancestor applies its scale, then its rotation, then its position. Local (1, 0, 0) under
    // an unrotated parent at (5, 0, 0) with scale 2 gives (7, 0, 0). The transform's own rotation
    // and scale do not matter to its origin.
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
        p = a->m_LocalPosition + RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, p));
    return p;
}

Quaternionf Transform::GetRotation() const
{
    Quaternionf q = m_LocalRotation;
    // Only rotations are multiplied, parent on the left; scales and the mirrors in them have no
    // part in the result.
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
        q = a->m_LocalRotation * q;
    return q;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf q = m_LocalRotation;
    // One walk for both values. The order of the two lines in the loop is free, as neither reads
    // the other's result.
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        p = a->m_LocalPosition + RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, p));
        q = a->m_LocalRotation * q;
    }
    position = p;
    rotation = q;
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f p = point;
    // Starts at this transform, unlike GetPosition, because the point lies in its local space and
    // its own scale and rotation apply.
    for (const Transform* a = this; a != nullptr; a = a->m_Father)
        p = a->m_LocalPosition + RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, p));
    return p;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    // The recursion undoes the outermost ancestor first, so on return the point is in the parent's
    // space. Then position, rotation and scale are undone, the reverse of the order in
    // TransformPoint.
    Vector3f p = m_Father != nullptr ? m_Father->InverseTransformPoint(point) : point;
    p = RotateVectorByQuat(Conjugate(m_LocalRotation), p - m_LocalPosition);
    if (m_InternalTransformType != kNoScaleTransform)
        p = InverseScaleSafe(p, m_LocalScale);
    return p;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    // Only rotation applies, so the vector's length does not change with the scale of the
    // hierarchy.
    return RotateVectorByQuat(GetRotation(), direction);
}

// Multiplies full 3x3 matrices up the chain, so it keeps the shear that a rotated child gets under
// a non-uniformly scaled parent; a rotation and three scale factors cannot hold that.
Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f m = RotationAndScale(m_LocalRotation, m_LocalScale);
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
        m = RotationAndScale(a->m_LocalRotation, a->m_LocalScale) * m;
    return m;
}

Matrix3x3f Transform::GetWorldScaleMatrix() const
{
    // Undoing the world rotation leaves scale on the diagonal and shear beside it.
    return QuaternionToMatrix3x3(Conjugate(GetRotation())) * GetWorldRotationAndScale();
}

// Drops whatever is off the diagonal. Under a parent scaled (2, 1, 1), a child turned 90 degrees
// about z reports (1, 2, 1), which is exact; turned 45 degrees it reports (1.5, 1.5, 1) and the
// shear is lost.
Vector3f Transform::GetWorldScaleLossy() const
{
    Matrix3x3f m = GetWorldScaleMatrix();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

Vector3f Transform::GetLocalEulerAngles(int32_t order) const
{
    Vector3f e = QuaternionToEuler(NormalizeSafe(m_LocalRotation), order);
    float* angles[3] = {&e.x, &e.y, &e.z};
    for (float* angle : angles)
    {
        // Brings the angles from radians near (-2 pi, 2 pi) to degrees from about 0 up to 360:
        // -1.5708 becomes 4.7124 and then about 270. The margin of 0.0001 keeps rounding noise
        // around zero near 0 instead of turning it into almost 360.
        if (*angle < -0.0001f)
            *angle += 6.2831855f;
        else if (*angle > 6.2830853f)
            *angle -= 6.2831855f;
        *angle *= 57.295776f;
    }
    return e;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
    {
        if (t == &other)
            return true;
    }
    return false;
}

int32_t Transform::GetHierarchyDepth() const
{
    int32_t depth = 0;
    for (const Transform* t = m_Father; t != nullptr; t = t->m_Father)
        ++depth;
    return depth;
}

// ---------------------------------------------------------------------------
// Announcing setters

void Transform::SetLocalPosition(const Vector3f& position)
{
    // Setting an equal value sends nothing, which also ends a chain of handlers that keep setting
    // the same position.
    if (position == m_LocalPosition)
        return;
    m_LocalPosition = position;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetPosition(const Vector3f& position)
{
    // The conversion goes through the parent's inverse, so an axis on which an ancestor's scale is
    // nearly zero ends up without the requested world coordinate.
    SetLocalPosition(m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    StoreLocalRotation(NormalizeSafe(rotation));
}

// Common end of the announcing rotation setters. It stores what it is given, so normalizing is up
// to the caller.
void Transform::StoreLocalRotation(const Quaternionf& rotation)
{
    if (rotation == m_LocalRotation)
        return;
    m_LocalRotation = rotation;
    LocalRotationScaleChanged();
    SendTransformChanged(kRotationChanged);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    // The world rotation is parent * local, so multiplying by the parent's conjugate on the left
    // leaves the local part. This holds for unit quaternions, whose conjugate is their inverse.
    const Quaternionf local = m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation;
    StoreLocalRotation(NormalizeSafe(local));
}

void Transform::SetRotationWithoutNormalizing(const Quaternionf& rotation)
{
    StoreLocalRotation(m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees, int32_t order)
{
    SetLocalRotation(EulerToQuaternion(degrees * 0.017453294f, order));
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    if (scale == m_LocalScale)
        return;
    m_LocalScale = scale;
    // Has to come before the announcement: a handler may ask for a matrix, and the matrix code
    // reads the scale type.
    RecalculateScaleType();
    SendTransformChanged(kPoseChanged);
}

// Unlike the single setters it does not compare with the present values, so each call announces a
// change.
void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationWithoutNotification(position, rotation);
    SendTransformChanged(kPositionAndRotationChanged);
}

// Takes the rotation as given, without normalizing it, and sends one message for all three values.
void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    const bool scaleChanged = !(scale == m_LocalScale);
    if (!scaleChanged && position == m_LocalPosition && rotation == m_LocalRotation)
        return;
    m_LocalPosition = position;
    m_LocalRotation = rotation;
    m_LocalScale = scale;
    // Runs even if the scale stayed the same, because it also calls LocalRotationScaleChanged,
    // which a new rotation needs.
    RecalculateScaleType();
    SendTransformChanged(scaleChanged ? kPoseChanged : kPositionAndRotationChanged);
}

// ---------------------------------------------------------------------------
// Silent and deferred setters

void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    // The world matrices cached here and below stay as they were. The caller has to follow with
    // SendTransformChanged or InvalidateCachesRecursive, or they go on describing the old
    // position.
    m_LocalPosition = m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position;
}

void Transform::SetRotationWithoutNotification(const Quaternionf& rotation)
{
    m_LocalRotation = m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation;
    LocalRotationScaleChanged();
}

void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    if (m_Father != nullptr)
    {
        Vector3f parentPosition;
        Quaternionf parentRotation;
        // The parent's rotation is the one needed here; the position goes through
        // InverseTransformPoint, which also undoes the scales.
        m_Father->GetPositionAndRotation(parentPosition, parentRotation);
        m_LocalPosition = m_Father->InverseTransformPoint(position);
        m_LocalRotation = NormalizeSafe(Conjugate(parentRotation) * rotation);
    }
    else
    {
        m_LocalPosition = position;
        m_LocalRotation = NormalizeSafe(rotation);
    }
    LocalRotationScaleChanged();
}

// Finds the local scale that brings the world matrix closest to the wanted one on its axes. The
// local rotation must be in place beforehand, as it is read here and not changed.
void Transform::SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale)
{
    // With a scale of one, GetWorldRotationAndScale gives parent * local rotation, and its inverse
    // times the wanted matrix leaves the local scale. An unrotated parent of scale 2 and a wanted
    // scale of 6 give 3. Shear ends up off the diagonal and is dropped.
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert();
    const Matrix3x3f product = inverse * worldRotationAndScale;
    m_LocalScale = Vector3f(product.Get(0, 0), product.Get(1, 1), product.Get(2, 2));
    RecalculateScaleType();
}

// Copies the scale type along with the scale instead of deriving it again. No change is announced
// or marked pending.
void Transform::CopyLocalTRS(const Transform& other)
{
    m_LocalRotation = other.m_LocalRotation;
    m_LocalPosition = other.m_LocalPosition;
    m_LocalScale = other.m_LocalScale;
    m_InternalTransformType = other.m_InternalTransformType;
    LocalRotationScaleChanged();
}

void Transform::SetLocalPositionDeferred(const Vector3f& position)
{
    // Squared lengths are compared, so a move of up to 0.00001 is ignored and the stored position
    // stays. Small steps do not get lost for good: each is measured from the last stored value.
    if (SqrMagnitude(position - m_LocalPosition) <= kDivideEpsilon * kDivideEpsilon)
        return;
    m_LocalPosition = position;
    // The cached world matrix is dropped only when the pending bits are sent, so matrix readers
    // see the old pose until then.
    m_PendingChangeMask |= kPositionChanged;
}

void Transform::SetLocalRotationDeferred(const Quaternionf& rotation)
{
    // A quaternion and its negative are the same rotation, so the new value is compared with both
    // signs.
    if (SqrMagnitude(rotation - m_LocalRotation) <= kDivideEpsilon * kDivideEpsilon ||
        SqrMagnitude(rotation + m_LocalRotation) <= kDivideEpsilon * kDivideEpsilon)
        return;
    m_LocalRotation = rotation;
    LocalRotationScaleChanged();
    m_PendingChangeMask |= kRotationChanged;
}

void Transform::SetLocalScaleDeferred(const Vector3f& scale)
{
    if (SqrMagnitude(scale - m_LocalScale) <= kDivideEpsilon * kDivideEpsilon)
        return;
    m_LocalScale = scale;
    RecalculateScaleType();
    m_PendingChangeMask |= kScaleChanged;
}

// Looks for the topmost transforms with pending bits and announces from there.
void Transform::SendPendingChanges()
{
    if (m_PendingChangeMask != 0)
    {
        // No need to go further down: SendTransformChanged visits the whole subtree and takes in
        // each descendant's own pending bits, so nothing is announced twice.
        SendTransformChanged(m_PendingChangeMask);
        return;
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->SendPendingChanges();
}

// ---------------------------------------------------------------------------
// Announcements

void Transform::SendTransformChanged(uint32_t mask)
{
    // Taken and cleared before any handler runs. A deferred change made by a handler then stays
    // pending for the next round instead of being wiped.
    const uint32_t pending = m_PendingChangeMask;
    m_PendingChangeMask = 0;
    // Any change of a parent can move its children, so they get kPositionChanged whatever the mask
    // holds. The remaining bits go down too, so a change of parent is announced throughout the
    // subtree.
    const uint32_t childMask = pending | mask | kPositionChanged | kChangedThroughParent;
    uint32_t ownMask = pending | mask;
    // A transform with pending bits of its own did not change merely through its parent, so the
    // mark is taken out of its message. The children still get it.
    if (pending != 0)
        ownMask &= ~uint32_t(kChangedThroughParent);

    // Cleared before the messages, so that a handler reading this transform's world matrix gets
    // the new one.
    m_HasCachedTransformMatrix = 0;
    m_HasChanged = 1;

    if (GameObject* go = GetGameObjectPtr())
    {
        if (m_SupportsTransformChanged)
        {
            MessageData data;
            data.SetInt(int32_t(ownMask));
            go->SendMessage(kTransformChanged, data);
        }
        if (ownMask & (kParentingChanged | kSiblingOrderChanged))
        {
            // The activation is brought up to date before the handlers of the parent change run.
            go->ReevaluateActivation();
            go->SendMessage(kTransformParentChanged);
        }
    }
    // Index loop: a handler may change the list.
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->SendTransformChanged(childMask);
}

// Every transform of the subtree, whatever its own flags say (a changed flag
// may have been cleared below a transform whose flag is still set). The order
// is free: only flags are written. Later children are walked by recursion and
// the first child by the loop, so a chain costs no stack. The walk to the
// first child goes through m_FirstChildHint, a copy of the first child's
// pointer read from the transform itself: checked against the list before
// it is used, but the processor can go on down with it while the check
// (two dependent loads: the list's storage, then its first entry) is under
// way, so a deep chain costs one load per level instead of two.
void Transform::InvalidateCachesRecursive()
{
    Transform* transform = this;
    for (;;)
    {
        transform->m_HasCachedTransformMatrix = 0;
        transform->m_HasChanged = 1;
        const TransformChildren& children = transform->m_Children;
        auto it = children.begin();
        const auto end = children.end();
        if (it == end)
            return;
        // Changes to the child list do not update the hint, so it may name a former child, even a
        // deleted one. It must not be followed until it is found equal to the first list entry.
        Transform* next = transform->m_FirstChildHint;
        // An opaque copy is compared, so that the compiler cannot replace the
        // hint by the (equal) list entry it was checked against.
        Transform* checked = next;
        asm("" : "+r"(checked));
        if (checked != *it)
        {
            next = *it;
            transform->m_FirstChildHint = next;
        }
        // Starts with the second child; the first is left to the loop. The recursion depth
        // therefore grows with branches and not with the length of a chain of first children.
        while (++it != end)
            (*it)->InvalidateCachesRecursive();
        transform = next;
    }
}

// Sent while the old links still stand, so a handler can still reach the old parent.
void Transform::SendBeforeParentChanged()
{
    SendToGameObject(this, kBeforeTransformParentChanged);
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->SendBeforeParentChanged();
}

// Parents come before their children, and the one data object is handed down by reference through
// the subtree.
void Transform::BroadcastMessage(const MessageIdentifier& message, MessageData& data)
{
    if (GetGameObjectPtr() != nullptr)
        GetGameObjectPtr()->SendMessage(message, data);
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->BroadcastMessage(message, data);
}

// ---------------------------------------------------------------------------
// Hierarchy

TransformChildren::const_iterator Transform::FindChild(const Transform* child) const
{
    return std::find(m_Children.begin(), m_Children.end(), child);
}

// Returns true when the parent is set, also if it was already, and false when the change is
// refused. The refusals all come before the first message and the first link change, so a refused
// call leaves the hierarchy untouched.
bool Transform::SetParent(Transform* parent, int32_t options)
{
    if (parent == m_Father)
        return true;

    GameObject* go = GetGameObjectPtr();
    GameObject* newParentGO = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    GameObject* oldParentGO = m_Father != nullptr ? m_Father->GetGameObjectPtr() : nullptr;
    if ((go != nullptr && go->IsDestroying()) || (newParentGO != nullptr && newParentGO->IsDestroying()))
        return false;
    if ((oldParentGO != nullptr && oldParentGO->IsActivating()) || (newParentGO != nullptr && newParentGO->IsActivating()))
    {
        LogMessage("Cannot change GameObject hierarchy while activating or deactivating the parent.", 0, "", __LINE__,
                   kLogError, GetInstanceID());
        return false;
    }
    // The new parent may not be this transform or lie below it, as that would close a loop.
    for (const Transform* t = parent; t != nullptr; t = t->m_Father)
    {
        if (t == this)
            return false;
    }

    const bool notify = (options & kDisableNotifications) == 0;
    const bool keepWorld = (options & kWorldPositionStays) != 0;
    if (notify)
        SendBeforeParentChanged();

    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldRotationAndScale;
    // A RectTransform also keeps its rectangle's size and world position.
    RectTransform* rectTransform = keepWorld ? IsRectTransform(this) : nullptr;
    Vector3f rectWorldPosition;
    Rectf rect;
    if (keepWorld)
    {
        // Has to be read before the links change, since these values come from walking the old
        // parents.
        GetPositionAndRotation(worldPosition, worldRotation);
        worldRotationAndScale = GetWorldRotationAndScale();
        if (rectTransform != nullptr)
            rectTransform->SaveWorldRect(rectWorldPosition, rect);
    }

    Transform* oldParent = m_Father;
    if (oldParent != nullptr)
    {
        auto it = std::find(oldParent->m_Children.begin(), oldParent->m_Children.end(), this);
        if (it != oldParent->m_Children.end())
            oldParent->m_Children.erase(it);
    }
    // The transform becomes the last child of its new parent, whatever its place was before.
    if (parent != nullptr)
        parent->m_Children.push_back(this);
    m_Father = parent;

    // The saved world pose is put back only within this block, so with kDisableNotifications the
    // local pose stays as it was even if kWorldPositionStays is set.
    if (notify)
    {
        if (keepWorld)
        {
            // Rotation goes before scale because SetWorldRotationAndScale works from the local
            // rotation already in place.
            SetPositionAndRotationWithoutNotification(worldPosition, worldRotation);
            SetWorldRotationAndScale(worldRotationAndScale);
            if (rectTransform != nullptr)
                rectTransform->RestoreWorldRect(rectWorldPosition, rect);
            SendTransformChanged(kParentingChanged);
        }
        else
        {
            SendTransformChanged(kPoseAndParentChanged);
        }
        SendToGameObject(oldParent, kTransformChildrenChanged);
        SendToGameObject(parent, kTransformChildrenChanged);
    }

    // A null old parent means the transform was a root and now has a parent, since equal parents
    // returned at the top. Otherwise it becomes a root only if the new parent is null.
    if (oldParent == nullptr)
        RemoveFromSceneRootList();
    else if (parent == nullptr && !IsPersistent())
        AddToSceneRootList(false);

    // With notifications off nothing above has dropped the subtree's matrices, and those still
    // describe the place under the old parent.
    InvalidateCachesRecursive();
    return true;
}

// A root reports 0; -1 means that the parent does not list this transform.
int32_t Transform::GetSiblingIndex() const
{
    if (m_Father == nullptr)
        return 0;
    auto it = m_Father->FindChild(this);
    return it == m_Father->m_Children.end() ? -1 : int32_t(it - m_Father->m_Children.begin());
}

void Transform::SetSiblingIndex(int32_t index, bool announce)
{
    if (m_Father == nullptr)
        return;
    TransformChildren& siblings = m_Father->m_Children;
    const uint32_t count = uint32_t(siblings.size());
    if (uint32_t(index) < count && siblings[size_t(index)] == this)
        return;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    // Also guards count - 1 below, which would wrap for an empty list.
    if (it == siblings.end() || count == 0)
        return;
    // Unsigned compare: a negative index means the last place.
    const uint32_t target = uint32_t(index) <= count - 1 ? uint32_t(index) : count - 1;
    // The target counts places after the removal, so it is the final index. In [A, B, C, D],
    // moving A to 2 gives [B, C, D] and then [B, C, A, D]; index -1 gives [B, C, D, A].
    siblings.erase(it);
    siblings.insert(siblings.begin() + ptrdiff_t(target), this);
    if (announce)
        SendTransformChanged(kSiblingOrderChanged);
}

void Transform::RemoveFromParent(bool announce)
{
    if (m_Father == nullptr)
        return;
    const bool notify = announce && GetGameObjectPtr() != nullptr;
    if (notify)
        SendBeforeParentChanged();
    // Takes only the list entry away. m_Father goes on naming the parent, which the message below
    // uses; CleanupBeforeDestroy clears it later.
    m_Father->RemoveChild(this);
    if (notify)
    {
        SendTransformChanged(kParentingChanged);
        SendToGameObject(m_Father, kTransformChildrenChanged);
    }
}

// Leaves the child's own parent link alone and does nothing when the child is not listed.
void Transform::RemoveChild(Transform* child)
{
    auto it = std::find(m_Children.begin(), m_Children.end(), child);
    if (it != m_Children.end())
        m_Children.erase(it);
}

// ---------------------------------------------------------------------------
// Paths

std::string Transform::CalculateTransformPath(const Transform* root) const
{
    if (root == this)
        return std::string();
    std::string path = GetName();
    // The root's name is left out. For C below B below A, root A gives "B/C"; a null root, or one
    // that is not an ancestor, gives "A/B/C".
    for (const Transform* t = m_Father; t != nullptr && t != root; t = t->m_Father)
        path = std::string(t->GetName()) + "/" + path;
    return path;
}

namespace
{
// Counts down in its destructor, so each of the lookup's many returns restores the depth.
struct PathDepthGuard
{
    PathDepthGuard() { ++s_PathLookupDepth; }
    ~PathDepthGuard() { --s_PathLookupDepth; }
};
}

Transform* Transform::FindRelativeTransformWithPath(const char* path, bool onlyActive) const
{
    PathDepthGuard guard;
    // Bounds the recursion. The count also covers lookups that come back in through
    // FindGameObjectByPath, and a path nested deeper than this finds nothing.
    if (s_PathLookupDepth > 2000 || path == nullptr)
        return nullptr;
    // Also ends paths with a trailing slash: "A/" finds A and then looks up an empty rest from
    // there.
    if (*path == '\0')
        return const_cast<Transform*>(this);
    // Only a whole ".." step goes up; a name such as "..x" is looked up among the children. At a
    // root the step gives null.
    if (path[0] == '.' && path[1] == '.' && (path[2] == '\0' || path[2] == '/'))
    {
        if (path[2] == '\0' || m_Father == nullptr)
            return m_Father;
        return m_Father->FindRelativeTransformWithPath(path + 3, onlyActive);
    }
    // A leading slash leaves this hierarchy and starts again from the scene's roots.
    if (path[0] == '/')
        return FindGameObjectByPath(path);

    const char* slash = std::strchr(path, '/');
    const size_t length = slash != nullptr ? size_t(slash - path) : std::strlen(path);
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        GameObject* go = child->GetGameObjectPtr();
        // Filters the first level only, because the deeper lookups below pass false.
        if (onlyActive && (go == nullptr || !go->IsActive()))
            continue;
        const char* name = child->GetName();
        // Lengths are compared first, so memcmp stays within both strings.
        if (std::strlen(name) != length || std::memcmp(name, path, length) != 0)
            continue;
        if (slash == nullptr)
            return child;
        // A miss moves on to the next sibling of the same name, so with two children named A,
        // "A/B" is found even if only the second has a B.
        if (Transform* found = child->FindRelativeTransformWithPath(slash + 1, false))
            return found;
    }
    return nullptr;
}

// Searches the active game objects, tagged ones first, so among equal names a tagged object wins.
// Without a leading slash the first name may belong to an object at any depth.
Transform* FindGameObjectByPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const bool rootsOnly = path[0] == '/';
    if (rootsOnly)
        ++path;
    if (*path == '\0')
        return nullptr;
    ActiveGameObjectLists& lists = GetActiveGameObjectLists();
    GameObjectList* order[2] = {&lists.tagged, &lists.untagged};
    for (GameObjectList* list : order)
    {
        for (ListNode<GameObject>* node = list->begin(); node != list->end(); node = node->GetNext())
        {
            GameObject* go = node->GetOwner();
            const char* name = go->GetName();
            // If the path is shorter than the name, strncmp already differs at the path's end, so
            // path[length] is read only when it lies within the string.
            const size_t length = std::strlen(name);
            // The whole name must match: "A" does not answer for "AB".
            if (std::strncmp(name, path, length) != 0 || (path[length] != '\0' && path[length] != '/'))
                continue;
            const char* rest = path + length;
            // "A/B" leaves "B" to look up below the object. "A/" leaves nothing and so names A
            // itself.
            if (*rest == '/')
                ++rest;
            Transform* transform = go->GetTransformPtr();
            if (transform == nullptr || (rootsOnly && transform->GetParent() != nullptr))
                continue;
            if (*rest == '\0')
                return transform;
            // When the rest is not found here, the loop goes on to other objects of the same name.
            if (Transform* found = transform->FindRelativeTransformWithPath(rest, true))
                return found;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Merge of duplicate transforms

namespace
{
// True when ancestor is the transform or above it. Safe on a loop of parents
// (data not checked yet): the faster walker has met every transform on the
// way once the slower one catches it.
bool IsAtOrAbove(const Transform& ancestor, const Transform& transform)
{
    const Transform* slow = &transform;
    const Transform* fast = &transform;
    for (;;)
    {
        // The fast walker tests each transform before it leaves it, so none on its way is passed
        // over.
        for (int step = 0; step < 2; ++step)
        {
            if (fast == &ancestor)
                return true;
            fast = fast->GetParent();
            if (fast == nullptr)
                return false;
        }
        slow = slow->GetParent();
        // The place the fast walker has just reached is not tested yet, hence the comparison and
        // not a plain false.
        if (slow == fast)
            return fast == &ancestor;
    }
}
}

// Moves the source's place and children to the destination and leaves the source without parent or
// children. The two must be different transforms: the child loop appends to one list while it
// walks the other. No message is sent here.
void MergeTransformInto(Transform& source, Transform& destination, bool withPose)
{
    const Vector3f position = source.GetLocalPosition();
    const Quaternionf rotation = source.GetLocalRotation();
    const Vector3f scale = source.GetLocalScale();
    destination.SetSupportsTransformChanged(source.GetSupportsTransformChanged());

    // A destination below the source leaves its place first, so that taking
    // the source's place and children makes no loop.
    if (destination.GetParent() != nullptr && IsAtOrAbove(source, *destination.GetParent()))
        destination.CutFromParent();

    // Only links both sides agree on move: the source's place in a parent
    // that lists it, and the children that name it as their parent.
    if (Transform* parent = source.GetParent())
    {
        source.SetParentInternal(nullptr);
        TransformChildren& siblings = parent->GetChildrenInternal();
        auto it = std::find(siblings.begin(), siblings.end(), &source);
        if (it != siblings.end())
        {
            // A destination that has a parent keeps it, and one at or above the source's parent
            // would become its own ancestor. In both cases the source's entry is just dropped.
            if (destination.GetParent() != nullptr || IsAtOrAbove(destination, *parent))
            {
                siblings.erase(it);
            }
            else
            {
                // It gets a parent now, so it can no longer stand among the scene roots. Writing
                // over the entry keeps the source's place among its siblings.
                destination.GetSceneRootNode().RemoveFromList();
                *it = &destination;
                destination.SetParentInternal(parent);
            }
        }
    }

    TransformChildren& children = source.GetChildrenInternal();
    TransformChildren& kept = destination.GetChildrenInternal();
    for (Transform* child : children)
    {
        // Skips null entries, the destination itself, children that name another parent, and those
        // the destination lists already, so no child is entered twice.
        if (child == nullptr || child == &destination || child->GetParent() != &source ||
            std::find(kept.begin(), kept.end(), child) != kept.end())
            continue;
        child->SetParentInternal(&destination);
        kept.push_back(child);
    }
    TransformChildren().swap(children);
    // Only a loop the hierarchy had already can pass through the merged
    // transform: it becomes a root rather than its own ancestor.
    if (destination.FindParentLoopEntry() == &destination)
        destination.CutFromParent();

    if (withPose)
    {
        destination.SetLocalPoseInternal(position, rotation, scale);
        // The new pose is left pending and is announced by the next SendPendingChanges or
        // SendTransformChanged that reaches the destination.
        destination.OrPendingChangeMask(kPositionChanged | kRotationChanged | kScaleChanged);
        destination.RecalculateScaleType();
    }
}

// ---------------------------------------------------------------------------
// Serialization

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    // The order of the transfers is the order of the data in the stream: rotation, position,
    // scale, children, parent. Reading and writing share this body, so they stay in step.
    Super::Transfer(transfer);
    const uint32_t poseFlags = 0x800 | kVectorNodeFlag;
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", poseFlags);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", poseFlags);
    transfer.Transfer(m_LocalScale, "m_LocalScale", poseFlags);
    // The transfer may have overwritten rotation and scale in place, past the setters. The scale
    // type is derived and not transferred, so reading works it out again.
    LocalRotationScaleChanged();
    if constexpr (TransferFunction::kIsReading)
        RecalculateScaleType();

    // Cloning and copying rebuild the hierarchy themselves.
    if (transfer.IsCloningObject())
        return;

    const uint32_t childrenFlags = 0x10041;
    const uint32_t fatherFlags = 0x10001;
    if constexpr (std::is_same_v<TransferFunction, BinaryWrite> || std::is_same_v<TransferFunction, BinaryRead> ||
                  std::is_same_v<TransferFunction, BinaryReadSwapped>)
    {
        // These kinds carry the pointers directly, without the temporary list of references that
        // the last branch builds.
        TransferObjectPointerArray(transfer, m_Children);
        TransferObjectPointer(m_Father, transfer);
    }
    else if constexpr (std::is_same_v<TransferFunction, ReferenceRemap>)
    {
        // This transfer takes no flags as an argument, so they are pushed around the call; each
        // push needs its pop, or the flags would apply to later fields as well.
        transfer.PushMetaFlag(childrenFlags);
        TransferObjectPointerArray(transfer, m_Children);
        transfer.PopMetaFlag();
        transfer.PushMetaFlag(fatherFlags);
        TransferObjectPointer(m_Father, transfer);
        transfer.PopMetaFlag();
    }
    else
    {
        // Type trees and the versioned read see the fields as references.
        std::vector<PPtr<Transform>> children;
        // Works on copies, so transfers that do not read leave the links untouched.
        children.reserve(m_Children.size());
        for (Transform* child : m_Children)
            children.push_back(PPtr<Transform>(child));
        PPtr<Transform> father(m_Father);
        transfer.Transfer(children, "m_Children", childrenFlags);
        transfer.Transfer(father, "m_Father", fatherFlags);
        if constexpr (TransferFunction::kIsReading)
        {
            m_Children.clear();
            // An entry that does not resolve to a Transform is kept as null, so the list may hold
            // nulls until CheckConsistency removes them.
            for (const PPtr<Transform>& child : children)
                m_Children.push_back(dynamic_object_cast<Transform>(
                    InstanceIDToObjectOrLoadThreaded(child.GetInstanceID(), transfer.IsThreadedSerialization())));
            m_Father = dynamic_object_cast<Transform>(
                InstanceIDToObjectOrLoadThreaded(father.GetInstanceID(), transfer.IsThreadedSerialization()));
        }
    }
}

// Subclasses call this body from their own transfers: one instance per kind.
template void Transform::Transfer<BinaryWrite>(BinaryWrite&);
// The template's body is visible in this file only, so a transfer kind used elsewhere but not
// listed here fails to link.
template void Transform::Transfer<BinaryRead>(BinaryRead&);
template void Transform::Transfer<ReferenceRemap>(ReferenceRemap&);
template void Transform::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void Transform::Transfer<BinaryReadSwapped>(BinaryReadSwapped&);
template void Transform::Transfer<VersionedRead>(VersionedRead&);

IMPLEMENT_OBJECT_CLASS(Transform, false)

