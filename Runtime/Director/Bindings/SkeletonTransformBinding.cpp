/*
 * Ties skeleton nodes to the scene transforms below a root and copies poses onto them.
 * CollectTransformPaths hashes the path of each transform into a table, and the two Create
 * functions turn that table into a binding: one slot per skeleton node, or a list of the root's
 * direct children. The Write functions later go through those slots with a pose and store local
 * values as pending changes. Both kinds of binding put a destroy handler on the transforms they
 * hold, so the writers must expect null slots, and DestroySkeletonTransformBinding takes the
 * handlers off before it frees the memory.
 */
#include "Runtime/Director/Bindings/SkeletonTransformBinding.h"

#include <cmath>

#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/Director/Human/Human.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Transform/Transform.h"

namespace kinovar
{
namespace
{
// Linear search in which the first of several equal hashes wins; a null avatar and a missing hash
// both give -1.
int32_t NameIndexOfPath(const AvatarConstant* avatar, uint32_t pathHash)
{
    if (avatar == nullptr)
        return -1;
    for (uint32_t i = 0; i < avatar->m_SkeletonNameIDArray.count; ++i)
    {
        if (avatar->m_SkeletonNameIDArray[i] == pathHash)
            return int32_t(i);
    }
    return -1;
}

// A destroyed transform leaves every slot that held it.
void OnSkeletonTransformEvent(void* userData, Object* sender, int32_t eventKind)
{
    if (eventKind != kWillDestroyEvent)
        return;
    // The binding registers its own address as userData, so it must neither move nor be freed
    // while a handler is still attached.
    SkeletonTransformBinding& binding = *static_cast<SkeletonTransformBinding*>(userData);
    // One transform may sit in several slots, so both loops run on past a match.
    for (uint32_t i = 0; i < binding.nodeCount; ++i)
    {
        if (binding.nodeTransforms[i] == sender)
            binding.nodeTransforms[i] = nullptr;
    }
    for (uint32_t i = 0; i < binding.exposedCount; ++i)
    {
        if (binding.exposed[i].transform == sender)
            binding.exposed[i].transform = nullptr;
    }
}

// Calls visit for every transform slot the binding holds.
template<class Visit>
void ForEachBoundTransform(SkeletonTransformBinding& binding, Visit visit)
{
    for (uint32_t i = 0; i < binding.nodeCount; ++i)
    {
        if (binding.nodeTransforms[i] != nullptr)
            visit(*binding.nodeTransforms[i]);
    }
    for (uint32_t i = 0; i < binding.exposedCount; ++i)
    {
        if (binding.exposed[i].transform != nullptr)
            visit(*binding.exposed[i].transform);
    }
}

// One handler per transform, however many slots hold it.
void RegisterSkeletonNotifications(SkeletonTransformBinding& binding)
{
    // Call this once the slots are filled: a transform put into a slot afterwards would have no
    // handler, and its slot would dangle after the transform is destroyed.
    ForEachBoundTransform(binding, [&](Transform& transform) {
        if (!transform.HasEvent(&OnSkeletonTransformEvent, &binding))
            transform.AddEvent(&OnSkeletonTransformEvent, &binding);
    });
}

const Skeleton* AvatarSkeleton(const AvatarConstant& avatar)
{
    return avatar.m_AvatarSkeleton.Get();
}
}

void CollectTransformPaths(Transform& transform, uint32_t state, TransformPathTable& table, const AvatarConstant* avatar,
                           bool skeletonMode)
{
    // The finished hash belongs to this transform alone; the children extend the unfinished state,
    // not this hash.
    const uint32_t pathHash = EndHashState(state);
    int32_t index = -1;
    if (avatar != nullptr)
        index = skeletonMode ? FindAvatarSkeletonNode(*avatar, pathHash) : NameIndexOfPath(avatar, pathHash);
    // Pushing before the recursion puts a parent ahead of its children. Of two siblings with the
    // same name, the earlier child comes first and is the one that first-match lookups find.
    table.push_back({pathHash, &transform, index});
    for (int32_t i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        const GameObject* gameObject = child.GetGameObjectPtr();
        CollectTransformPaths(child, AppendPathHash(state, gameObject != nullptr ? gameObject->GetName() : ""), table, avatar,
                              skeletonMode);
    }
}

// The result points into the table itself, so use it only while the table lives and does not grow.
const TransformPathEntry* FindTransformPath(const TransformPathTable& table, uint32_t pathHash)
{
    for (const TransformPathEntry& entry : table)
    {
        if (entry.pathHash == pathHash)
            return &entry;
    }
    return nullptr;
}

int32_t FindAvatarSkeletonNode(const AvatarConstant& avatar, uint32_t pathHash)
{
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    return skeleton != nullptr ? FindSkeletonNode(*skeleton, pathHash) : -1;
}

int32_t AvatarNodeOfHumanBone(const AvatarConstant& avatar, uint32_t bone)
{
    // The bone number is tested before it indexes the human's bone table.
    if (!avatar.IsHuman() || bone >= kHumanBoneCount)
        return -1;
    // Two lookups lead from bone to node. If m_HumanBoneIndex[0] is 1 and
    // m_HumanSkeletonIndexArray[1] is 4, bone 0 is avatar node 4, provided the skeleton has at
    // least 5 nodes.
    const int32_t humanNode = avatar.m_Human->m_HumanBoneIndex[bone];
    if (humanNode < 0 || uint32_t(humanNode) >= avatar.m_HumanSkeletonIndexArray.count)
        return -1;
    const int32_t node = avatar.m_HumanSkeletonIndexArray[uint32_t(humanNode)];
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    // The mapped value is checked against the skeleton's node count, so callers may index m_Node
    // with any result that is not negative.
    return skeleton != nullptr && node >= 0 && uint32_t(node) < skeleton->m_Node.count ? node : -1;
}

bool IsHumanBoneNode(const AvatarConstant& avatar, int32_t node)
{
    // Unmapped bones also yield -1, so a negative node has to be turned away here or it would
    // match one of them.
    if (node < 0 || !avatar.IsHuman())
        return false;
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        if (AvatarNodeOfHumanBone(avatar, bone) == node)
            return true;
    }
    return false;
}

SkeletonTransformBinding* CreateSkeletonTransformBinding(Transform& root, const AvatarConstant& avatar,
                                                         memory::Allocator& allocator)
{
    TransformPathTable table(kMemTempAlloc);
    // Skeleton mode makes each entry's index a node number, which is what nodeTransforms is
    // indexed by.
    CollectTransformPaths(root, BeginHashState(), table, &avatar, true);
    SkeletonTransformBinding* binding = CreateBlobRecord<SkeletonTransformBinding>(&allocator);
    if (binding == nullptr)
        return nullptr;
    binding->rootGameObjectID = root.GetGameObjectPtr() != nullptr ? root.GetGameObjectInstanceID() : 0;
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    const uint32_t nodeCount = skeleton != nullptr ? skeleton->m_Node.count : 0;
    if (nodeCount > 0)
    {
        binding->nodeTransforms = static_cast<Transform**>(allocator.Allocate(nodeCount * sizeof(Transform*), alignof(Transform*)));
        binding->skeletonPose = CreateSkeletonPose(*skeleton, allocator);
        // nodeCount is still 0 at this point, so the destroy call visits no slot of an array whose
        // contents have not been set.
        if (binding->nodeTransforms == nullptr || binding->skeletonPose == nullptr)
        {
            DestroySkeletonTransformBinding(binding, allocator);
            return nullptr;
        }
        binding->nodeCount = nodeCount;
        // The slots come as raw memory. The first-entry-wins test below and the handler
        // registration both rely on empty slots being null.
        for (uint32_t i = 0; i < nodeCount; ++i)
            binding->nodeTransforms[i] = nullptr;

        // The human bones' nodes, and the first bone's ancestors.
        dynamic_array<uint8_t> marked(kMemTempAlloc);
        marked.resize_initialized(nodeCount, 0);
        for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
        {
            int32_t node = AvatarNodeOfHumanBone(avatar, bone);
            // Parents precede their children, so the walk up ends.
            for (uint32_t steps = 0; node >= 0 && steps < nodeCount; ++steps)
            {
                marked[uint32_t(node)] = 1;
                // Only bone 0 climbs. If it sits on node 3, whose parent is 1, whose parent is 0,
                // then nodes 3, 1 and 0 are marked; every other bone marks just its own node.
                node = bone == 0 ? skeleton->m_Node[uint32_t(node)].m_ParentId : -1;
                if (node >= int32_t(nodeCount))
                    node = -1;
            }
        }
        for (const TransformPathEntry& entry : table)
        {
            // The sign test comes first because the index is then used on both arrays. Unmarked
            // nodes keep a null slot, and poses never reach them.
            if (entry.index < 0 || !marked[uint32_t(entry.index)] || binding->nodeTransforms[entry.index] != nullptr)
                continue;
            binding->nodeTransforms[entry.index] = entry.transform;
            // Set only when at least one transform is bound. Scale is absent because the skeleton
            // writer stores position and rotation only.
            binding->transformChangeFlags = kPositionChanged | kRotationChanged;
        }
        for (uint32_t i = 0; i < nodeCount; ++i)
        {
            const Transform* transform = binding->nodeTransforms[i];
            if (transform == nullptr)
                continue;
            // The pose starts from the transforms' current local values, so a bound node that
            // nothing has animated yet keeps its present place. Scale is not read.
            const Vector3f& p = transform->GetLocalPosition();
            const Quaternionf& q = transform->GetLocalRotation();
            binding->skeletonPose->m_X[i].t = float4(p.x, p.y, p.z, 0.0f);
            binding->skeletonPose->m_X[i].q = float4(q.x, q.y, q.z, q.w);
        }
    }
    RegisterSkeletonNotifications(*binding);
    return binding;
}

SkeletonTransformBinding* CreateExposedTransformBinding(Transform& root, const AvatarConstant& avatar,
                                                        memory::Allocator& allocator)
{
    TransformPathTable table(kMemTempAlloc);
    // Name mode: an entry's index is its position in the avatar's name ID array, or -1 when the
    // path is not listed.
    CollectTransformPaths(root, BeginHashState(), table, &avatar, false);
    dynamic_array<ExposedTransform> exposed(kMemTempAlloc);
    for (const TransformPathEntry& entry : table)
    {
        // The table covers the root and its whole subtree, but only direct children can be
        // exposed.
        if (entry.transform->GetParent() != &root)
            continue;
        // A child's skinned mesh renderer would name the node of its root
        // bone here; that component is not in the build.
        const ExposedTransform candidate{entry.transform, entry.index, entry.index};
        if (candidate.writeNodeIndex != -1)
            exposed.push_back(candidate);
    }
    SkeletonTransformBinding* binding = CreateBlobRecord<SkeletonTransformBinding>(&allocator);
    if (binding == nullptr)
        return nullptr;
    if (!exposed.empty())
    {
        binding->exposed =
            static_cast<ExposedTransform*>(allocator.Allocate(exposed.size() * sizeof(ExposedTransform), alignof(ExposedTransform)));
        if (binding->exposed == nullptr)
        {
            // No handler is registered yet and the record owns nothing else, so freeing it alone
            // is enough.
            allocator.Deallocate(binding);
            return nullptr;
        }
        for (size_t i = 0; i < exposed.size(); ++i)
            binding->exposed[i] = exposed[i];
        binding->exposedCount = uint32_t(exposed.size());
    }
    RegisterSkeletonNotifications(*binding);
    return binding;
}

void DestroySkeletonTransformBinding(SkeletonTransformBinding* binding, memory::Allocator& allocator)
{
    if (binding == nullptr)
        return;
    // This has to run before the arrays are freed, since it reads them. A transform held by two
    // slots is visited twice, and HasEvent keeps the second visit from removing the handler again.
    ForEachBoundTransform(*binding, [&](Transform& transform) {
        if (transform.HasEvent(&OnSkeletonTransformEvent, binding))
            transform.RemoveEvent(&OnSkeletonTransformEvent, binding);
    });
    if (binding->nodeTransforms != nullptr)
        allocator.Deallocate(binding->nodeTransforms);
    if (binding->exposed != nullptr)
        allocator.Deallocate(binding->exposed);
    DestroySkeletonPose(binding->skeletonPose, allocator);
    allocator.Deallocate(binding);
}

void WriteSkeletonPoseToTransforms(const SkeletonTransformBinding& binding, const SkeletonPose& pose, uint32_t firstNode)
{
    // The smaller count bounds the loop, so a pose and a binding of different sizes are written
    // only where they overlap; a firstNode at or past that count writes nothing.
    const uint32_t count = binding.nodeCount < pose.m_X.count ? binding.nodeCount : pose.m_X.count;
    for (uint32_t i = firstNode; i < count; ++i)
    {
        Transform* transform = binding.nodeTransforms[i];
        if (transform == nullptr)
            continue;
        const xform& x = pose.m_X[i];
        transform->StoreLocalPositionPending(Vector3f(x.t.x, x.t.y, x.t.z));
        // A rotation of length zero has no direction: the transform keeps its own.
        if (math::dot(x.q, x.q) > 0.0f)
        {
            // A quaternion of (0, 0, 0, 2) is stored as (0, 0, 0, 1).
            const float4 q = math::normalize4(x.q);
            transform->StoreLocalRotationPending(Quaternionf(q.x, q.y, q.z, q.w));
        }
    }
}

ExposedLocalTransform ExposedLocalFromGlobal(const SkeletonMatrix& root, const SkeletonMatrix& node)
{
    SkeletonMatrix rootFrame = root;
    // Clearing the translation leaves only the root's 3x3 part to invert; the translation is
    // subtracted separately for the position.
    rootFrame.m_Col[3] = float4(0.0f, 0.0f, 0.0f, 0.0f);
    const SkeletonMatrix inverse = InverseSkeletonMatrix(rootFrame);
    const auto apply = [&inverse](const float4& v) {
        return inverse.m_Col[0] * v.x + inverse.m_Col[1] * v.y + inverse.m_Col[2] * v.z;
    };
    const float4 axes[3] = {apply(node.m_Col[0]), apply(node.m_Col[1]), apply(node.m_Col[2])};
    const auto length = [](const float4& v) { return std::sqrt(math::dot3(v, v)); };
    constexpr float kShortest = 0.000001f;
    float4 x(1.0f, 0.0f, 0.0f, 0.0f);
    float4 y(0.0f, 1.0f, 0.0f, 0.0f);
    const float xLength = length(axes[0]);
    if (xLength > kShortest)
    {
        const float4 unitX = axes[0] * (1.0f / xLength);
        // Removing the part of the second axis that lies along the first leaves them
        // perpendicular. With axes (2,0,0) and (1,3,0), unitX is (1,0,0) and across is (0,3,0), so
        // y becomes (0,1,0).
        const float4 across = axes[1] - unitX * math::dot3(axes[1], unitX);
        const float acrossLength = length(across);
        if (acrossLength > kShortest)
        {
            // x and y are replaced together or not at all, because one computed axis beside a
            // default one might not be perpendicular to it.
            x = unitX;
            y = across * (1.0f / acrossLength);
        }
    }
    // As a cross product, z always completes a frame without mirroring, which a quaternion can
    // represent. A mirrored node shows up as a negative z scale instead.
    const float4 z(x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x, 0.0f);

    ExposedLocalTransform local;
    Matrix3x3f frame;
    const float4* columns[3] = {&x, &y, &z};
    for (int c = 0; c < 3; ++c)
    {
        frame.Get(0, c) = columns[c]->x;
        frame.Get(1, c) = columns[c]->y;
        frame.Get(2, c) = columns[c]->z;
    }
    MatrixToQuaternion(frame, local.rotation);
    // For a root at (1,0,0) scaled by 2 and a node at (5,0,0), the difference (4,0,0) becomes the
    // local position (2,0,0).
    const float4 position = apply(node.m_Col[3] - root.m_Col[3]);
    local.position = Vector3f(position.x, position.y, position.z);
    // These are projections, not lengths: the axis (1,3,0) against y (0,1,0) gives 3, so shear
    // does not enlarge the scale.
    local.scale = Vector3f(math::dot3(axes[0], x), math::dot3(axes[1], y), math::dot3(axes[2], z));
    return local;
}

void WriteExposedTransforms(const SkeletonTransformBinding& binding, const SkeletonMatrixPose& global,
                            const uint8_t* scaleUnder, uint32_t scaleUnderCount)
{
    // Node 0 is read as the root just below, so an empty pose has to leave here.
    if (global.m_X.count == 0)
        return;
    const SkeletonMatrix& root = global.m_X[0];
    for (uint32_t i = 0; i < binding.exposedCount; ++i)
    {
        const ExposedTransform& exposed = binding.exposed[i];
        // The transform may have been destroyed since binding, and the pose may hold fewer nodes
        // than the index expects; either way only this entry is skipped.
        if (exposed.transform == nullptr || exposed.writeNodeIndex < 0 ||
            uint32_t(exposed.writeNodeIndex) >= global.m_X.count)
            continue;
        const ExposedLocalTransform local = ExposedLocalFromGlobal(root, global.m_X[uint32_t(exposed.writeNodeIndex)]);
        exposed.transform->StoreLocalPositionPending(local.position);
        exposed.transform->StoreLocalRotationPending(local.rotation);
        // Flags go by position in the exposed list, not by node. Entries past scaleUnderCount
        // count as unset and keep their own scale.
        if (scaleUnder != nullptr && i < scaleUnderCount && scaleUnder[i] != 0)
            exposed.transform->StoreLocalScalePending(local.scale);
    }
}
}
