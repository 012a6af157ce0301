#include "Runtime/Director/Bindings/BoundCurveSet.h"

#include <cassert>
#include <cmath>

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
constexpr int32_t kDefaultEulerOrder = 4;
constexpr float kRadiansToDegrees = 57.295776f;
constexpr float kConstantTolerance = 0.00001f;

// The value kind slot a transform curve writes: 0 position, 1 rotation,
// 2 scale, -1 none.
int32_t TransformSlotKind(uint32_t attribute)
{
    switch (attribute)
    {
        case kCurvePosition: return 0;
        case kCurveRotation:
        case kCurveEuler: return 1;
        case kCurveScale: return 2;
        default: return -1;
    }
}

uint32_t TransformCurveCount(uint32_t attribute)
{
    GenericBinding binding;
    binding.classID = kClassTransform;
    binding.attribute = attribute;
    return BindingCurveCount(binding);
}

// The transform's current value of a curve, as the constants store it.
uint32_t TransformDefault(const Transform& transform, uint32_t attribute, float out[4])
{
    switch (attribute)
    {
        case kCurvePosition:
        {
            const Vector3f& p = transform.GetLocalPosition();
            out[0] = p.x, out[1] = p.y, out[2] = p.z;
            return 3;
        }
        case kCurveScale:
        {
            const Vector3f& s = transform.GetLocalScale();
            out[0] = s.x, out[1] = s.y, out[2] = s.z;
            return 3;
        }
        case kCurveRotation:
        {
            const Quaternionf& q = transform.GetLocalRotation();
            out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
            return 4;
        }
        case kCurveEuler:
        {
            const Vector3f e = QuaternionToEuler(NormalizeSafe(transform.GetLocalRotation()), kDefaultEulerOrder);
            out[0] = e.x * kRadiansToDegrees, out[1] = e.y * kRadiansToDegrees, out[2] = e.z * kRadiansToDegrees;
            return 3;
        }
        default: return 0;
    }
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
    std::memset(memory, 0, size_t(count) * sizeof(T));
    return static_cast<T*>(memory);
}

// Calls visit once for every distinct target of the set.
template<class Visit>
void ForEachTarget(const BoundCurveSet& set, Visit visit)
{
    dynamic_array<Object*> seen(kMemTempAlloc);
    auto once = [&](Object* target) {
        if (target == nullptr)
            return;
        for (Object* other : seen)
        {
            if (other == target)
                return;
        }
        seen.push_back(target);
        visit(*target);
    };
    for (uint32_t i = 0; i < set.transformCurveCount; ++i)
        once(set.transformCurves[i].targetObject);
    for (uint32_t i = 0; i < set.floatCurveCount; ++i)
        once(set.floatCurves[i].targetObject);
    for (uint32_t i = 0; i < set.pptrCurveCount; ++i)
        once(set.pptrCurves[i].targetObject);
}

// A destroyed target unbinds every curve that writes it.
void OnBoundCurveTargetEvent(void* userData, Object* sender, int32_t eventKind)
{
    if (eventKind != kWillDestroyEvent)
        return;
    BoundCurveSet& set = *static_cast<BoundCurveSet*>(userData);
    auto unbind = [sender](BoundCurve* curves, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (curves[i].targetObject == sender)
                curves[i] = BoundCurve();
        }
    };
    unbind(set.transformCurves, set.transformCurveCount);
    unbind(set.floatCurves, set.floatCurveCount);
    unbind(set.pptrCurves, set.pptrCurveCount);
}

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
    memory->valueConstant = CopyValueArrayConstant(*bindings.animationSet->m_ValueArrayConstant, valueCount, allocator);
    memory->values = memory->valueConstant != nullptr ? CreateValueArray(*memory->valueConstant, allocator) : nullptr;
    bool refused = memory->values == nullptr;
    if (!refused && controller != nullptr)
    {
        // The root-motion bone's ID: none (0) while avatars carry no skeleton.
        const uint32_t rootMotionBone = 0;
        memory->layerCount = controller->m_LayerArray.count;
        memory->layerRootMotion = AllocateZeroed<uint8_t>(memory->layerCount, allocator, refused);
        for (uint32_t l = 0; !refused && l < memory->layerCount; ++l)
        {
            const SkeletonMask* mask = controller->m_LayerArray[l]->m_SkeletonMask.Get();
            uint8_t admitted = mask == nullptr || mask->m_Data.count == 0 ? 1 : 0;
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

// The scene's values: bound transforms, fields and references, then the
// controller's defaults of the parameters curves drive.
void ReadDefaultValues(BoundCurveSet& set)
{
    ValueArray& values = *set.valueMemory->values;
    uint32_t slots[3] = {};
    BlobArray<float4>* parts[3] = {&values.m_PositionValues, &values.m_QuaternionValues, &values.m_ScaleValues};
    for (uint32_t i = 0; i < set.transformCurveCount; ++i)
    {
        const BoundCurve& curve = set.transformCurves[i];
        const int32_t kind = TransformSlotKind(curve.bindType);
        if (kind < 0)
            continue;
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
    if (controller == nullptr || controller->m_Values.IsNull() || controller->m_DefaultValues.IsNull())
        return;
    const BlobArray<ValueConstant>& parameters = controller->m_Values->m_ValueArray;
    const BlobArray<float>& defaults = controller->m_DefaultValues->m_FloatValues;
    for (uint32_t p = 0; p < animationSet->m_ParameterCount && p < parameters.count; ++p)
    {
        const int32_t value = animationSet->m_ParameterMap[p];
        if (value < 0 || parameters[p].m_Type != kValueFloat || parameters[p].m_Index >= defaults.count ||
            uint32_t(value) >= values.m_FloatValues.count)
            continue;
        values.m_FloatValues[uint32_t(value)] = defaults[parameters[p].m_Index];
    }
}

void RegisterTargetNotifications(BoundCurveSet& set)
{
    ForEachTarget(set, [&set](Object& target) { target.AddEvent(&OnBoundCurveTargetEvent, &set); });
}

BoundCurveSet* AllocateCurves(const AnimationSetBindings& bindings, uint32_t transformCount, memory::Allocator& allocator)
{
    BoundCurveSet* set = CreateBlobRecord<BoundCurveSet>(&allocator);
    if (set == nullptr)
        return nullptr;
    bool refused = false;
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

// The rest of both variants: value memory, notifications, defaults.
BoundCurveSet* FinishBoundCurveSet(BoundCurveSet* set, const AnimationSetBindings& bindings, uint32_t bindCount,
                                   const AvatarConstant& avatar, const ControllerConstant* controller,
                                   memory::Allocator& allocator)
{
    const uint32_t valueCount =
        bindings.animationSet->m_ValueArrayConstant->m_ValueArray.count - (bindings.transformBindingsCount - bindCount);
    set->valueMemory = CreateValueMemory(bindings, valueCount, avatar, controller, allocator);
    if (set->valueMemory == nullptr)
    {
        DestroyBoundCurveSet(set, allocator);
        return nullptr;
    }
    RegisterTargetNotifications(*set);
    ReadDefaultValues(*set);
    return set;
}

inline Vector3f ToVector3(const float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

void WritePosition(Transform& transform, const float4& value, bool checked)
{
    if (checked)
        transform.SetLocalPositionDeferred(ToVector3(value));
    else
        transform.StoreLocalPositionPending(ToVector3(value));
}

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
    void Changed(Object* target)
    {
        if (target != m_Object)
        {
            Flush();
            m_Object = target;
        }
    }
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

uint32_t CountTransformBindingsToBind(const AnimationSetBindings& bindings, const TransformPathTable& table)
{
    uint32_t count = bindings.animatedTransformCount;
    uint32_t cursor = 0;
    for (uint32_t i = bindings.animatedTransformCount; i < bindings.transformBindingsCount; ++i)
    {
        const TransformBinding& binding = bindings.transformBindings[i];
        const uint32_t curves = TransformCurveCount(binding.attribute);
        const TransformPathEntry* entry = FindTransformPath(table, binding.path);
        float defaults[4];
        const uint32_t compared = entry != nullptr ? TransformDefault(*entry->transform, binding.attribute, defaults) : 0;
        for (uint32_t c = 0; c < compared && cursor + c < bindings.constantValueCount; ++c)
        {
            if (std::fabs(bindings.constantValues[cursor + c] - defaults[c]) > kConstantTolerance)
            {
                count = i + 1;
                break;
            }
        }
        cursor += curves;
    }
    return count;
}

BoundCurveSet* CreateBoundCurveSet(const AnimationSetBindings& bindings, Transform& root, const AvatarConstant& avatar,
                                   const ControllerConstant* controller, bool dropConstants,
                                   memory::Allocator& allocator)
{
    TransformPathTable table(kMemTempAlloc);
    CollectTransformPaths(root, BeginHashState(), table, &avatar, true);
    const uint32_t bindCount = dropConstants ? CountTransformBindingsToBind(bindings, table) : bindings.transformBindingsCount;
    BoundCurveSet* set = AllocateCurves(bindings, bindCount, allocator);
    if (set == nullptr)
        return nullptr;
    set->allConstantsAtDefault = dropConstants && bindCount == bindings.animatedTransformCount;
    set->hasRectTransform = IsRectTransform(&root) != nullptr;
    int32_t running[3] = {};
    int32_t* roots[3] = {&set->rootPositionIndex, &set->rootRotationIndex, &set->rootScaleIndex};
    for (uint32_t i = 0; i < bindCount; ++i)
    {
        const TransformBinding& binding = bindings.transformBindings[i];
        // Human bones are driven by the human pose: none while avatars carry
        // no human.
        const TransformPathEntry* entry = FindTransformPath(table, binding.path);
        Transform* target = entry != nullptr ? entry->transform : nullptr;
        BoundCurve& curve = set->transformCurves[i];
        curve.bindType = binding.attribute;
        curve.targetObject = target;
        curve.targetPtr = target;
        const int32_t kind = TransformSlotKind(binding.attribute);
        if (kind >= 0)
        {
            const int32_t index = running[kind]++;
            if (target == &root)
                *roots[kind] = index;
        }
        if (target == nullptr)
            continue;
        set->hasRectTransform |= IsRectTransform(target) != nullptr;
        if (kind == 2)
            set->transformChangeFlags |= kPositionChanged | kRotationChanged | kScaleChanged;
        else if (kind >= 0)
            set->transformChangeFlags |= kPositionChanged | kRotationChanged;
    }
    GenericBindingCache& cache = GetGenericBindingCache();
    for (uint32_t i = 0; i < set->floatCurveCount; ++i)
    {
        if (const TransformPathEntry* entry = FindTransformPath(table, bindings.floatBindings[i].path))
            cache.BindCurve(bindings.floatBindings[i], *entry->transform, set->floatCurves[i]);
    }
    for (uint32_t i = 0; i < set->pptrCurveCount; ++i)
    {
        if (const TransformPathEntry* entry = FindTransformPath(table, bindings.pptrBindings[i].path))
            cache.BindPPtrCurve(bindings.pptrBindings[i], *entry->transform, set->pptrCurves[i]);
    }
    return FinishBoundCurveSet(set, bindings, bindCount, avatar, controller, allocator);
}

BoundCurveSet* CreateBoundCurveSetOptimized(const AnimationSetBindings& bindings, Transform&, const AvatarConstant& avatar,
                                            const ControllerConstant* controller,
                                            const SkeletonTransformBinding& exposed, bool dropConstants,
                                            memory::Allocator& allocator)
{
    // The flattened hierarchy's targets are skeleton nodes: a constant or a
    // curve whose path is no node is neither compared nor bound (matching
    // it against the nodes' entries would bind an unrelated transform).
    // Avatars carry no skeleton yet, so no curve binds here.
    assert(avatar.m_AvatarSkeleton.IsNull() && "avatar rigs need the human skeleton code");
    const uint32_t bindCount = dropConstants ? bindings.animatedTransformCount : bindings.transformBindingsCount;
    BoundCurveSet* set = AllocateCurves(bindings, 0, allocator);
    if (set == nullptr)
        return nullptr;
    set->allConstantsAtDefault = dropConstants && bindCount == bindings.animatedTransformCount;
    bool refused = false;
    set->scaleUnderCount = exposed.exposedCount;
    set->scaleUnder = AllocateZeroed<uint8_t>(exposed.exposedCount, allocator, refused);
    if (refused)
    {
        DestroyBoundCurveSet(set, allocator);
        return nullptr;
    }
    return FinishBoundCurveSet(set, bindings, bindCount, avatar, controller, allocator);
}

void DestroyBoundCurveSet(BoundCurveSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    ForEachTarget(*set, [set](Object& target) { target.RemoveEvent(&OnBoundCurveTargetEvent, set); });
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
    const uint32_t count = set.floatCurveCount < values.m_FloatValues.count ? set.floatCurveCount : values.m_FloatValues.count;
    const float* floats = values.m_FloatValues.begin();
    for (uint32_t i = 0; i < count; ++i)
    {
        const BoundCurve& curve = set.floatCurves[i];
        if (curve.bindType == 0 || !SetBoundFloatValue(curve, floats[i]))
            continue;
        if (RectTransform* rect = IsRectTransform(curve.targetObject))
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
        if (curve.bindType != 0 && SetBoundInstanceID(curve, values.m_IntValues[i]))
            run.Changed(curve.targetObject);
    }
    run.Flush();
}

bool IsRootTransformAnimated(const BoundCurveSet& set, bool rootMotionApplied)
{
    return set.rootScaleIndex != -1 || (!rootMotionApplied && (set.rootPositionIndex != -1 || set.rootRotationIndex != -1));
}

void WriteRootTransform(const BoundCurveSet& set, const ValueArray& values, Transform& root, bool rootMotionApplied)
{
    const bool checked = set.hasRectTransform;
    if (!rootMotionApplied)
    {
        if (set.rootPositionIndex >= 0 && uint32_t(set.rootPositionIndex) < values.m_PositionValues.count)
            WritePosition(root, values.m_PositionValues[uint32_t(set.rootPositionIndex)], checked);
        if (set.rootRotationIndex >= 0 && uint32_t(set.rootRotationIndex) < values.m_QuaternionValues.count)
            WriteRotation(root, values.m_QuaternionValues[uint32_t(set.rootRotationIndex)], checked);
    }
    if (set.rootScaleIndex >= 0 && uint32_t(set.rootScaleIndex) < values.m_ScaleValues.count)
        WriteScale(root, values.m_ScaleValues[uint32_t(set.rootScaleIndex)], checked);
    root.SendPendingChanges();
}

void WriteTransformCurves(const BoundCurveSet& set, const ValueArray& values, Transform& root)
{
    const bool checked = set.hasRectTransform;
    uint32_t position = 0, rotation = 0, scale = 0;
    for (uint32_t i = 0; i < set.transformCurveCount; ++i)
    {
        const BoundCurve& curve = set.transformCurves[i];
        Transform* target = static_cast<Transform*>(curve.targetObject);
        switch (curve.bindType)
        {
            case kCurvePosition:
            {
                const uint32_t index = position++;
                if (target != nullptr && target != &root && index < values.m_PositionValues.count)
                    WritePosition(*target, values.m_PositionValues[index], checked);
                break;
            }
            case kCurveRotation:
            case kCurveEuler:
            {
                const uint32_t index = rotation++;
                if (target != nullptr && target != &root && index < values.m_QuaternionValues.count)
                    WriteRotation(*target, values.m_QuaternionValues[index], checked);
                break;
            }
            case kCurveScale:
            {
                const uint32_t index = scale++;
                if (target != nullptr && target != &root && index < values.m_ScaleValues.count)
                    WriteScale(*target, values.m_ScaleValues[index], checked);
                break;
            }
            default: break;
        }
    }
}

void ApplyTransformChanges(Transform& transform)
{
    transform.SendPendingChanges();
}
}
