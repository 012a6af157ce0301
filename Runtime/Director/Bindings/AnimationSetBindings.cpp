/*
 * Merges the bindings of many clips into one numbered set of values and records, for each clip,
 * which of its curves drives which value. Clips that fail a check are left out; the rest feed a
 * sorted map of distinct bindings, which is split into animated and constant ones, numbered per
 * kind and copied into arrays. A running curve index, advanced by each binding's curve count, ties
 * bindings to curves, so every pass has to count alike. For a controller, one value mask per layer
 * is added. The result owns its arrays and its animation set.
 */
#include "Runtime/Director/Bindings/AnimationSetBindings.h"

#include <cstring>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Director/Evaluation/ClipSampling.h"
#include "Runtime/Director/Memory/AnimationAttributes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace kinovar
{
namespace
{
// Attributes 1 to 4 apply to Transform bindings. An Euler binding carries its rotation order in
// the custom type, counted from the base: 14 stands for order 4.
enum : uint32_t
{
    kAttributePosition = 1,
    kAttributeRotation = 2,
    kAttributeScale = 3,
    kAttributeEuler = 4,
    kMuscleCustomType = 8,
    kEulerOrderCustomTypeBase = 10,
};

bool IsTransformBinding(const GenericBinding& binding)
{
    return binding.classID == kClassTransform;
}

uint32_t NormalizedAttribute(uint32_t attribute)
{
    return attribute == kAttributeEuler ? uint32_t(kAttributeRotation) : attribute;
}

// The order of the distinct bindings; a quaternion and an Euler binding of
// one path are one binding.
struct BindingOrder
{
    // Two Transform bindings compare by attribute, then path, and by nothing else, so Euler
    // bindings that differ in rotation order still share one entry. Positions thus come before
    // rotations, and rotations before scales.
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        const bool transformA = IsTransformBinding(a), transformB = IsTransformBinding(b);
        if (transformA && transformB)
        {
            const uint32_t attributeA = NormalizedAttribute(a.attribute), attributeB = NormalizedAttribute(b.attribute);
            if (attributeA != attributeB)
                return attributeA < attributeB;
            return a.path < b.path;
        }
        const int32_t classA = transformA ? -1 : a.classID, classB = transformB ? -1 : b.classID;
        if (classA != classB)
            return classA < classB;
        if (a.isPPtrCurve != b.isPPtrCurve)
            return a.isPPtrCurve < b.isPPtrCurve;
        if (a.customType != b.customType)
            return a.customType < b.customType;
        if (a.path != b.path)
            return a.path < b.path;
        if (a.script != b.script)
            return a.script < b.script;
        return NormalizedAttribute(a.attribute) < NormalizedAttribute(b.attribute);
    }
};

// What the clips seen so far say of a binding. The state moves from none to constant to animated
// and does not go back, so one differing clip settles it.
enum ConstantState : uint8_t
{
    kStateNone,
    kStateConstant,
    kStateAnimated,
};

struct DistinctBinding
{
    uint32_t kind = kValueNoType;
    int32_t index = -1;
    ConstantState state = kStateNone;
    float constants[4] = {};
};

// Map nodes keep their addresses while others are inserted, so pointers to keys and entries stay
// good until the map goes out of scope.
typedef std::map<GenericBinding, DistinctBinding, BindingOrder,
                 StlAllocator<std::pair<const GenericBinding, DistinctBinding>, kMemTempAlloc>>
    DistinctBindingSet;

struct OrderedBinding
{
    const GenericBinding* binding;
    DistinctBinding* entry;
};

// A clip that takes part: its entry and what it brings.
struct ContributingClip
{
    uint32_t entry;
    const GenericBinding* bindings;
    uint32_t bindingCount;
    // Curves before the constant ones, and all of them.
    uint32_t firstConstant;
    uint32_t curveCount;
    const float* constants;
};

// Checks a clip's data against its bindings; false (logged) for a clip that
// must contribute nothing.
bool ClipIsUsable(AnimationClip& clip, const ClipMuscleConstant& muscle, ContributingClip& out)
{
    const Clip* data = muscle.m_Clip.Get();
    const uint64_t streamed = data != nullptr ? data->m_StreamedClip.curveCount : 0;
    const uint64_t dense = data != nullptr ? data->m_DenseClip.m_CurveCount : 0;
    const uint64_t constantCount = data != nullptr ? data->m_ConstantClip.data.count : 0;
    const dynamic_array<GenericBinding>& bindings = clip.GetGenericBindings();
    const uint64_t total = streamed + dense + constantCount;
    // The curves the bindings name, which the 16-bit maps must reach too.
    uint64_t named = 0;
    for (const GenericBinding& binding : bindings)
        named += BindingCurveCount(binding);
    if (total > kMaxClipCurveCount || named > kMaxClipCurveCount)
    {
        ErrorStringObject(FormatString("The animation clip '%s' has too many curves (%llu) to be played; "
                                       "it contributes nothing.",
                                       clip.GetName(), (unsigned long long)(total > named ? total : named))
                              .c_str(),
                          clip.GetInstanceID());
        return false;
    }
    uint64_t s = 0;
    const uint64_t c = streamed + dense;
    for (const GenericBinding& binding : bindings)
    {
        const uint32_t curves = BindingCurveCount(binding);
        // Tests only Transform bindings that begin among the constant curves, since step 3 reads
        // constants for no others. With 5 sampled curves and 3 constant ones, a position at curve
        // 5 needs 0 + 3 and fits; a quaternion at curve 8 would need 3 + 4 = 7 and is refused.
        // Without clip data there are no constants, so any Transform binding is refused.
        if (s >= c && IsTransformBinding(binding) && s - c + curves > constantCount)
        {
            ErrorStringObject(FormatString("The animation clip '%s' is damaged: its constant curves end before its "
                                           "bindings do; it contributes nothing.",
                                           clip.GetName())
                                  .c_str(),
                              clip.GetInstanceID());
            return false;
        }
        s += curves;
    }
    out.bindings = bindings.data();
    out.bindingCount = uint32_t(bindings.size());
    out.firstConstant = uint32_t(c);
    out.curveCount = uint32_t(total);
    out.constants = data != nullptr ? data->m_ConstantClip.data.begin() : nullptr;
    return true;
}

// Null means either nothing to allocate or a refusal; only a refusal sets the flag. The flag is
// not cleared here, so a caller can make several arrays and test it once. The elements are not
// initialized.
template<class T>
T* AllocateArray(uint32_t count, memory::Allocator& allocator, bool& refused)
{
    if (count == 0)
        return nullptr;
    T* elements = static_cast<T*>(allocator.Allocate(size_t(count) * sizeof(T), alignof(T) > 4 ? alignof(T) : 4));
    refused |= elements == nullptr;
    return elements;
}

// An entry of -1 says that the clip has no curve for that value.
int16_t* AllocateMap(uint32_t count, memory::Allocator& allocator, bool& refused)
{
    int16_t* map = AllocateArray<int16_t>(count, allocator, refused);
    for (uint32_t i = 0; map != nullptr && i < count; ++i)
        map[i] = -1;
    return map;
}

// Whether a layer's skeleton mask admits a value.
bool MaskAdmits(const SkeletonMask* mask, const ValueConstant& value)
{
    // A missing or empty mask lets everything through, and floats are not filtered at all.
    if (mask == nullptr || mask->m_Data.count == 0 || value.m_Type == kValueFloat)
        return true;
    for (const SkeletonMaskElement& element : mask->m_Data)
    {
        // ID 0 passes with any element of positive weight, whatever its path; when all weights are
        // 0 even that is refused.
        if (element.m_Weight > 0.0f && (element.m_PathHash == value.m_ID || value.m_ID == 0))
            return true;
    }
    return false;
}

// Sets the flag in the part that matches the value's kind. A kind without a part is ignored, and
// so is an index past the part's end.
void StoreMaskFlag(ValueArrayMask& mask, const ValueConstant& value, bool flag)
{
    BlobArray<bool>* part = nullptr;
    switch (value.m_Type)
    {
        case kValueFloat: part = &mask.m_FloatValues; break;
        case kValueInt: part = &mask.m_IntValues; break;
        case kValuePosition: part = &mask.m_PositionValues; break;
        case kValueRotation: part = &mask.m_QuaternionValues; break;
        case kValueScale: part = &mask.m_ScaleValues; break;
        default: return;
    }
    if (value.m_Index < part->count)
        (*part)[value.m_Index] = flag;
}
}

uint32_t ClassifyBinding(const GenericBinding& binding)
{
    if (IsTransformBinding(binding))
    {
        switch (binding.attribute)
        {
            case kAttributePosition: return kValuePosition;
            case kAttributeScale: return kValueScale;
            case kAttributeRotation:
            case kAttributeEuler: return kValueRotation;
            default: return kValueNoType;
        }
    }
    if (binding.isPPtrCurve)
        return kValueInt;
    // A muscle curve gets no value, yet it still takes one curve in the clip, so it has to stay in
    // the curve count.
    if (binding.classID == kClassAnimator && binding.customType == kMuscleCustomType)
        return kValueNoType;
    return kValueFloat;
}

uint32_t BindingCurveCount(const GenericBinding& binding)
{
    if (!IsTransformBinding(binding))
        return 1;
    // The attribute has to be the clip's own here, not the folded one: an Euler rotation takes 3
    // curves and a quaternion 4, and a wrong count shifts every later curve of the clip.
    switch (binding.attribute)
    {
        case kAttributeRotation: return 4;
        case kAttributePosition:
        case kAttributeScale:
        case kAttributeEuler: return 3;
        default: return 1;
    }
}

// Each step relies on the order fixed by the one before it, from the usable clips through the
// numbering to the value table. A refused allocation frees what was built and returns null. The
// clips are borrowed.
AnimationSetBindings* CreateAnimationSetBindings(AnimationClip* const* clips, uint32_t clipCount, uint32_t layerCount,
                                                 const ValueArrayConstant* controllerValues,
                                                 memory::Allocator& allocator)
{
    const uint32_t parameterCount = controllerValues != nullptr ? controllerValues->m_ValueArray.count : 0;
    AnimationSet* set = CreateAnimationSet(clipCount, layerCount, parameterCount, allocator);
    if (set == nullptr)
        return nullptr;

    // Steps 1-2: the clips that take part.
    dynamic_array<ContributingClip> contributing(kMemTempAlloc);
    contributing.reserve(clipCount);
    for (uint32_t i = 0; i < clipCount; ++i)
    {
        AnimationClip* clip = clips[i];
        // A clip that is skipped keeps its slot, so slot numbers match the caller's list.
        set->m_ClipArray[i].m_Clip = clip;
        const ClipMuscleConstant* muscle = clip != nullptr ? clip->GetClipMuscleConstant() : nullptr;
        ContributingClip entry{i, nullptr, 0, 0, 0, nullptr};
        if (muscle == nullptr || !ClipIsUsable(*clip, *muscle, entry))
            continue;
        const dynamic_array<PPtr<Object>>& mapping = clip->GetPPtrCurveMapping();
        // Points at the clip's mapping and does not copy it, so the set depends on the clip
        // staying loaded and its mapping unchanged.
        set->m_ClipArray[i].m_IntValueTable = mapping.data();
        set->m_ClipArray[i].m_IntValueCount = uint32_t(mapping.size());
        set->m_HasRootMotion |= HasRootMotionCurves(*muscle);
        contributing.push_back(entry);
    }

    // Step 3: the distinct bindings and which are constant.
    DistinctBindingSet distinct;
    for (const ContributingClip& clip : contributing)
    {
        // Index of the binding's first curve within the clip; bindings take their curves one after
        // another.
        uint32_t s = 0;
        for (uint32_t b = 0; b < clip.bindingCount; ++b)
        {
            const GenericBinding& binding = clip.bindings[b];
            const uint32_t curves = BindingCurveCount(binding);
            // The first clip to name a binding supplies the stored key, with its attribute. If
            // that was a quaternion, a later Euler binding of the same path joins the entry and
            // the key stays a quaternion.
            DistinctBinding& entry = distinct[binding];
            // Curves below firstConstant are sampled, so a binding that starts there is animated.
            // Bindings outside Transform count as animated wherever they start.
            if (s >= clip.firstConstant && IsTransformBinding(binding))
            {
                const float* values = clip.constants + (s - clip.firstConstant);
                if (entry.state == kStateNone)
                {
                    // First sight of a constant: its floats become the reference that later clips
                    // are compared with. The comparison is of bytes, so 0.0 and -0.0 differ and
                    // make the binding animated.
                    entry.state = kStateConstant;
                    std::memcpy(entry.constants, values, curves * sizeof(float));
                }
                else if (entry.state == kStateConstant && std::memcmp(entry.constants, values, curves * sizeof(float)) != 0)
                    entry.state = kStateAnimated;
            }
            else
                entry.state = kStateAnimated;
            s += curves;
        }
    }

    // Steps 4-5: animated ones first, kinds and indices in that order.
    dynamic_array<OrderedBinding> ordered(kMemTempAlloc);
    ordered.reserve(distinct.size());
    // Two passes keep the map's order within each group. With positions A and C animated and B
    // constant, the indices become A 0, C 1, B 2, so constants can be cut off the end without
    // renumbering the rest.
    for (ConstantState pass : {kStateAnimated, kStateConstant})
    {
        for (auto& [binding, entry] : distinct)
        {
            if (entry.state == pass)
                ordered.push_back({&binding, &entry});
        }
    }
    uint32_t kindCounts[11] = {};
    for (auto& [binding, entry] : ordered)
    {
        entry->kind = ClassifyBinding(*binding);
        entry->index = entry->kind == kValueNoType ? -1 : int32_t(kindCounts[entry->kind]++);
    }

    // Step 6: the binding arrays.
    uint32_t transformCount = 0, constantCount = 0, floatCount = 0, pptrCount = 0;
    for (auto& [binding, entry] : ordered)
    {
        if (IsTransformBinding(*binding))
        {
            ++transformCount;
            if (entry->state == kStateConstant)
                constantCount += BindingCurveCount(*binding);
        }
        else if (entry->kind == kValueInt)
            ++pptrCount;
        else if (entry->kind == kValueFloat)
            ++floatCount;
    }
    bool refused = false;
    AnimationSetBindings* bindings = CreateBlobRecord<AnimationSetBindings>(&allocator);
    refused |= bindings == nullptr;
    if (refused)
    {
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    // From here the record owns the set, and destroying the record frees both.
    bindings->animationSet = set;
    bindings->floatBindings = AllocateArray<GenericBinding>(floatCount, allocator, refused);
    bindings->pptrBindings = AllocateArray<GenericBinding>(pptrCount, allocator, refused);
    bindings->transformBindings = AllocateArray<TransformBinding>(transformCount, allocator, refused);
    bindings->constantValues = AllocateArray<float>(constantCount, allocator, refused);
    if (refused)
    {
        DestroyAnimationSetBindings(bindings, allocator);
        return nullptr;
    }
    // Same walk as the numbering above, so entry i of the float and reference arrays is the
    // binding with index i of its kind.
    for (auto& [binding, entry] : ordered)
    {
        if (IsTransformBinding(*binding))
        {
            // The counts start at 0 and double as write positions. Animated bindings come first,
            // so the last one to set animatedTransformCount leaves it at the boundary between the
            // groups.
            bindings->transformBindings[bindings->transformBindingsCount++] = {binding->path, binding->attribute};
            if (entry->state == kStateAnimated)
                bindings->animatedTransformCount = bindings->transformBindingsCount;
            else
            {
                const uint32_t curves = BindingCurveCount(*binding);
                std::memcpy(bindings->constantValues + bindings->constantValueCount, entry->constants, curves * sizeof(float));
                bindings->constantValueCount += curves;
            }
        }
        else if (entry->kind == kValueInt)
            bindings->pptrBindings[bindings->pptrBindingsCount++] = *binding;
        else if (entry->kind == kValueFloat)
            bindings->floatBindings[bindings->floatBindingsCount++] = *binding;
    }

    // Step 7: per clip, the curve of every value it drives.
    for (const ContributingClip& clip : contributing)
    {
        AnimationSetClip& entry = set->m_ClipArray[clip.entry];
        // The maps cover every value of the set, whether or not this clip has it. Rotations need
        // three: quaternion curve, Euler curve and Euler order.
        entry.m_PositionIndex = AllocateMap(kindCounts[kValuePosition], allocator, refused);
        entry.m_QuaternionIndex = AllocateMap(kindCounts[kValueRotation], allocator, refused);
        entry.m_EulerIndex = AllocateMap(kindCounts[kValueRotation], allocator, refused);
        entry.m_EulerOrder = AllocateMap(kindCounts[kValueRotation], allocator, refused);
        entry.m_ScaleIndex = AllocateMap(kindCounts[kValueScale], allocator, refused);
        entry.m_FloatIndex = AllocateMap(kindCounts[kValueFloat], allocator, refused);
        entry.m_IntIndex = AllocateMap(kindCounts[kValueInt], allocator, refused);
        if (refused)
            break;
        uint32_t s = 0;
        uint32_t animatedEnd = 0;
        for (uint32_t b = 0; b < clip.bindingCount; ++b)
        {
            const GenericBinding& binding = clip.bindings[b];
            const uint32_t curves = BindingCurveCount(binding);
            // Step 3 entered every binding of these clips, so the search does find one.
            const DistinctBinding& found = distinct.find(binding)->second;
            // Fits in 16 bits because ClipIsUsable limits the curves named by a clip's bindings.
            const int16_t curve = int16_t(s);
            switch (found.kind)
            {
                case kValuePosition: entry.m_PositionIndex[found.index] = curve; break;
                case kValueScale: entry.m_ScaleIndex[found.index] = curve; break;
                case kValueFloat: entry.m_FloatIndex[found.index] = curve; break;
                case kValueInt: entry.m_IntIndex[found.index] = curve; break;
                case kValueRotation:
                    if (binding.attribute == kAttributeEuler)
                    {
                        entry.m_EulerIndex[found.index] = curve;
                        entry.m_EulerOrder[found.index] = int16_t(int32_t(binding.customType) - kEulerOrderCustomTypeBase);
                    }
                    else
                        entry.m_QuaternionIndex[found.index] = curve;
                    break;
                default: break;
            }
            s += curves;
            // The set-wide state decides, not the clip's own: a constant here that varies between
            // clips still has to be sampled. If curves 0 to 2 are animated, 3 to 6 constant
            // everywhere and 7 to 9 constant only in this clip, animatedEnd becomes 10.
            if (found.state == kStateAnimated)
                animatedEnd = s;
        }
        uint32_t sampled = animatedEnd;
        const ClipMuscleConstant* muscle = entry.m_Clip->GetClipMuscleConstant();
        // Curves the index array refers to must be sampled too. With animatedEnd at 10, an index
        // of 12 raises the count to 13; a negative index asks for nothing.
        for (int32_t index : muscle->m_IndexArray)
        {
            if (index >= 0 && uint32_t(index) + 1 > sampled)
                sampled = uint32_t(index) + 1;
        }
        // Never past the clip's own curves, whatever its index array says.
        entry.m_CurveCount = sampled < clip.curveCount ? sampled : clip.curveCount;
    }

    // Step 8: the value table, the parameter map, the gravity weight.
    const uint32_t valueCount = floatCount + pptrCount + transformCount;
    set->m_ValueArrayConstant = CreateValueArrayConstant(valueCount, allocator);
    if (refused || set->m_ValueArrayConstant == nullptr)
    {
        DestroyAnimationSetBindings(bindings, allocator);
        return nullptr;
    }
    BlobArray<ValueConstant>& values = set->m_ValueArrayConstant->m_ValueArray;
    uint32_t v = 0;
    for (uint32_t i = 0; i < floatCount; ++i)
        values[v++] = {bindings->floatBindings[i].attribute, 0, kValueFloat, i};
    for (uint32_t i = 0; i < pptrCount; ++i)
        values[v++] = {bindings->pptrBindings[i].attribute, 0, kValueInt, i};
    // Transforms come last, constant ones at the very end, so a shorter copy of the table drops
    // constants first. Their ID is the path, while floats and references above use the attribute.
    for (auto& [binding, entry] : ordered)
    {
        if (!IsTransformBinding(*binding))
            continue;
        // A Transform attribute without a kind still takes a row, so rows and Transform bindings
        // stay one to one.
        if (entry->kind == kValueNoType)
            values[v++] = {binding->path, 0, kValueNoType, 0};
        else
            values[v++] = {binding->path, 0, entry->kind, uint32_t(entry->index)};
    }
    for (uint32_t p = 0; p < parameterCount; ++p)
    {
        for (uint32_t i = 0; i < floatCount; ++i)
        {
            const GenericBinding& binding = bindings->floatBindings[i];
            // A float curve on the Animator whose attribute equals the parameter's ID drives that
            // parameter; the first match wins. Unmatched parameters keep the entry
            // CreateAnimationSet gave them.
            if (binding.classID == kClassAnimator && binding.attribute == controllerValues->m_ValueArray[p].m_ID)
            {
                set->m_ParameterMap[p] = int32_t(i);
                break;
            }
        }
    }
    // The search returns a row of the whole table; what is stored is that row's index within its
    // own kind, or -1 when there is no such value.
    const int32_t gravity = FindValueIndex(*set->m_ValueArrayConstant, GetAnimationAttributeID(kAttributeGravityWeight));
    set->m_GravityWeightIndex = gravity >= 0 ? int32_t(values[uint32_t(gravity)].m_Index) : -1;
    set->m_IntegerRemapStride = 4;
    return bindings;
}

AnimationSetBindings* CreateAnimationSetBindingsForClips(AnimationClip* const* clips, uint32_t clipCount,
                                                         memory::Allocator& allocator)
{
    return CreateAnimationSetBindings(clips, clipCount, 1, nullptr, allocator);
}

AnimationSetBindings* CreateControllerSetBindingsFromClips(const ControllerConstant* constant, AnimationClip* const* clips,
                                                           uint32_t clipCount, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return nullptr;
    AnimationSetBindings* bindings =
        CreateAnimationSetBindings(clips, clipCount, constant->m_LayerArray.count, constant->m_Values.Get(), allocator);
    if (bindings == nullptr)
        return nullptr;
    AnimationSet& set = *bindings->animationSet;
    for (uint32_t l = 0; l < constant->m_LayerArray.count; ++l)
    {
        ValueArrayMask* mask = CreateValueArrayMask(*set.m_ValueArrayConstant, allocator);
        if (mask == nullptr)
        {
            DestroyAnimationSetBindings(bindings, allocator);
            return nullptr;
        }
        set.m_LayerMaskArray[l] = mask;
        const SkeletonMask* skeletonMask = constant->m_LayerArray[l]->m_SkeletonMask.Get();
        // Each row's flag is stored under its kind and index, the same numbering the curve maps
        // use.
        for (const ValueConstant& value : set.m_ValueArrayConstant->m_ValueArray)
            StoreMaskFlag(*mask, value, MaskAdmits(skeletonMask, value));
    }
    return bindings;
}

AnimationSetBindings* CreateControllerSetBindings(const ControllerConstant* constant, const AnimationClipVector& clips,
                                                  memory::Allocator& allocator)
{
    if (constant == nullptr)
        return nullptr;
    dynamic_array<AnimationClip*> resolved(kMemDynamicArray);
    resolved.reserve(clips.size());
    for (const PPtr<AnimationClip>& reference : clips)
        resolved.push_back(reference);
    return CreateControllerSetBindingsFromClips(constant, resolved.data(), uint32_t(resolved.size()), allocator);
}

void DestroyAnimationSetBindings(AnimationSetBindings* bindings, memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    // Null arrays are skipped, which covers empty kinds and a record that was filled in part.
    for (void* array : {static_cast<void*>(bindings->floatBindings), static_cast<void*>(bindings->pptrBindings),
                        static_cast<void*>(bindings->transformBindings), static_cast<void*>(bindings->constantValues)})
    {
        if (array != nullptr)
            allocator.Deallocate(array);
    }
    DestroyAnimationSet(bindings->animationSet, allocator);
    allocator.Deallocate(bindings);
}
}
