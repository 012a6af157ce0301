/*
 * Connects the numbered values of an AnimationSetBindings to live objects: transforms by path,
 * fields and object references through the binding cache. One builder makes a curve for each bound
 * transform binding; the optimized one keeps no transform curves and ties values to skeleton nodes
 * alone. Both then create the value memory, register for target destruction and read the starting
 * values. The write functions later push a value array into the targets. A transform curve's value
 * is found by counting the earlier curves of its kind, so builders, readers and writers must all
 * count the same way.
 */
#include "Runtime/Director/Bindings/BoundCurveSet.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/Director/Memory/ValueArrays.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

namespace kinovar
{
namespace
{
enum : uint32_t
{
    kCurvePosition = 1,
    kCurveRotation = 2,
    kCurveScale = 3,
    kCurveEuler = 4,
};
// TransformBinding holds no rotation order, so Euler defaults are computed in this one.
constexpr int32_t kDefaultEulerOrder = 4;
constexpr float kRadiansToDegrees = 57.295776f;
// Largest difference, per component and absolute, at which a constant still counts as equal to its
// default: 0.000005 passes, 0.00002 does not.
constexpr float kConstantTolerance = 0.00001f;

// The value kind slot a transform curve writes: 0 position, 1 rotation,
// 2 scale, -1 none.
int32_t TransformSlotKind(uint32_t attribute)
{
    // Quaternion and Euler curves share a slot because both fill the rotation values, and an
    // attribute without a kind has to take no index at all.
    switch (attribute)
    {
        case kCurvePosition: return 0;
        case kCurveRotation:
        case kCurveEuler: return 1;
        case kCurveScale: return 2;
        default: return -1;
    }
}

// Asks BindingCurveCount, which also sized the stored constants, so a walk over them here stays in
// step.
uint32_t TransformCurveCount(uint32_t attribute)
{
    GenericBinding binding;
    binding.classID = kClassTransform;
    binding.attribute = attribute;
    return BindingCurveCount(binding);
}

// A curve's value as the constants store it, from a local position,
// rotation and scale (a transform's, or a default pose's node).
uint32_t CurveDefault(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale, uint32_t attribute,
                      float out[4])
{
    // Returns how many components it wrote, 0 for an attribute without a kind.
    switch (attribute)
    {
        case kCurvePosition: out[0] = position.x, out[1] = position.y, out[2] = position.z; return 3;
        case kCurveScale: out[0] = scale.x, out[1] = scale.y, out[2] = scale.z; return 3;
        case kCurveRotation: out[0] = rotation.x, out[1] = rotation.y, out[2] = rotation.z, out[3] = rotation.w; return 4;
        case kCurveEuler:
        {
            // Constants of Euler curves are compared in degrees, so the radians are converted
            // here.
            const Vector3f e = QuaternionToEuler(NormalizeSafe(rotation), kDefaultEulerOrder);
            out[0] = e.x * kRadiansToDegrees, out[1] = e.y * kRadiansToDegrees, out[2] = e.z * kRadiansToDegrees;
            return 3;
        }
        default: return 0;
    }
}

uint32_t TransformDefault(const Transform& transform, uint32_t attribute, float out[4])
{
    return CurveDefault(transform.GetLocalPosition(), transform.GetLocalRotation(), transform.GetLocalScale(), attribute, out);
}

uint32_t PoseDefault(const xform& x, uint32_t attribute, float out[4])
{
    return CurveDefault(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w), Vector3f(x.s.x, x.s.y, x.s.z),
                        attribute, out);
}

// From the animated count on: up to the last constant binding whose values
// differ from its default; defaultOf(i, out) gives binding i's default
// components (0: no target, passed over).
template<class DefaultOf>
uint32_t CountBindingsToBind(const AnimationSetBindings& bindings, DefaultOf defaultOf)
{
    // Animated bindings are bound whatever their value; the scan can only extend the range.
    uint32_t count = bindings.animatedTransformCount;
    uint32_t cursor = 0;
    for (uint32_t i = bindings.animatedTransformCount; i < bindings.transformBindingsCount; ++i)
    {
        const uint32_t curves = TransformCurveCount(bindings.transformBindings[i].attribute);
        float defaults[4];
        const uint32_t compared = defaultOf(i, defaults);
        for (uint32_t c = 0; c < compared && cursor + c < bindings.constantValueCount; ++c)
        {
            // Components are compared one by one, so a quaternion and its negation count as
            // different although they turn the same way.
            if (std::fabs(bindings.constantValues[cursor + c] - defaults[c]) > kConstantTolerance)
            {
                // The bound range is a prefix, so one differing constant also keeps those before
                // it. With 5 animated bindings and constants at 5, 6 and 7, a difference at 6
                // alone gives 7: binding 5 stays and binding 7 is dropped.
                count = i + 1;
                break;
            }
        }
        // Advances by the stored size, not by what was compared, so a binding without a target
        // does not shift the ones after it.
        cursor += curves;
    }
    return count;
}

template<class T>
T* AllocateZeroed(uint32_t count, memory::Allocator& allocator, bool& refused)
{
    if (count == 0)
        return nullptr;
    void* memory = allocator.Allocate(size_t(count) * sizeof(T), alignof(T) > 4 ? alignof(T) : 4);
    if (memory == nullptr)
    {
        refused = true;
        return nullptr;
    }
    // For a BoundCurve, zero bytes mean no target and bind type 0, which the field writers take as
    // unbound.
    std::memset(memory, 0, size_t(count) * sizeof(T));
    return static_cast<T*>(memory);
}

// Calls visit for the target of every bound curve of the set.
template<class Visit>
void ForEachTarget(const BoundCurveSet& set, Visit visit)
{
    // An object that several curves write is visited once for each of them.
    for (const auto& [curves, count] : {std::pair{set.transformCurves, set.transformCurveCount},
                                        std::pair{set.floatCurves, set.floatCurveCount},
                                        std::pair{set.pptrCurves, set.pptrCurveCount}})
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (curves[i].targetObject != nullptr)
                visit(*curves[i].targetObject);
        }
    }
}

// A destroyed target unbinds every curve that writes it.
void OnBoundCurveTargetEvent(void* userData, Object* sender, int32_t eventKind)
{
    if (eventKind != kWillDestroyEvent)
        return;
    BoundCurveSet& set = *static_cast<BoundCurveSet*>(userData);
    // Field and reference curves find their value by their own position in the array, so unlike
    // transform curves they can be reset whole.
    auto unbind = [sender](BoundCurve* curves, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (curves[i].targetObject == sender)
                curves[i] = BoundCurve();
        }
    };
    unbind(set.floatCurves, set.floatCurveCount);
    unbind(set.pptrCurves, set.pptrCurveCount);
    // A transform curve keeps its kind: the writers count the curves of each
    // kind to find their values, so one left without a kind would hand every
    // later curve of its kind its neighbour's value.
    for (uint32_t i = 0; i < set.transformCurveCount; ++i)
    {
        BoundCurve& curve = set.transformCurves[i];
        if (curve.targetObject == sender)
        {
            curve.targetObject = nullptr;
            curve.targetPtr = nullptr;
        }
    }
}

// Frees what the memory owns; the avatar, controller and animation set are borrowed and left
// alone. The record itself goes last, since its fields are read until then.
void DestroyValueMemory(BoundValueMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    DestroyValueArray(memory->values, allocator);
    DestroyValueArrayConstant(memory->valueConstant, allocator);
    if (memory->skeletonIndices != nullptr)
        allocator.Deallocate(memory->skeletonIndices);
    if (memory->layerRootMotion != nullptr)
        allocator.Deallocate(memory->layerRootMotion);
    allocator.Deallocate(memory);
}

// The value memory for the first valueCount values of the set's table.
BoundValueMemory* CreateValueMemory(const AnimationSetBindings& bindings, uint32_t valueCount, const AvatarConstant& avatar,
                                    const ControllerConstant* controller, memory::Allocator& allocator)
{
    BoundValueMemory* memory = CreateBlobRecord<BoundValueMemory>(&allocator);
    if (memory == nullptr)
        return nullptr;
    memory->avatar = &avatar;
    memory->controller = controller;
    memory->animationSet = bindings.animationSet;
    // The table puts constant transforms last, so copying its first rows leaves out the dropped
    // ones.
    memory->valueConstant = CopyValueArrayConstant(*bindings.animationSet->m_ValueArrayConstant, valueCount, allocator);
    memory->values = memory->valueConstant != nullptr ? CreateValueArray(*memory->valueConstant, allocator) : nullptr;
    bool refused = memory->values == nullptr;
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    if (!refused && skeleton != nullptr && skeleton->m_Node.count > 0)
    {
        // Three slots per node, for position, rotation and scale, at node * 3 + kind: the rotation
        // of node 4 is slot 13. A slot of -1 means that no value belongs to it.
        memory->skeletonNodeCount = skeleton->m_Node.count;
        memory->skeletonIndices = static_cast<int32_t*>(
            allocator.Allocate(size_t(memory->skeletonNodeCount) * 3 * sizeof(int32_t), alignof(int32_t)));
        refused = memory->skeletonIndices == nullptr;
        for (uint32_t i = 0; !refused && i < memory->skeletonNodeCount * 3; ++i)
            memory->skeletonIndices[i] = -1;
    }
    if (!refused && controller != nullptr)
    {
        // The root-motion bone's ID (0, the root's, without such a bone).
        const int32_t rootMotionNode = avatar.m_RootMotionBoneIndex;
        const uint32_t rootMotionBone = skeleton != nullptr && rootMotionNode >= 0 && uint32_t(rootMotionNode) < skeleton->m_ID.count
                                            ? skeleton->m_ID[uint32_t(rootMotionNode)]
                                            : 0;
        memory->layerCount = controller->m_LayerArray.count;
        memory->layerRootMotion = AllocateZeroed<uint8_t>(memory->layerCount, allocator, refused);
        for (uint32_t l = 0; !refused && l < memory->layerCount; ++l)
        {
            // One byte per layer says whether the layer's mask admits the root-motion bone.
            // Without a mask it does. With one, the first element for the bone decides by its
            // weight, and a mask that does not list the bone says no.
            const SkeletonMask* mask = controller->m_LayerArray[l]->m_SkeletonMask.Get();
            uint8_t admitted = mask == nullptr || mask->m_Data.count == 0 ? 1 : 0;
            // A null mask has already set the flag, so the loop ends before it reads the mask.
            for (uint32_t e = 0; !admitted && e < mask->m_Data.count; ++e)
            {
                if (mask->m_Data[e].m_PathHash == rootMotionBone)
                {
                    admitted = mask->m_Data[e].m_Weight > 0.0f ? 1 : 0;
                    break;
                }
            }
            memory->layerRootMotion[l] = admitted;
        }
    }
    if (refused)
    {
        DestroyValueMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

// The running value index of each transform binding up to the bind count
// stored in its skeleton node's slot (nodeOf(i): binding i's node, -1 none).
template<class NodeOf>
void AssignSkeletonValueIndices(BoundValueMemory& memory, const AnimationSetBindings& bindings, uint32_t bindCount,
                                NodeOf nodeOf)
{
    if (memory.skeletonIndices == nullptr)
        return;
    // Counts per kind, in the order of the bindings, which repeats the numbering of the value
    // arrays.
    int32_t running[3] = {};
    for (uint32_t i = 0; i < bindCount; ++i)
    {
        const int32_t kind = TransformSlotKind(bindings.transformBindings[i].attribute);
        if (kind < 0)
            continue;
        // The index is taken before the node is looked up, because a binding without a node still
        // has a value. If the first position has no node and the second is on node 2, slot 6
        // receives 1.
        const int32_t index = running[kind]++;
        const int32_t node = nodeOf(i);
        if (node >= 0 && uint32_t(node) < memory.skeletonNodeCount)
            memory.skeletonIndices[uint32_t(node) * 3 + uint32_t(kind)] = index;
    }
}

// The avatar's default pose through the per-node value indices.
void ReadDefaultPose(const BoundValueMemory& memory, ValueArray& values)
{
    const SkeletonPose* pose = memory.avatar->m_DefaultPose.Get();
    if (pose == nullptr || memory.skeletonIndices == nullptr)
        return;
    BlobArray<float4>* parts[3] = {&values.m_PositionValues, &values.m_QuaternionValues, &values.m_ScaleValues};
    // Pose and index table may differ in length; only nodes both have are read.
    const uint32_t nodes = pose->m_X.count < memory.skeletonNodeCount ? pose->m_X.count : memory.skeletonNodeCount;
    for (uint32_t node = 0; node < nodes; ++node)
    {
        const xform& x = pose->m_X[node];
        const float4* components[3] = {&x.t, &x.q, &x.s};
        for (uint32_t kind = 0; kind < 3; ++kind)
        {
            // Nodes that no binding names have -1 and are passed over.
            const int32_t index = memory.skeletonIndices[node * 3 + kind];
            if (index >= 0 && uint32_t(index) < parts[kind]->count)
                (*parts[kind])[uint32_t(index)] = *components[kind];
        }
    }
}

// The scene's values: bound transforms (or the avatar's default pose),
// fields and references, then the controller's defaults of the parameters
// curves drive.
void ReadDefaultValues(BoundCurveSet& set, bool optimized)
{
    ValueArray& values = *set.valueMemory->values;
    // The optimized variant has no transform curves, so the loop below does nothing and the
    // avatar's pose supplies these values.
    if (optimized)
        ReadDefaultPose(*set.valueMemory, values);
    uint32_t slots[3] = {};
    BlobArray<float4>* parts[3] = {&values.m_PositionValues, &values.m_QuaternionValues, &values.m_ScaleValues};
    for (uint32_t i = 0; i < set.transformCurveCount; ++i)
    {
        const BoundCurve& curve = set.transformCurves[i];
        const int32_t kind = TransformSlotKind(curve.bindType);
        if (kind < 0)
            continue;
        // Counted before the target is checked: an unbound curve keeps its place in the numbering,
        // and its value stays as it was.
        const uint32_t slot = slots[kind]++;
        const Transform* transform = static_cast<const Transform*>(curve.targetObject);
        if (transform == nullptr || slot >= parts[kind]->count)
            continue;
        if (kind == 0)
        {
            const Vector3f& p = transform->GetLocalPosition();
            (*parts[kind])[slot] = float4(p.x, p.y, p.z, 0.0f);
        }
        else if (kind == 1)
        {
            // Rotation values are quaternions even for a curve bound as Euler.
            const Quaternionf& q = transform->GetLocalRotation();
            (*parts[kind])[slot] = float4(q.x, q.y, q.z, q.w);
        }
        else
        {
            const Vector3f& s = transform->GetLocalScale();
            (*parts[kind])[slot] = float4(s.x, s.y, s.z, 1.0f);
        }
    }
    for (uint32_t i = 0; i < set.floatCurveCount && i < values.m_FloatValues.count; ++i)
    {
        // An unbound field has no source to read, so its value is left as created.
        if (set.floatCurves[i].bindType != 0)
            values.m_FloatValues[i] = GetBoundFloatValue(set.floatCurves[i]);
    }
    for (uint32_t i = 0; i < set.pptrCurveCount && i < values.m_IntValues.count; ++i)
    {
        if (set.pptrCurves[i].bindType != 0)
            values.m_IntValues[i] = GetBoundInstanceID(set.pptrCurves[i]);
    }
    const ControllerConstant* controller = set.valueMemory->controller;
    const AnimationSet* animationSet = set.valueMemory->animationSet;
    // Clips played without a controller have no parameters, and the scene's values stand.
    if (controller == nullptr || controller->m_Values.IsNull() || controller->m_DefaultValues.IsNull())
        return;
    const BlobArray<ValueConstant>& parameters = controller->m_Values->m_ValueArray;
    const BlobArray<float>& defaults = controller->m_DefaultValues->m_FloatValues;
    // Runs last so that a parameter's default replaces a value read from a bound field. If
    // parameter 2 maps to float value 5 and has index 1 among the defaults, value 5 becomes
    // defaults[1].
    for (uint32_t p = 0; p < animationSet->m_ParameterCount && p < parameters.count; ++p)
    {
        const int32_t value = animationSet->m_ParameterMap[p];
        if (value < 0 || parameters[p].m_Type != kValueFloat || parameters[p].m_Index >= defaults.count ||
            uint32_t(value) >= values.m_FloatValues.count)
            continue;
        values.m_FloatValues[uint32_t(value)] = defaults[parameters[p].m_Index];
    }
}

// One handler per target, however many curves write it.
void RegisterTargetNotifications(BoundCurveSet& set)
{
    // ForEachTarget repeats shared targets, so the test keeps a second registration out. The set's
    // address is the handler's user data, which means that the set must not move while registered.
    ForEachTarget(set, [&set](Object& target) {
        if (!target.HasEvent(&OnBoundCurveTargetEvent, &set))
            target.AddEvent(&OnBoundCurveTargetEvent, &set);
    });
}

BoundCurveSet* AllocateCurves(const AnimationSetBindings& bindings, uint32_t transformCount, memory::Allocator& allocator)
{
    BoundCurveSet* set = CreateBlobRecord<BoundCurveSet>(&allocator);
    if (set == nullptr)
        return nullptr;
    bool refused = false;
    // Can be smaller than the number of transform bindings: constants at their default are cut,
    // and the optimized variant passes 0.
    set->transformCurveCount = transformCount;
    set->transformCurves = AllocateZeroed<BoundCurve>(transformCount, allocator, refused);
    set->floatCurveCount = bindings.floatBindingsCount;
    set->floatCurves = AllocateZeroed<BoundCurve>(bindings.floatBindingsCount, allocator, refused);
    set->pptrCurveCount = bindings.pptrBindingsCount;
    set->pptrCurves = AllocateZeroed<BoundCurve>(bindings.pptrBindingsCount, allocator, refused);
    if (refused)
    {
        DestroyBoundCurveSet(set, allocator);
        return nullptr;
    }
    return set;
}

// The rest of both variants: value memory, skeleton value indices,
// notifications, defaults.
template<class NodeOf>
BoundCurveSet* FinishBoundCurveSet(BoundCurveSet* set, const AnimationSetBindings& bindings, uint32_t bindCount,
                                   const AvatarConstant& avatar, const ControllerConstant* controller, bool optimized,
                                   NodeOf nodeOf, memory::Allocator& allocator)
{
    // Dropped constants take their rows with them: 20 rows with 8 transform bindings, 6 of them
    // bound, leave 18.
    const uint32_t valueCount =
        bindings.animationSet->m_ValueArrayConstant->m_ValueArray.count - (bindings.transformBindingsCount - bindCount);
    set->valueMemory = CreateValueMemory(bindings, valueCount, avatar, controller, allocator);
    if (set->valueMemory == nullptr)
    {
        // This function has taken over the set, so the callers need not free it.
        DestroyBoundCurveSet(set, allocator);
        return nullptr;
    }
    // The node indices have to be in place before the defaults are read, since the optimized
    // variant finds its values through them.
    AssignSkeletonValueIndices(*set->valueMemory, bindings, bindCount, nodeOf);
    RegisterTargetNotifications(*set);
    ReadDefaultValues(*set, optimized);
    return set;
}

inline Vector3f ToVector3(const float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// The checked setters are used for the whole set as soon as it has one RectTransform. Either way
// the caller has to send the pending changes afterwards.
void WritePosition(Transform& transform, const float4& value, bool checked)
{
    if (checked)
        transform.SetLocalPositionDeferred(ToVector3(value));
    else
        transform.StoreLocalPositionPending(ToVector3(value));
}

// Brings the value to unit length before it is stored. The length test is negated so that a NaN,
// which fails the comparison, also leaves the transform's rotation in place.
void WriteRotation(Transform& transform, const float4& value, bool checked)
{
    // A rotation of length zero has no direction: the transform keeps its own.
    if (!(math::dot(value, value) > 0.0f))
        return;
    const float4 q = math::normalize4(value);
    if (checked)
        transform.SetLocalRotationDeferred(Quaternionf(q.x, q.y, q.z, q.w));
    else
        transform.StoreLocalRotationPending(Quaternionf(q.x, q.y, q.z, q.w));
}

void WriteScale(Transform& transform, const float4& value, bool checked)
{
    if (checked)
        transform.SetLocalScaleDeferred(ToVector3(value));
    else
        transform.StoreLocalScalePending(ToVector3(value));
}

// The run rule of the field writers: one after-load call per run of
// consecutive changed writes to one object.
class ChangedObjectRun
{
public:
    // Changed writes to A, A, B, A make three calls, for A, B and A again. Fields of one object
    // therefore cost least when their curves are adjacent.
    void Changed(Object* target)
    {
        if (target != m_Object)
        {
            Flush();
            m_Object = target;
        }
    }
    // There is no destructor to do this, so the writer has to flush after its loop or the last
    // object gets no call. Clearing the pointer makes a second flush do nothing.
    void Flush()
    {
        if (m_Object != nullptr)
            m_Object->AwakeFromLoad(kAnimationAwakeFromLoad);
        m_Object = nullptr;
    }

private:
    Object* m_Object = nullptr;
};
}

// The targets array needs an entry for each transform binding. A null one supplies no components
// to compare and so cannot keep a constant bound by itself.
uint32_t CountTransformBindingsToBind(const AnimationSetBindings& bindings, Transform* const* targets)
{
    return CountBindingsToBind(bindings, [&](uint32_t i, float out[4]) {
        return targets[i] != nullptr ? TransformDefault(*targets[i], bindings.transformBindings[i].attribute, out) : 0u;
    });
}

// Compares with the avatar's default pose instead of live transforms. A path without a node in the
// pose is passed over.
uint32_t CountTransformBindingsToBind(const AnimationSetBindings& bindings, const AvatarConstant& avatar)
{
    const SkeletonPose* pose = avatar.m_DefaultPose.Get();
    return CountBindingsToBind(bindings, [&](uint32_t i, float out[4]) {
        const int32_t node = FindAvatarSkeletonNode(avatar, bindings.transformBindings[i].path);
        if (pose == nullptr || node < 0 || uint32_t(node) >= pose->m_X.count)
            return 0u;
        return PoseDefault(pose->m_X[uint32_t(node)], bindings.transformBindings[i].attribute, out);
    });
}

BoundCurveSet* CreateBoundCurveSet(const AnimationSetBindings& bindings, Transform& root, const AvatarConstant& avatar,
                                   const ControllerConstant* controller, bool dropConstants,
                                   memory::Allocator& allocator)
{
    TransformPathTable table(kMemTempAlloc);
    // The table gives each path its transform and its skeleton node index; all lookups below go
    // through it.
    CollectTransformPaths(root, BeginHashState(), table, &avatar, true);
    // Every transform binding's target and skeleton node; a human bone of a
    // humanoid avatar is the human pose's, not a curve's.
    dynamic_array<Transform*> targets(kMemTempAlloc);
    dynamic_array<int32_t> nodes(kMemTempAlloc);
    targets.resize_initialized(bindings.transformBindingsCount, nullptr);
    nodes.resize_initialized(bindings.transformBindingsCount, -1);
    const bool humanoid = avatar.IsHuman();
    for (uint32_t i = 0; i < bindings.transformBindingsCount; ++i)
    {
        const TransformPathEntry* entry = FindTransformPath(table, bindings.transformBindings[i].path);
        if (entry == nullptr)
            continue;
        // The node is kept even for a human bone whose target stays null, so its value index is
        // still stored for the skeleton.
        nodes[i] = entry->index;
        if (!humanoid || !IsHumanBoneNode(avatar, entry->index))
            targets[i] = entry->transform;
    }
    // Targets have to be resolved by now, because their current local values decide which
    // constants can be dropped.
    const uint32_t bindCount =
        dropConstants ? CountTransformBindingsToBind(bindings, targets.data()) : bindings.transformBindingsCount;
    BoundCurveSet* set = AllocateCurves(bindings, bindCount, allocator);
    if (set == nullptr)
        return nullptr;
    // True when not one constant needed binding; without dropping it stays false, even if all are
    // at their default.
    set->allConstantsAtDefault = dropConstants && bindCount == bindings.animatedTransformCount;
    // The root counts even when no curve targets it.
    set->hasRectTransform = IsRectTransform(&root) != nullptr;
    int32_t running[3] = {};
    // Indexed by kind, so that the loop can note which value drives the root.
    int32_t* roots[3] = {&set->rootPositionIndex, &set->rootRotationIndex, &set->rootScaleIndex};
    for (uint32_t i = 0; i < bindCount; ++i)
    {
        const TransformBinding& binding = bindings.transformBindings[i];
        Transform* target = targets[i];
        BoundCurve& curve = set->transformCurves[i];
        curve.bindType = binding.attribute;
        curve.targetObject = target;
        curve.targetPtr = target;
        const int32_t kind = TransformSlotKind(binding.attribute);
        if (kind >= 0)
        {
            // Advances for a binding without a target too, to match the counting in the writers.
            const int32_t index = running[kind]++;
            if (target == &root)
                *roots[kind] = index;
        }
        if (target == nullptr)
            continue;
        set->hasRectTransform |= IsRectTransform(target) != nullptr;
        // A scale curve raises all three flags; a position or rotation curve raises both of those
        // flags, whichever it is.
        if (kind == 2)
            set->transformChangeFlags |= kPositionChanged | kRotationChanged | kScaleChanged;
        else if (kind >= 0)
            set->transformChangeFlags |= kPositionChanged | kRotationChanged;
    }
    GenericBindingCache& cache = GetGenericBindingCache();
    for (uint32_t i = 0; i < set->floatCurveCount; ++i)
    {
        // A path that is not in the table leaves the curve zeroed, and the writers skip it.
        if (const TransformPathEntry* entry = FindTransformPath(table, bindings.floatBindings[i].path))
            cache.BindCurve(bindings.floatBindings[i], *entry->transform, set->floatCurves[i]);
    }
    for (uint32_t i = 0; i < set->pptrCurveCount; ++i)
    {
        if (const TransformPathEntry* entry = FindTransformPath(table, bindings.pptrBindings[i].path))
            cache.BindPPtrCurve(bindings.pptrBindings[i], *entry->transform, set->pptrCurves[i]);
    }
    // The lambda refers to a local array, so it must not be kept beyond this call.
    return FinishBoundCurveSet(set, bindings, bindCount, avatar, controller, false,
                               [&nodes](uint32_t i) { return nodes[i]; }, allocator);
}

BoundCurveSet* CreateBoundCurveSetOptimized(const AnimationSetBindings& bindings, Transform& root, const AvatarConstant& avatar,
                                            const ControllerConstant* controller,
                                            const SkeletonTransformBinding& exposed, bool dropConstants,
                                            memory::Allocator& allocator)
{
    TransformPathTable table(kMemTempAlloc);
    CollectTransformPaths(root, BeginHashState(), table, &avatar, false);
    // Still decides how many transform values exist, though no transform curve is made for them.
    const uint32_t bindCount = dropConstants ? CountTransformBindingsToBind(bindings, avatar) : bindings.transformBindingsCount;
    BoundCurveSet* set = AllocateCurves(bindings, 0, allocator);
    if (set == nullptr)
        return nullptr;
    set->allConstantsAtDefault = dropConstants && bindCount == bindings.animatedTransformCount;

    // Which exposed transforms sit at or under an animated scale: the nodes
    // of scale bindings, then down the skeleton (parents first), human bones
    // of a humanoid avatar excepted.
    bool refused = false;
    set->scaleUnderCount = exposed.exposedCount;
    set->scaleUnder = AllocateZeroed<uint8_t>(exposed.exposedCount, allocator, refused);
    if (refused)
    {
        DestroyBoundCurveSet(set, allocator);
        return nullptr;
    }
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    const uint32_t nodeCount = skeleton != nullptr ? skeleton->m_Node.count : 0;
    if (nodeCount > 0 && exposed.exposedCount > 0)
    {
        dynamic_array<uint8_t> scaled(kMemTempAlloc);
        scaled.resize_initialized(nodeCount, 0);
        // Goes over the constant bindings too, whether or not they were dropped above.
        for (uint32_t i = 0; i < bindings.transformBindingsCount; ++i)
        {
            const int32_t node = FindSkeletonNode(*skeleton, bindings.transformBindings[i].path);
            if (bindings.transformBindings[i].attribute == kCurveScale && node >= 0)
                scaled[uint32_t(node)] = 1;
        }
        const bool humanoid = avatar.IsHuman();
        // One pass is enough because a parent's mark is final before its children are reached. If
        // node 1 is scaled, 2 is its child, 3 a human bone under 2 and 4 a child of 3, the marks
        // are 1, 1, 0, 0: a human bone clears its own and passes nothing down.
        for (uint32_t node = 1; node < nodeCount; ++node)
        {
            const int32_t parent = skeleton->m_Node[node].m_ParentId;
            if (humanoid && IsHumanBoneNode(avatar, int32_t(node)))
                scaled[node] = 0;
            else if (parent >= 0 && uint32_t(parent) < nodeCount && scaled[uint32_t(parent)])
                scaled[node] = 1;
        }
        for (uint32_t i = 0; i < exposed.exposedCount; ++i)
        {
            // An exposed transform without a valid node gets 0.
            const int32_t node = exposed.exposed[i].writeNodeIndex;
            set->scaleUnder[i] = node >= 0 && uint32_t(node) < nodeCount ? scaled[uint32_t(node)] : 0;
        }
    }

    // Fields on the transform of the curve's skeleton node. A path that is
    // no node stays unbound: the table's entries outside the skeleton carry
    // index -1, and matching -1 would bind an unrelated transform.
    GenericBindingCache& cache = GetGenericBindingCache();
    // Finds the node by path first and then the table entry with that index; a node without a
    // transform gives null and leaves the curve unbound.
    auto transformOfNode = [&](uint32_t path) -> Transform* {
        const int32_t node = FindAvatarSkeletonNode(avatar, path);
        if (node < 0)
            return nullptr;
        for (const TransformPathEntry& entry : table)
        {
            if (entry.index == node)
                return entry.transform;
        }
        return nullptr;
    };
    for (uint32_t i = 0; i < set->floatCurveCount; ++i)
    {
        if (Transform* transform = transformOfNode(bindings.floatBindings[i].path))
            cache.BindCurve(bindings.floatBindings[i], *transform, set->floatCurves[i]);
    }
    for (uint32_t i = 0; i < set->pptrCurveCount; ++i)
    {
        if (Transform* transform = transformOfNode(bindings.pptrBindings[i].path))
            cache.BindPPtrCurve(bindings.pptrBindings[i], *transform, set->pptrCurves[i]);
    }
    return FinishBoundCurveSet(set, bindings, bindCount, avatar, controller, true,
                               [&](uint32_t i) { return FindAvatarSkeletonNode(avatar, bindings.transformBindings[i].path); },
                               allocator);
}


void DestroyBoundCurveSet(BoundCurveSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    // Handlers go first, while the curve arrays that name the targets still exist. One left behind
    // would call into a freed set.
    ForEachTarget(*set, [set](Object& target) {
        if (target.HasEvent(&OnBoundCurveTargetEvent, set))
            target.RemoveEvent(&OnBoundCurveTargetEvent, set);
    });
    DestroyValueMemory(set->valueMemory, allocator);
    for (void* array : {static_cast<void*>(set->transformCurves), static_cast<void*>(set->floatCurves),
                        static_cast<void*>(set->pptrCurves), static_cast<void*>(set->scaleUnder)})
    {
        if (array != nullptr)
            allocator.Deallocate(array);
    }
    allocator.Deallocate(set);
}

void WriteBoundFloats(const BoundCurveSet& set, const ValueArray& values)
{
    ChangedObjectRun run;
    // The shorter length bounds the loop, so an array of another size is not read past its end.
    const uint32_t count = set.floatCurveCount < values.m_FloatValues.count ? set.floatCurveCount : values.m_FloatValues.count;
    const float* floats = values.m_FloatValues.begin();
    const BoundCurve* curves = set.floatCurves;
    // The run's object is tested for a RectTransform once, when the run
    // starts; each changed write to it then sets the mark.
    Object* runObject = nullptr;
    RectTransform* rect = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        const BoundCurve& curve = curves[i];
        // Unbound curves and writes that change nothing neither set the mark nor start a run.
        if (curve.bindType == 0 || !SetBoundFloatValue(curve, floats[i]))
            continue;
        if (curve.targetObject != runObject)
        {
            runObject = curve.targetObject;
            rect = IsRectTransform(runObject);
        }
        // Set before the object's AwakeFromLoad call, which comes when the run ends.
        if (rect != nullptr)
            rect->MarkAnimatedChange();
        run.Changed(curve.targetObject);
    }
    run.Flush();
}

void WriteBoundObjectReferences(const BoundCurveSet& set, const ValueArray& values)
{
    ChangedObjectRun run;
    const uint32_t count = set.pptrCurveCount < values.m_IntValues.count ? set.pptrCurveCount : values.m_IntValues.count;
    for (uint32_t i = 0; i < count; ++i)
    {
        const BoundCurve& curve = set.pptrCurves[i];
        // The integer values hold instance IDs. Unchanged references cause no after-load call.
        if (curve.bindType != 0 && SetBoundInstanceID(curve, values.m_IntValues[i]))
            run.Changed(curve.targetObject);
    }
    run.Flush();
}

bool IsRootTransformAnimated(const BoundCurveSet& set, bool rootMotionApplied)
{
    // Root motion takes over position and rotation but not scale, so a scale curve counts in both
    // cases.
    return set.rootScaleIndex != -1 || (!rootMotionApplied && (set.rootPositionIndex != -1 || set.rootRotationIndex != -1));
}

void WriteRootTransform(const BoundCurveSet& set, const ValueArray& values, Transform& root, bool rootMotionApplied)
{
    const bool checked = set.hasRectTransform;
    // With root motion applied, the animated position and rotation are held back, as they would
    // overwrite the motion.
    if (!rootMotionApplied)
    {
        if (set.rootPositionIndex >= 0 && uint32_t(set.rootPositionIndex) < values.m_PositionValues.count)
            WritePosition(root, values.m_PositionValues[uint32_t(set.rootPositionIndex)], checked);
        if (set.rootRotationIndex >= 0 && uint32_t(set.rootRotationIndex) < values.m_QuaternionValues.count)
            WriteRotation(root, values.m_QuaternionValues[uint32_t(set.rootRotationIndex)], checked);
    }
    if (set.rootScaleIndex >= 0 && uint32_t(set.rootScaleIndex) < values.m_ScaleValues.count)
        WriteScale(root, values.m_ScaleValues[uint32_t(set.rootScaleIndex)], checked);
    // The root's changes are sent at once; those of the other transforms wait for
    // ApplyTransformChanges.
    root.SendPendingChanges();
}

namespace
{
// The loop of WriteTransformCurves for one way of writing; the parts' bases
// and counts are held in locals, since the stores into transforms could
// otherwise alias them and force a reload per curve.
template<bool kChecked>
void WriteTransformCurvesAs(const BoundCurveSet& set, const ValueArray& values, const Transform* root)
{
    const float4* positions = values.m_PositionValues.begin();
    const float4* rotations = values.m_QuaternionValues.begin();
    const float4* scales = values.m_ScaleValues.begin();
    const uint32_t positionCount = values.m_PositionValues.count;
    const uint32_t rotationCount = values.m_QuaternionValues.count;
    const uint32_t scaleCount = values.m_ScaleValues.count;
    const BoundCurve* curves = set.transformCurves;
    const uint32_t count = set.transformCurveCount;
    // One counter per kind. For positions on the root, on a destroyed target and on a third
    // transform, the third reads positions[2]: each takes its index before the target is tested.
    uint32_t position = 0, rotation = 0, scale = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const BoundCurve& curve = curves[i];
        Transform* target = static_cast<Transform*>(curve.targetObject);
        // The root is left to WriteRootTransform, which takes root motion into account.
        const bool writes = target != nullptr && target != root;
        switch (curve.bindType)
        {
            case kCurvePosition:
            {
                const uint32_t index = position++;
                if (writes && index < positionCount)
                    WritePosition(*target, positions[index], kChecked);
                break;
            }
            case kCurveRotation:
            case kCurveEuler:
            {
                const uint32_t index = rotation++;
                if (writes && index < rotationCount)
                    WriteRotation(*target, rotations[index], kChecked);
                break;
            }
            case kCurveScale:
            {
                const uint32_t index = scale++;
                if (writes && index < scaleCount)
                    WriteScale(*target, scales[index], kChecked);
                break;
            }
            // An attribute without a kind has no value and takes no index.
            default: break;
        }
    }
}
}

void WriteTransformCurves(const BoundCurveSet& set, const ValueArray& values, Transform& root)
{
    // Tested once here and compiled into each loop, so no curve pays for the choice.
    if (set.hasRectTransform)
        WriteTransformCurvesAs<true>(set, values, &root);
    else
        WriteTransformCurvesAs<false>(set, values, &root);
}

// Has to follow the writes to the transform, whose changes stay pending until then.
void ApplyTransformChanges(Transform& transform)
{
    transform.SendPendingChanges();
}
}
