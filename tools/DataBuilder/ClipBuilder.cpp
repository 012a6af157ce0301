/*
 * Turns a plain description of keyed properties into an AnimationClip that holds the same motion
 * twice: as editable curves, and as a dense table of samples with the bindings that say what each
 * sample drives. The small factory functions fill in the class, attribute and stepping of common
 * properties, so a caller only supplies paths and keys. NewAnimationClip first has Check vet the
 * whole description, then walks positions, scales, floats and object references, and finally
 * samples everything at the clip's rate. The later steps lean on Check: interpolation and slopes
 * divide by key spacing, and sampling needs at least one key per property.
 */
#include "tools/DataBuilder/ClipBuilder.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/Animation/GenericAnimationBinding.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Renderer/RendererAnimationBinding.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace clip_builder
{
namespace
{
// The binding constant's transform attributes.
enum : uint32_t
{
    kTransformPosition = 1,
    kTransformScale = 3,
};

// AddKeys puts this on both sides of a stepped key, where a finite slope would make the curve
// ramp.
const float kSteppedSlope = std::numeric_limits<float>::infinity();

// A property's value at time: linear between keys, or the earlier key's
// value when stepped; the end keys' values outside the keys.
template<class Key, class Value>
Value ValueAt(const std::vector<Key>& keys, float time, bool stepped, Value (*get)(const Key&))
{
    // Needs at least one key, which Check guarantees before any sampling.
    if (time <= keys.front().time)
        return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i)
    {
        // The strict comparison makes a key take effect at its own time: with stepped keys 1 at 0
        // s and 0 at 0.5 s, time 0.5 fails this test and yields 0, while 0.49 yields 1.
        if (time < keys[i].time)
        {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            if (stepped)
                return get(a);
            // Never divides by zero, as KeysInOrder demands strictly rising times. Keys 2 at 1 s
            // and 6 at 3 s give t = 0.25 and a value of 3 at 1.5 s.
            const float t = (time - a.time) / (b.time - a.time);
            return get(a) + (get(b) - get(a)) * t;
        }
    }
    return get(keys.back());
}

// Plain functions, because ValueAt and AddKeys take the value getter as a function pointer. The
// axis getters split a vector key into the three scalar columns of the dense clip.
float KeyFloat(const FloatKey& key) { return key.value; }
float KeyAxis0(const VectorKey& key) { return key.value.x; }
float KeyAxis1(const VectorKey& key) { return key.value.y; }
float KeyAxis2(const VectorKey& key) { return key.value.z; }

// Fills why only when it returns false. The first key may start later than 0; the value before it
// is then the first key's.
template<class Key>
bool KeysInOrder(const std::vector<Key>& keys, const std::string& clip, const std::string& path, std::string& why)
{
    if (keys.empty())
    {
        why = FormatString("Animation clip \"%s\": the property on \"%s\" has no keys.", clip.c_str(), path.c_str());
        return false;
    }
    for (size_t i = 0; i < keys.size(); ++i)
    {
        // Written as negated comparisons so that a NaN time fails too; the finite test catches
        // infinity. Two keys at the same time are refused, since slopes and interpolation divide
        // by the gap between neighbours.
        if (!(keys[i].time >= 0.0f) || !std::isfinite(keys[i].time) || (i > 0 && !(keys[i].time > keys[i - 1].time)))
        {
            why = FormatString("Animation clip \"%s\": the keys on \"%s\" are not in time order from 0.", clip.c_str(),
                               path.c_str());
            return false;
        }
    }
    return true;
}

// The attribute code the component's own binding gives the property's text.
bool CustomAttribute(const FloatProperty& p, uint32_t& attribute)
{
    // Returns false with attribute untouched when there is no cache, no binding for the custom
    // type, or the binding does not recognise the text.
    GenericBindingCache* cache = GetGenericBindingCachePtr();
    const IAnimationBinding* binding = cache != nullptr ? cache->GetCustomBinding(p.customType) : nullptr;
    GenericBinding generated;
    if (binding == nullptr || !binding->GenerateBinding(p.attribute.c_str(), false, generated))
        return false;
    attribute = generated.attribute;
    return true;
}

// Runs before the clip object exists, so a refused description leaves nothing to destroy. It stops
// at the first problem and describes that one in why.
bool Check(const Clip& d, std::string& why)
{
    if (!(d.sampleRate > 0.0f) || !std::isfinite(d.sampleRate))
    {
        why = FormatString("Animation clip \"%s\": the sample rate must be above 0.", d.name.c_str());
        return false;
    }
    if (d.positions.empty() && d.scales.empty() && d.floats.empty() && d.objects.empty())
    {
        why = FormatString("Animation clip \"%s\": no property is keyed.", d.name.c_str());
        return false;
    }
    for (const auto* list : {&d.positions, &d.scales})
        for (const VectorProperty& p : *list)
            if (!KeysInOrder(p.keys, d.name, p.path, why))
                return false;
    for (const FloatProperty& p : d.floats)
    {
        if (!KeysInOrder(p.keys, d.name, p.path, why))
            return false;
        uint32_t attribute = 0;
        // Custom type 0 means a plain property, bound by the hash of its attribute name, so there
        // is no lookup that could fail.
        if (p.customType != 0 && !CustomAttribute(p, attribute))
        {
            why = FormatString("Animation clip \"%s\": no binding of custom type %d names \"%s\".", d.name.c_str(),
                               int(p.customType), p.attribute.c_str());
            return false;
        }
    }
    for (const ObjectProperty& p : d.objects)
        if (!KeysInOrder(p.keys, d.name, p.path, why))
            return false;
    return true;
}

// The last key is the latest only because the keys are in time order; an empty list counts as 0.
template<class Key>
float LastTime(const std::vector<Key>& keys)
{
    return keys.empty() ? 0.0f : keys.back().time;
}

// Linear tangents between neighbouring keys (the end keys flat).
template<class T, class Key>
void AddKeys(AnimationCurveTpl<T>& curve, const std::vector<Key>& keys, T (*get)(const Key&), bool stepped)
{
    auto& stored = curve.GetKeysForEditing();
    for (size_t i = 0; i < keys.size(); ++i)
    {
        KeyframeTpl<T> key(keys[i].time, get(keys[i]));
        // Resolved at compile time because an infinite float slope cannot be assigned to a vector
        // key; the vector curves are added with stepped false.
        if constexpr (std::is_same_v<T, float>)
        {
            if (stepped)
                key.inSlope = key.outSlope = kSteppedSlope;
        }
        if (!stepped)
        {
            // The incoming slope equals the previous key's outgoing one, which makes the segment
            // straight: values 1 at 0 s and 3 at 0.5 s give 4 on both sides. Multiplying by the
            // reciprocal asks of T only subtraction and scaling by a float.
            if (i > 0)
                key.inSlope = (get(keys[i]) - get(keys[i - 1])) * (1.0f / (keys[i].time - keys[i - 1].time));
            if (i + 1 < keys.size())
                key.outSlope = (get(keys[i + 1]) - get(keys[i])) * (1.0f / (keys[i + 1].time - keys[i].time));
        }
        stored.push_back(key);
    }
    // The keys were appended directly to the curve's storage, so anything it cached from earlier
    // keys has to be dropped.
    curve.InvalidateCache();
}

Vector3f KeyVector(const VectorKey& key) { return key.value; }

// A binding identifies its object by this hash, while the matching curve keeps the path as text.
uint32_t PathHash(const std::string& path) { return ComputeNameHash(path.c_str()); }
}

VectorProperty Position(const std::string& path, std::vector<VectorKey> keys) { return {path, std::move(keys)}; }
VectorProperty Scale(const std::string& path, std::vector<VectorKey> keys) { return {path, std::move(keys)}; }

// Stepped, since an on/off flag has no meaningful value between two keys.
FloatProperty Active(const std::string& path, std::vector<FloatKey> keys)
{
    return {path, kClassGameObject, "m_IsActive", std::move(keys), true};
}

FloatProperty Enabled(const std::string& path, int32_t classID, std::vector<FloatKey> keys)
{
    return {path, classID, "m_Enabled", std::move(keys), true};
}

// Gives four separate linear properties, in the order r, g, b, a, that share the key times.
// Surplus entries of the longer list are ignored: three times with two colours make two keys per
// channel. If either list is empty the channels have no keys, and NewAnimationClip refuses the
// clip.
std::vector<FloatProperty> SpriteColour(const std::string& path, const std::vector<float>& times,
                                        const std::vector<ColorRGBAf>& colours)
{
    std::vector<FloatProperty> channels;
    const char* const names[] = {"m_Color.r", "m_Color.g", "m_Color.b", "m_Color.a"};
    for (int channel = 0; channel < 4; ++channel)
    {
        FloatProperty property{path, kClassSpriteRenderer, names[channel], {}, false};
        for (size_t i = 0; i < times.size() && i < colours.size(); ++i)
        {
            const ColorRGBAf& c = colours[i];
            const float value = channel == 0 ? c.r : channel == 1 ? c.g : channel == 2 ? c.b : c.a;
            property.keys.push_back({times[i], value});
        }
        channels.push_back(property);
    }
    return channels;
}

ObjectProperty Sprite(const std::string& path, std::vector<ObjectKey> keys)
{
    // The sprite renderer's own binding names the sprite with attribute 0.
    return {path, kClassSpriteRenderer, 0, kSpriteRendererSpriteBinding, std::move(keys)};
}

FloatProperty MaterialProperty(const std::string& path, int32_t classID, const std::string& property,
                               std::vector<FloatKey> keys)
{
    FloatProperty p{path, classID, "material." + property, std::move(keys), false};
    // With a custom type set, the attribute code comes from the renderer's binding instead of the
    // name hash, so a property text that binding does not recognise makes NewAnimationClip fail.
    p.customType = kRendererMaterialPropertyBinding;
    return p;
}

// The material slot index itself serves as the binding attribute; NewAnimationClip also spells it
// into the curve's text, so index 2 becomes "m_Materials.Array.data[2]".
ObjectProperty Material(const std::string& path, int32_t classID, uint32_t index, std::vector<ObjectKey> keys)
{
    return {path, classID, index, kRendererMaterialReferenceBinding, std::move(keys)};
}

// The latest key time over all properties, and 0 when everything is keyed at 0; NewAnimationClip
// lengthens that case to one sample interval.
float ClipLength(const Clip& d)
{
    float length = 0.0f;
    for (const auto* list : {&d.positions, &d.scales})
        for (const VectorProperty& p : *list)
            length = std::max(length, LastTime(p.keys));
    for (const FloatProperty& p : d.floats)
        length = std::max(length, LastTime(p.keys));
    for (const ObjectProperty& p : d.objects)
        length = std::max(length, LastTime(p.keys));
    return length;
}

// Returns null, with the reason logged, when the description is refused or the samples cannot be
// allocated. Curves, bindings and columns are appended together for each property, and that shared
// order is what ties a column of samples to its binding, so a new kind of property must add to all
// three at the same point.
AnimationClip* NewAnimationClip(const Clip& d)
{
    std::string why;
    if (!Check(d, why))
    {
        ErrorString(why.c_str());
        return nullptr;
    }
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    clip->SetName(d.name.c_str());
    clip->SetSampleRate(d.sampleRate);

    // The keyed curves and, in the same order, the bindings and samplers of
    // the dense clip: positions and scales three curves each, then the
    // floats, then the object references (their samples index the clip's
    // object mapping).
    dynamic_array<GenericBinding>& bindings = clip->GetGenericBindings();
    dynamic_array<PPtr<Object>>& mapping = clip->GetPPtrCurveMapping();
    // One scalar track of the dense clip. A vector property takes three columns but a single
    // binding, so one position and one float make four columns and two bindings.
    struct Column
    {
        std::vector<FloatKey> keys;
        bool stepped;
    };
    std::vector<Column> columns;
    auto addVectors = [&](const std::vector<VectorProperty>& list, AnimationClip::Vector3Curves& curves, uint32_t attribute) {
        for (const VectorProperty& p : list)
        {
            Vector3Curve curve;
            curve.path = p.path.c_str();
            AddKeys<Vector3f, VectorKey>(curve.curve, p.keys, &KeyVector, false);
            curves.push_back(curve);
            GenericBinding binding;
            binding.path = PathHash(p.path);
            binding.attribute = attribute;
            binding.classID = kClassTransform;
            bindings.push_back(binding);
            for (float (*axis)(const VectorKey&) : {&KeyAxis0, &KeyAxis1, &KeyAxis2})
            {
                Column column{{}, false};
                for (const VectorKey& key : p.keys)
                    column.keys.push_back({key.time, axis(key)});
                columns.push_back(column);
            }
        }
    };
    addVectors(d.positions, clip->GetPositionCurves(), kTransformPosition);
    addVectors(d.scales, clip->GetScaleCurves(), kTransformScale);
    for (const FloatProperty& p : d.floats)
    {
        FloatCurve curve;
        curve.path = p.path.c_str();
        curve.attribute = p.attribute.c_str();
        curve.classID = p.classID;
        AddKeys<float, FloatKey>(curve.curve, p.keys, &KeyFloat, p.stepped);
        clip->GetFloatCurves().push_back(curve);
        GenericBinding binding;
        binding.path = PathHash(p.path);
        binding.attribute = ComputeNameHash(p.attribute.c_str());
        // The result can be ignored because Check already made the same lookup succeed; it
        // replaces the name hash set just above.
        if (p.customType != 0)
            CustomAttribute(p, binding.attribute);
        binding.classID = p.classID;
        binding.customType = p.customType;
        bindings.push_back(binding);
        columns.push_back({p.keys, p.stepped});
    }
    for (const ObjectProperty& p : d.objects)
    {
        PPtrCurve curve;
        curve.path = p.path.c_str();
        curve.attribute = p.customType == kRendererMaterialReferenceBinding
                              ? FormatString("m_Materials.Array.data[%u]", p.attribute).c_str()
                          : p.classID == kClassSpriteRenderer ? "m_Sprite"
                                                              : "";
        curve.classID = p.classID;
        // Stepped because the samples are indices: halfway between entries 0 and 2 lies 1, an
        // unrelated object.
        Column column{{}, true};
        for (const ObjectKey& key : p.keys)
        {
            PPtrKeyframe stored;
            stored.time = key.time;
            stored.value = PPtr<Object>::FromInstanceID(key.instanceID);
            curve.curve.push_back(stored);
            // The size is read before the push, so it is the index the object is about to get.
            // Each key adds its own entry, even for a repeated object: a first property with two
            // keys uses 0 and 1, and the next one starts at 2.
            column.keys.push_back({key.time, float(mapping.size())});
            mapping.push_back(stored.value);
        }
        clip->GetPPtrCurves().push_back(curve);
        GenericBinding binding;
        binding.path = PathHash(p.path);
        binding.attribute = p.attribute;
        binding.classID = p.classID;
        binding.customType = p.customType;
        binding.isPPtrCurve = 1;
        bindings.push_back(binding);
        columns.push_back(column);
    }

    // The muscle constant: every curve sampled at the rate over the length
    // (a clip keyed only at 0 lasts one sample interval).
    const float interval = 1.0f / d.sampleRate;
    const float length = std::max(ClipLength(d), interval);
    // One frame more than the intervals, so both ends are sampled: 1 s at 60 gives 61. The small
    // subtraction keeps a product rounded just above a whole number from adding a frame. A partial
    // interval is rounded up: 0.5 s at 5 gives 2.5, hence 3 intervals and 4 frames.
    const int32_t frames = int32_t(std::ceil(length * d.sampleRate - 0.0001f)) + 1;
    kinovar::ClipMuscleConstant* muscle = clip->CreateMuscleConstant();
    kinovar::memory::ChainedAllocator& blocks = clip->GetClipAllocator();
    kinovar::Clip* data = muscle != nullptr ? kinovar::CreateBlobRecord<kinovar::Clip>(&blocks) : nullptr;
    const uint32_t curveCount = uint32_t(columns.size());
    if (data == nullptr || !kinovar::ResizeBlobArray(data->m_DenseClip.m_SampleArray, curveCount * uint32_t(frames), &blocks))
    {
        ErrorString(FormatString("Animation clip \"%s\": its samples cannot be laid out.", d.name.c_str()).c_str());
        // The clip is already filled with curves and bindings here, so it is destroyed rather than
        // handed back without samples.
        Object::DestroySingleObject(clip);
        return nullptr;
    }
    muscle->m_Clip.Set(data);
    muscle->m_StartTime = 0.0f;
    muscle->m_StopTime = length;
    muscle->m_LoopTime = d.loop;
    clip->SetMuscleClipSize(1);
    kinovar::DenseClip& dense = data->m_DenseClip;
    dense.m_CurveCount = curveCount;
    dense.m_FrameCount = frames;
    dense.m_SampleRate = d.sampleRate;
    dense.m_BeginTime = 0.0f;
    for (int32_t f = 0; f < frames; ++f)
    {
        // Clamped so the last frame lands on the stop time: for 0.5 s at 5, the frames fall at 0,
        // 0.2, 0.4 and 0.5 rather than 0.6.
        const float time = std::min(float(f) * interval, length);
        for (uint32_t c = 0; c < curveCount; ++c)
            dense.m_SampleArray[uint32_t(f) * curveCount + c] =
                ValueAt<FloatKey, float>(columns[c].keys, time, columns[c].stepped, &KeyFloat);
    }
    return clip;
}
}
