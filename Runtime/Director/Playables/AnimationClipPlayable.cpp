/*
 * Plays one animation clip as a node of a playable graph: it advances a time, samples the clip's
 * curves at that time and turns them into positions, rotations, scales, floats and ints.
 * PrepareFrame moves the time, AllocateMemory binds the clip to its evaluation data, and then
 * either Evaluate writes a full output or AccumulateWeighted adds the values straight to a mixer's
 * sum. Both share WriteSampledCurves, which takes the kind of target as a template argument. The
 * evaluation memory points into the clip and the evaluation constant, so a changed or removed clip
 * makes it unready. CollectClipEvents uses the same frame times to report the span to search for
 * events.
 */
#include "Runtime/Director/Playables/AnimationClipPlayable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Director/Evaluation/ClipSampling.h"
#include "Runtime/Director/Evaluation/ClipTime.h"
#include "Runtime/Director/Memory/ControllerMemory.h"
#include "Runtime/Director/Memory/MotionOutput.h"
#include "Runtime/Director/Memory/ValueArrayBlend.h"

using kinovar::float4;

namespace
{
// Half of the usual degree-to-radian factor, because a quaternion is made from the sines and
// cosines of half angles: 180 degrees become about 1.5708.
constexpr float kHalfDegreesToRadians = 0.008726646f;
constexpr uint32_t kEulerOrderCount = 6;
// Just before 0, and with the next constant just past 1: starting points for an event span that
// has to include the clip time 0 or 1 itself.
constexpr float kBeforeStart = -0.000001f;
constexpr float kPastEnd = 1.000001f;

// Per rotation order the sign vectors {a, b} of the Euler composition:
// orders 0-5 give qz qy qx, qy qz qx, qx qz qy, qz qx qy, qy qx qz, qx qy qz.
struct EulerSigns
{
    float4 a;
    float4 b;
};
const EulerSigns kEulerSigns[kEulerOrderCount] = {
    {float4(1, 1, 1, 1), float4(-1, 1, -1, 1)}, {float4(1, 1, 1, 1), float4(1, 1, -1, -1)},
    {float4(1, -1, 1, 1), float4(-1, 1, 1, 1)}, {float4(1, 1, 1, 1), float4(-1, 1, 1, -1)},
    {float4(1, -1, 1, 1), float4(1, 1, -1, 1)}, {float4(1, -1, 1, 1), float4(1, 1, 1, -1)},
};

// Each component is the sum of two products of half-angle sines and cosines, and the order affects
// nothing but their signs. For (90, 0, 0) the second vector is zero and the first gives (0.7071,
// 0, 0, 0.7071). The order must be below kEulerOrderCount, which the caller checks.
float4 EulerToQuaternion(const float* degrees, uint32_t order)
{
    const float hx = degrees[0] * kHalfDegreesToRadians, hy = degrees[1] * kHalfDegreesToRadians,
                hz = degrees[2] * kHalfDegreesToRadians;
    const float sx = kinovar::math::polySin(hx), cx = kinovar::math::polyCos(hx);
    const float sy = kinovar::math::polySin(hy), cy = kinovar::math::polyCos(hy);
    const float sz = kinovar::math::polySin(hz), cz = kinovar::math::polyCos(hz);
    const EulerSigns& signs = kEulerSigns[order];
    return signs.a * float4(sx * cy * cz, sx * cy * sz, cx * cy * sz, cx * cy * cz) +
           signs.b * float4(cx * sy * sz, cx * sy * cz, sx * sy * cz, sx * sy * sz);
}

// Curve c and the next (count - 1) lie in the buffer.
inline bool CurvesInBuffer(int32_t c, uint32_t count, uint32_t curves)
{
    // The sum is made in 64 bits so it cannot wrap. With 8 curves, three from index 5 fit (5 + 3 =
    // 8) and three from index 6 do not; -1, the entry for an unbound value, fails the first test.
    return c >= 0 && uint64_t(c) + count <= curves;
}

// Curves c..c+2 with w as the fourth lane, put together in lanes (built
// from four scalars the vector went through the stack in two halves, which
// the next four-wide load waited on).
inline float4 CurveVector(const float* c, float w)
{
#if defined(__SSE2__)
    const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(c));
    // The third curve is loaded alone. A four-wide load would read one float past the three, which
    // may lie beyond the end of the buffer.
    const __m128 zw = _mm_unpacklo_ps(_mm_load_ss(c + 2), _mm_set_ss(w));
    return kinovar::StoreLanes(_mm_movelh_ps(xy, zw));
#else
    return float4(c[0], c[1], c[2], w);
#endif
}

inline int16_t MapEntry(const int16_t* map, uint32_t i)
{
    // A clip without a map of this kind reads as unbound throughout.
    return map != nullptr ? map[i] : int16_t(-1);
}

// One part of the values with its defaults and flags, through plain
// pointers (the stores would otherwise make every element access reload the
// parts' offsets).
template<class T>
struct WrittenPart
{
    T* values;
    const T* defaults;
    bool* flags;
    uint32_t count;
    uint32_t defaultCount;
    uint32_t flagCount;

    // The three counts are kept apart because the arrays may differ in length; the writers below
    // test the default and flag counts, while the index must already be below count.
    WrittenPart(kinovar::BlobArray<T>& part, const kinovar::BlobArray<T>& defaultPart, kinovar::BlobArray<bool>& flagPart)
        : values(part.begin()), defaults(defaultPart.begin()), flags(flagPart.begin()), count(part.count),
          defaultCount(defaultPart.count), flagCount(flagPart.count)
    {
    }
    // Element i from the defaults, flagged as told.
    void Unbound(uint32_t i, bool flag)
    {
        // Without a default the value stays as it was, though the flag is still set as told.
        if (i < defaultCount)
            values[i] = defaults[i];
        if (i < flagCount)
            flags[i] = flag;
    }
    void Bound(uint32_t i, const T& value)
    {
        values[i] = value;
        if (i < flagCount)
            flags[i] = true;
    }
};

// The target Evaluate uses. It offers the same part names and the same Bound and Unbound calls as
// SummedParts, which is what lets WriteSampledCurves serve both.
struct WrittenParts
{
    WrittenPart<float4> positions, rotations, scales;
    WrittenPart<float> floats;
    WrittenPart<int32_t> ints;

    WrittenParts(const kinovar::ValueArray& defaults, kinovar::ValueArray& values, kinovar::ValueArrayMask& mask)
        : positions(values.m_PositionValues, defaults.m_PositionValues, mask.m_PositionValues),
          rotations(values.m_QuaternionValues, defaults.m_QuaternionValues, mask.m_QuaternionValues),
          scales(values.m_ScaleValues, defaults.m_ScaleValues, mask.m_ScaleValues),
          floats(values.m_FloatValues, defaults.m_FloatValues, mask.m_FloatValues),
          ints(values.m_IntValues, defaults.m_IntValues, mask.m_IntValues)
    {
    }
};

// How a mixer's sum takes one input's value (AccumulateValueArray's rules,
// with the same arithmetic, so a sum built here equals one built from an
// output of the node's own): linear parts and rotations add weight x value
// (rotations sign-aligned with the sum), the first write starting from
// zero; an int takes the value of the largest weight, the earliest of
// equal weights.
enum class SumRule
{
    kLinear,
    kRotation,
    kInt,
};

// One part of a mixer's running sum: its values, weights and written flags.
template<class T, SumRule Rule>
struct SummedPart
{
    T* values;
    float* weights;
    bool* flags;
    const T* defaults;
    uint32_t count;
    uint32_t defaultCount;
    float weight;

    SummedPart(kinovar::BlobArray<T>& part, kinovar::BlobArray<float>& weightPart, kinovar::BlobArray<bool>& flagPart,
               const kinovar::BlobArray<T>& defaultPart, float w)
        : values(part.begin()), weights(weightPart.begin()), flags(flagPart.begin()), defaults(defaultPart.begin()),
          count(std::min({part.count, weightPart.count, flagPart.count})), defaultCount(defaultPart.count), weight(w)
    {
    }
    // A value left unmarked adds nothing; a marked one adds its default.
    void Unbound(uint32_t i, bool flag)
    {
        // An unmarked value leaves the weight as it is too, so the sum of weights tells how much
        // of the total the inputs really supplied.
        if (flag && i < defaultCount)
            Bound(i, defaults[i]);
    }
    void Bound(uint32_t i, const T& value)
    {
        if constexpr (Rule == SumRule::kInt)
        {
            if (!flags[i])
            {
                values[i] = 0;
                // Starting at -1 lets a first input of weight 0 win the comparison below and set
                // the value.
                weights[i] = -1.0f;
                flags[i] = true;
            }
            // The strict comparison keeps the earlier of two equal weights: inputs 7, 8 and 9 with
            // weights 0.3, 0.5 and 0.5 leave 8.
            if (weight > weights[i])
            {
                weights[i] = weight;
                values[i] = value;
            }
        }
        else
        {
            // The flag stands for "already started", so values and weights need no clearing by the
            // caller; the first write resets them here.
            if (!flags[i])
            {
                values[i] = T();
                weights[i] = 0.0f;
                flags[i] = true;
            }
            // q and -q are the same rotation. Without the alignment (0, 0, 0, 1) and (0, 0, 0, -1)
            // at weight 0.5 each would cancel to zero instead of giving (0, 0, 0, 1).
            if constexpr (Rule == SumRule::kRotation)
                values[i] += weight * kinovar::math::alignSign(values[i], value);
            else
                values[i] = values[i] + weight * value;
            // Values are not normalized here: 2 at weight 0.25 and 6 at weight 0.75 give 0.5 + 4.5
            // = 5 with a total weight of 1, and the weight is kept for whoever finishes the sum.
            weights[i] += weight;
        }
    }
};

// The target AccumulateWeighted uses: one input's weight applied to the five parts of a mixer's
// running sum. The defaults come in too, because a marked but unbound value adds its default at
// that weight.
struct SummedParts
{
    SummedPart<float4, SumRule::kLinear> positions;
    SummedPart<float4, SumRule::kRotation> rotations;
    SummedPart<float4, SumRule::kLinear> scales;
    SummedPart<float, SumRule::kLinear> floats;
    SummedPart<int32_t, SumRule::kInt> ints;

    SummedParts(const kinovar::ValueArray& defaults, kinovar::ValueArray& sum, kinovar::ValueArrayWeight& weights,
                kinovar::ValueArrayMask& written, float w)
        : positions(sum.m_PositionValues, weights.m_PositionValues, written.m_PositionValues, defaults.m_PositionValues, w),
          rotations(sum.m_QuaternionValues, weights.m_QuaternionValues, written.m_QuaternionValues,
                    defaults.m_QuaternionValues, w),
          scales(sum.m_ScaleValues, weights.m_ScaleValues, written.m_ScaleValues, defaults.m_ScaleValues, w),
          floats(sum.m_FloatValues, weights.m_FloatValues, written.m_FloatValues, defaults.m_FloatValues, w),
          ints(sum.m_IntValues, weights.m_IntValues, written.m_IntValues, defaults.m_IntValues, w)
    {
    }
};

// Takes the sampled curves into the parts (written into an output, or
// added to a mixer's sum): a bound value from its curves and marked, an
// unbound one from the defaults and marked as told.
template<class Parts>
void WriteSampledCurves(const kinovar::AnimationSetClip& bindings, const float* curves, uint32_t curveCount, Parts& parts,
                        bool markUnanimated, int32_t intStride)
{
    // True when the node does not write default values: unbound values are then marked as written,
    // so they carry the fallback values into the result.
    const bool W = markUnanimated;
    auto& positions = parts.positions;
    for (uint32_t i = 0; i < positions.count; ++i)
    {
        const int32_t c = MapEntry(bindings.m_PositionIndex, i);
        if (CurvesInBuffer(c, 3, curveCount))
            positions.Bound(i, CurveVector(curves + c, 0.0f));
        else
            positions.Unbound(i, W);
    }
    auto& rotations = parts.rotations;
    for (uint32_t i = 0; i < rotations.count; ++i)
    {
        const int32_t q = MapEntry(bindings.m_QuaternionIndex, i);
        const int32_t e = MapEntry(bindings.m_EulerIndex, i);
        const int32_t order = MapEntry(bindings.m_EulerOrder, i);
        // Quaternion curves win over Euler curves for the same rotation. Euler curves count just
        // with an order from 0 to 5, since the order indexes the sign table.
        if (CurvesInBuffer(q, 4, curveCount))
            rotations.Bound(i, float4(curves[q], curves[q + 1], curves[q + 2], curves[q + 3]));
        else if (CurvesInBuffer(e, 3, curveCount) && order >= 0 && uint32_t(order) < kEulerOrderCount)
            rotations.Bound(i, EulerToQuaternion(curves + e, uint32_t(order)));
        else
            rotations.Unbound(i, W);
    }
    auto& scales = parts.scales;
    for (uint32_t i = 0; i < scales.count; ++i)
    {
        const int32_t c = MapEntry(bindings.m_ScaleIndex, i);
        // A scale takes 1 as its fourth lane where a position takes 0.
        if (CurvesInBuffer(c, 3, curveCount))
            scales.Bound(i, CurveVector(curves + c, 1.0f));
        else
            scales.Unbound(i, W);
    }
    auto& floats = parts.floats;
    const int16_t* floatMap = bindings.m_FloatIndex;
    for (uint32_t i = 0; i < floats.count; ++i)
    {
        const int32_t c = MapEntry(floatMap, i);
        if (CurvesInBuffer(c, 1, curveCount))
            floats.Bound(i, curves[c]);
        else
            floats.Unbound(i, W);
    }
    // Ints index the clip's int table; a sampled value naming no entry
    // (negative, NaN, past the table) is unanimated.
    const uint8_t* table = reinterpret_cast<const uint8_t*>(bindings.m_IntValueTable);
    // The size of the table in bytes, since the stride used below comes from the evaluation
    // constant and need not equal the size of one entry.
    const uint64_t tableBytes = uint64_t(bindings.m_IntValueCount) * sizeof(*bindings.m_IntValueTable);
    auto& ints = parts.ints;
    for (uint32_t i = 0; i < ints.count; ++i)
    {
        const int32_t c = MapEntry(bindings.m_IntIndex, i);
        bool bound = false;
        if (CurvesInBuffer(c, 1, curveCount) && table != nullptr && intStride > 0)
        {
            const float sampled = curves[c];
            // Written so that NaN fails: both comparisons are false for it. The cast below is
            // therefore reached just with a value in range.
            if (sampled >= 0.0f && sampled < float(bindings.m_IntValueCount))
            {
                // The cast drops the fraction: a sampled 2.9 means entry 2, and with a stride of 8
                // its offset is 16.
                const uint64_t offset = uint64_t(uint32_t(sampled)) * uint64_t(intStride);
                // The four bytes to be read must end inside the table: offset 16 needs at least 20
                // bytes.
                if (offset + sizeof(int32_t) <= tableBytes)
                {
                    int32_t value;
                    // Copied bytewise because a stride may put the int at an address not aligned
                    // for it.
                    std::memcpy(&value, table + offset, sizeof(int32_t));
                    ints.Bound(i, value);
                    bound = true;
                }
            }
        }
        if (!bound)
            ints.Unbound(i, W);
    }
}

// The start, stop and reference values of every bound value the mask holds.
void WriteStartStopReference(const kinovar::ClipMuscleConstant& clip, const kinovar::AnimationSetClip& bindings,
                             const kinovar::ValueArrayMask& mask, kinovar::ValueArray& start, kinovar::ValueArray& stop,
                             kinovar::ValueArray& reference)
{
    const kinovar::BlobArray<kinovar::ValueDelta>& deltas = clip.m_ValueArrayDelta;
    const kinovar::BlobArray<float>& pose = clip.m_ValueArrayReferencePose;
    const bool hasPose = pose.count != 0;
    auto read = [&](int32_t c, uint32_t n, float* s, float* e, float* r) {
        // Nothing is written unless the deltas cover all n curves, so a false result leaves the
        // caller's arrays untouched.
        if (!CurvesInBuffer(c, n, deltas.count))
            return false;
        for (uint32_t k = 0; k < n; ++k)
        {
            s[k] = deltas[uint32_t(c) + k].m_Start;
            e[k] = deltas[uint32_t(c) + k].m_Stop;
            // Curves beyond the reference pose, or a clip without one, use the start value, so an
            // additive clip is then measured against its own beginning.
            r[k] = hasPose && uint64_t(c) + k < pose.count ? pose[uint32_t(c) + k] : s[k];
        }
        return true;
    };
    // One routine for positions and scales: the part is named by a pointer to member, so the same
    // index reaches the start, stop and reference arrays.
    auto vectors = [&](kinovar::BlobArray<float4> kinovar::ValueArray::*part, const kinovar::BlobArray<bool>& flags,
                       const int16_t* map, uint32_t n, float w) {
        const uint32_t count = (start.*part).count;
        for (uint32_t i = 0; i < count && i < flags.count; ++i)
        {
            // With n = 3 the read fills the first three lanes, and the fourth keeps w: 0 for
            // positions, 1 for scales.
            float s[4] = {0, 0, 0, w}, e[4] = {0, 0, 0, w}, r[4] = {0, 0, 0, w};
            if (!flags[i] || !read(MapEntry(map, i), n, s, e, r))
                continue;
            (start.*part)[i] = float4(s[0], s[1], s[2], s[3]);
            (stop.*part)[i] = float4(e[0], e[1], e[2], e[3]);
            (reference.*part)[i] = float4(r[0], r[1], r[2], r[3]);
        }
    };
    vectors(&kinovar::ValueArray::m_PositionValues, mask.m_PositionValues, bindings.m_PositionIndex, 3, 0.0f);
    vectors(&kinovar::ValueArray::m_ScaleValues, mask.m_ScaleValues, bindings.m_ScaleIndex, 3, 1.0f);
    // Rotations from the quaternion curves, or from the Euler ones' four.
    const uint32_t rotations = start.m_QuaternionValues.count;
    for (uint32_t i = 0; i < rotations && i < mask.m_QuaternionValues.count; ++i)
    {
        const int32_t q = MapEntry(bindings.m_QuaternionIndex, i);
        float s[4], e[4], r[4];
        if (!mask.m_QuaternionValues[i] || !read(q >= 0 ? q : MapEntry(bindings.m_EulerIndex, i), 4, s, e, r))
            continue;
        start.m_QuaternionValues[i] = float4(s[0], s[1], s[2], s[3]);
        stop.m_QuaternionValues[i] = float4(e[0], e[1], e[2], e[3]);
        reference.m_QuaternionValues[i] = float4(r[0], r[1], r[2], r[3]);
    }
    for (uint32_t i = 0; i < start.m_FloatValues.count && i < mask.m_FloatValues.count; ++i)
    {
        float s, e, r;
        if (!mask.m_FloatValues[i] || !read(MapEntry(bindings.m_FloatIndex, i), 1, &s, &e, &r))
            continue;
        start.m_FloatValues[i] = s;
        stop.m_FloatValues[i] = e;
        reference.m_FloatValues[i] = r;
    }
}

// A curve buffer of count floats, zeroed: inside the record for the curve
// counts of most clips, else one block of temporary memory.
class ScratchCurves
{
public:
    ScratchCurves(uint32_t count, kinovar::memory::Allocator& allocator) : m_Allocator(allocator)
    {
        // Too many curves leave the buffer invalid: Get gives null, Evaluate then falls back to
        // its path without clip data, and AccumulateWeighted declines.
        if (count > kinovar::kMaxClipCurveCount)
            return;
        // Up to 128 curves, none included, use the array inside the object, so common clips cost
        // no allocation.
        if (count <= kInlineCurves)
            m_Output.m_Values = m_Inline;
        else
            m_Output.m_Values = static_cast<float*>(allocator.Allocate(size_t(count) * sizeof(float), 16));
        // A failed allocation is told apart from an empty buffer here: the first makes Get return
        // null, the second is a valid output of zero curves.
        m_Valid = count == 0 || m_Output.m_Values != nullptr;
        if (m_Output.m_Values != nullptr)
            std::memset(m_Output.m_Values, 0, size_t(count) * sizeof(float));
        m_Output.m_Count = m_Valid ? count : 0;
    }
    ~ScratchCurves()
    {
        // Just storage from the allocator is given back; the inline array is part of the object.
        if (m_Output.m_Values != nullptr && m_Output.m_Values != m_Inline)
            m_Allocator.Deallocate(m_Output.m_Values);
    }
    // Not copyable: the output may point at the object's own inline array, and a copy would go on
    // using the original's, or free the same block twice.
    ScratchCurves(const ScratchCurves&) = delete;
    ScratchCurves& operator=(const ScratchCurves&) = delete;
    kinovar::ClipOutput* Get() { return m_Valid ? &m_Output : nullptr; }

private:
    static constexpr uint32_t kInlineCurves = 128;
    kinovar::memory::Allocator& m_Allocator;
    kinovar::ClipOutput m_Output;
    bool m_Valid = false;
    alignas(16) float m_Inline[kInlineCurves];
};

// The clip time of a playable time over the clip's length, with the
// clip's and the node's settings.
float MappedClipTime(const kinovar::ClipMuscleConstant& clip, float normalizedTime, float cycleOffset, float speed,
                     float& wrapped, float& cycles)
{
    float duration = 0.0f;
    return kinovar::ComputeClipTime(clip.m_LoopTime, wrapped, cycles, normalizedTime < 0.0f, normalizedTime, clip.m_StartTime,
                                    clip.m_StopTime, clip.m_CycleOffset + cycleOffset, speed, duration);
}
}

// The frame data starts in the node itself. The last prepared frame starts at the largest counter
// value, so that the first real update is not mistaken for one already done.
AnimationClipPlayable::AnimationClipPlayable()
    : m_Memory(nullptr),
      m_Frame(&m_OwnFrame),
      m_OwnFrame(),
      m_StateMachineMemory(nullptr),
      m_ClipID(kInstanceIDNone),
      m_Clip(nullptr),
      m_ClipRemovals(GetInstanceIDMapRemovalCount()),
      m_TimeScale(1.0f),
      m_LastPreparedFrame(UINT32_MAX)
{
    MarkClipNode();
}

AnimationClipPlayable::~AnimationClipPlayable()
{
    FreeMemory();
}

// May be called at any point, since it leaves m_Memory null and returns early on a second call.
// The ready flag is not changed here; that is up to the caller.
void AnimationClipPlayable::FreeMemory()
{
    if (m_Memory == nullptr)
        return;
    // The clip memory is reached through m_Memory, so it goes first. The explicit destructor call
    // comes before the bytes are handed back to the allocator.
    kinovar::DestroyClipMemory(m_Memory->m_ClipMemory, GetAllocator());
    m_Memory->~Memory();
    GetAllocator().Deallocate(m_Memory);
    m_Memory = nullptr;
}

// Switches the node between its own frame data and storage supplied by the caller; null selects
// its own. The current time and settings are copied across so that playback goes on unchanged.
// That copy reads the old storage, so the old frame must still exist when the node is bound
// elsewhere.
void AnimationClipPlayable::BindFrame(Frame* frame)
{
    Frame* target = frame != nullptr ? frame : &m_OwnFrame;
    if (target == m_Frame)
        return;
    *target = *m_Frame;
    m_Frame = target;
}

void AnimationClipPlayable::SetClip(AnimationClip* clip)
{
    m_ClipRemovals.store(GetInstanceIDMapRemovalCount(), std::memory_order_relaxed);
    // The instance ID is kept beside the pointer because it can be looked up again once objects
    // have been removed, whereas the pointer alone could not be checked. A null clip gets the ID
    // that ResolveClip does not look up.
    m_ClipID = clip != nullptr ? clip->GetInstanceID() : kInstanceIDNone;
    m_Clip.store(clip, std::memory_order_seq_cst);
}

AnimationClip* AnimationClipPlayable::ResolveClip() const
{
    // The count is read before the look-up: a removal during it makes the
    // next call look again.
    const uint64_t removals = GetInstanceIDMapRemovalCount();
    // Null when no clip is set, when the object is gone, or when the ID now belongs to an object
    // that is not an AnimationClip.
    AnimationClip* clip = m_ClipID != kInstanceIDNone ? dynamic_object_cast<AnimationClip>(FindLiveObject(m_ClipID)) : nullptr;
    // The evaluation memory points into the clip it was made for.
    if (clip != m_Clip.load(std::memory_order_seq_cst))
        const_cast<AnimationClipPlayable*>(this)->SetMemoryReady(false);
    m_Clip.store(clip, std::memory_order_seq_cst);
    // Stores the count read before the look-up, not a new one; a fresh reading here would hide a
    // removal that happened in between.
    m_ClipRemovals.store(removals, std::memory_order_relaxed);
    return clip;
}

void AnimationClipPlayable::PrepareFrame(const PlayerFrameInfo& info)
{
    const uint32_t counter = uint32_t(info.updateCounter);
    // A node reached more than once in one update advances once, because the counter has not
    // changed. While paused, neither the times nor the counter move.
    if (GetPlayState() == kPlayablePaused || counter == m_LastPreparedFrame)
        return;
    // Saved before the step so that the two times enclose exactly this update, which root motion
    // and event collection both rely on.
    m_Frame->previousTime = m_Frame->time;
    // The difference is taken in double before narrowing, which keeps small steps exact at large
    // times. From 10.0 to 10.2 at a time scale of 0.5 the clip advances by 0.1.
    m_Frame->time += float(double(m_TimeScale) * (info.time - info.previousTime));
    m_LastPreparedFrame = counter;
}

void AnimationClipPlayable::SetTime(double time)
{
    // The old time becomes the previous one, so evaluation and events see a jump as the span from
    // the old time to the new.
    m_Frame->previousTime = m_Frame->time;
    m_Frame->time = float(time);
}

// DestroyPlayables calls this just before deleting the node; the destructor's own FreeMemory then
// finds nothing left to free.
void AnimationClipPlayable::ReleaseScriptingHandle()
{
    if (IsMemoryReady())
        FreeMemory();
    AnimationPlayable::ReleaseScriptingHandle();
}

// The next AllocateMemory builds the memory anew; until then Evaluate takes its path without clip
// data.
void AnimationClipPlayable::InvalidateMemory()
{
    if (!IsMemoryReady())
        return;
    FreeMemory();
    SetMemoryReady(false);
}

void AnimationClipPlayable::AllocateMemory(const AnimationPlayableEvaluationConstant& constant)
{
    if (IsMemoryReady())
        return;
    // ResolveClip clears the ready flag without freeing, so an older block may still be here and
    // would be lost.
    FreeMemory();
    m_Memory = Create<Memory>(GetAllocator());
    AnimationClip* clip = GetClip();
    // Looks for the entry of this node's clip and takes the first one that has clip data. Entries
    // of other clips in the same constant are passed over.
    for (uint32_t i = 0; m_Memory != nullptr && clip != nullptr && i < constant.m_ClipCount; ++i)
    {
        const kinovar::AnimationSetClip& entry = constant.m_Clips[i];
        if (entry.m_Clip != clip)
            continue;
        const kinovar::ClipMuscleConstant* muscle = clip->GetClipMuscleConstant();
        const kinovar::Clip* data = muscle != nullptr ? muscle->m_Clip.Get() : nullptr;
        if (data == nullptr)
            continue;
        // The curve count sets the size of both the clip memory and the scratch buffer, so the
        // same number is stored in m_CurveCount for later evaluations.
        const uint32_t count = constant.m_UseStoredCurveCount ? entry.m_CurveCount : kinovar::GetClipCurveCount(*data);
        m_Memory->m_ClipMemory = kinovar::CreateClipMemory(*data, count, GetAllocator());
        // The clip data pointer is still null at this point, so a failure here makes Evaluate
        // behave as for a node without a clip.
        if (m_Memory->m_ClipMemory == nullptr)
            break;
        m_Memory->m_ClipData = muscle;
        // A pointer into the constant, not a copy: the constant has to outlive this memory, or
        // InvalidateMemory has to be called first.
        m_Memory->m_Bindings = &entry;
        m_Memory->m_CurveCount = count;
        break;
    }
    // Ready even if no entry matched, so the search is not repeated at each call; the null clip
    // data tells Evaluate what to do.
    SetMemoryReady(m_Memory != nullptr);
}

// Samples the clip and fills the output in a fixed order: curves to values, then root motion and
// pose, then the additive and loop corrections. The corrections come last because they change the
// values in place, and they read start, stop and reference arrays that the root-motion step may
// itself have adjusted.
void AnimationClipPlayable::Evaluate(const AnimationPlayableEvaluationConstant& constant,
                                     const AnimationPlayableEvaluationInput& input, kinovar::AnimationPlayableOutput& output)
{
    kinovar::ValueArray& values = *output.m_Values;
    kinovar::ValueArrayMask& mask = *output.m_ValueMask;
    const kinovar::ValueArray& defaults =
        input.m_ReferenceValues != nullptr ? *input.m_ReferenceValues : *constant.m_DefaultValues;
    // Asking for the clip first: one gone since the memory was made leaves
    // the memory unready, its muscle constant freed with it.
    const Memory* memory = GetClip() != nullptr && IsMemoryReady() ? m_Memory : nullptr;
    const kinovar::ClipMuscleConstant* clip = memory != nullptr ? memory->m_ClipData : nullptr;
    kinovar::memory::Allocator& scratch = GetAnimationEvaluationTempAllocator();
    ScratchCurves curveBuffer(clip != nullptr ? memory->m_CurveCount : 0, scratch);
    kinovar::ClipOutput* curves = clip != nullptr ? curveBuffer.Get() : nullptr;

    const Frame& frame = *m_Frame;
    // No clip data: defaults, or the reference values marked.
    if (curves == nullptr)
    {
        // With default writing on, an empty mask reports that this node animates nothing. With it
        // off, the fallback values are copied and marked, so the node contributes them like
        // animated ones.
        if (frame.writeDefaultValues)
            kinovar::ClearValueArrayMask(mask);
        else
        {
            kinovar::FillValueArrayMask(mask, true);
            kinovar::CopyValueArray(defaults, values);
        }
        ResetAnimationOutputMotionAndPoses(constant, output);
        return;
    }
    const HumanoidEvaluationFunctions& human = Seam<HumanoidEvaluationFunctions>();
    kinovar::MotionOutput* motion = output.m_MotionOutput;

    const float length = clip->m_StopTime - clip->m_StartTime;
    kinovar::ClipMotionInput motionInput;
    // A clip from 1 to 3 has length 2, so a time of 1.5 becomes 0.75. A clip of zero length stays
    // at 0 instead of dividing by it.
    motionInput.normalizedTime = length != 0.0f ? frame.time / length : 0.0f;
    motionInput.prevNormalizedTime = length != 0.0f ? frame.previousTime / length : 0.0f;
    const int32_t target = input.m_Input != nullptr ? input.m_Input->m_SamplingIntParameter : 0;
    // Kept within 0 to 5 whatever parameter comes in: -3 becomes 0 and 9 becomes 5. Without an
    // input, target 0 and time 1 are used.
    motionInput.targetIndex = target < 0 ? 0 : (target > 5 ? 5 : target);
    motionInput.targetNormalizedTime = input.m_Input != nullptr ? input.m_Input->m_SamplingFloatParameter : 1.0f;
    motionInput.speed = frame.speed;
    motionInput.mirror = frame.mirror;
    motionInput.cycleOffset = frame.cycleOffset;
    float wrapped = 0.0f, cycles = 0.0f;
    const float clipTime = MappedClipTime(*clip, motionInput.normalizedTime, frame.cycleOffset, frame.speed, wrapped, cycles);

    if (motion != nullptr)
    {
        // A humanoid clip's root motion needs its pose: it runs once the
        // pose is built from the sampled curves, below.
        if (!constant.m_Humanoid && constant.m_RootMotion)
            kinovar::EvaluateGenericRootMotion(*clip, motionInput, *motion, *memory->m_ClipMemory);
    }

    kinovar::EvaluateClip(*clip->m_Clip, clipTime, *memory->m_ClipMemory, *curves);
    // Reference values replace the defaults just when they are given and the node does not write
    // defaults.
    const bool useDefaults = frame.writeDefaultValues || input.m_ReferenceValues == nullptr;
    WrittenParts parts(useDefaults ? *constant.m_DefaultValues : *input.m_ReferenceValues, values, mask);
    WriteSampledCurves(*memory->m_Bindings, curves->m_Values, curves->m_Count, parts, !frame.writeDefaultValues,
                       constant.m_IntegerRemapStride);

    const bool loopBlend = clip->m_LoopTime && clip->m_LoopBlend;
    kinovar::ValueArray* start = nullptr;
    kinovar::ValueArray* stop = nullptr;
    kinovar::ValueArray* reference = nullptr;
    // The three extra arrays are needed for these two corrections alone, so a plain clip does not
    // pay for them.
    if (input.m_Additive || loopBlend)
    {
        start = kinovar::CreateValueArray(*constant.m_ValueArrayConstant, scratch);
        stop = kinovar::CreateValueArray(*constant.m_ValueArrayConstant, scratch);
        reference = kinovar::CreateValueArray(*constant.m_ValueArrayConstant, scratch);
        // Must follow WriteSampledCurves, because it reads the mask set there. If one of the
        // arrays could not be made, the corrections further down are skipped as a whole.
        if (start != nullptr && stop != nullptr && reference != nullptr)
            WriteStartStopReference(*clip, *memory->m_Bindings, mask, *start, *stop, *reference);
    }

    if (motion != nullptr)
    {
        const kinovar::AvatarConstant* avatar = constant.m_Avatar;
        const bool rootMotionBone = avatar != nullptr && avatar->m_RootMotionBoneIndex != -1;
        if (constant.m_Humanoid)
        {
            if (human.humanPoseFromCurveValues != nullptr && output.m_HumanPose != nullptr)
            {
                kinovar::HumanPose& pose = *output.m_HumanPose;
                human.humanPoseFromCurveValues(*clip, curves->m_Values, curves->m_Count, pose);
                if (human.evaluateHumanoidRootMotion != nullptr)
                {
                    // Runs before the root motion is evaluated, on the same motion output and clip
                    // memory that the next call goes on to use.
                    kinovar::SamplePreviousHumanoidX(*clip, motionInput, *motion, *memory->m_ClipMemory);
                    human.evaluateHumanoidRootMotion(*clip, motionInput, *motion, pose, *memory->m_ClipMemory);
                }
                if (input.m_Additive && human.humanPoseFromReference != nullptr && human.subtractHumanPose != nullptr)
                {
                    kinovar::HumanPose* referencePose = kinovar::CreateBlobRecord<kinovar::HumanPose>(&scratch, 16);
                    if (referencePose != nullptr)
                    {
                        human.humanPoseFromReference(*clip, *referencePose);
                        // A mirrored clip needs its reference mirrored as well, so that the
                        // subtraction compares the same sides of the body.
                        if (clip->m_Mirror && human.mirrorHumanPose != nullptr)
                            human.mirrorHumanPose(*referencePose);
                        // The root is moved by the root motion before the subtraction: scaled,
                        // rotated, then shifted. With m.t = (1, 0, 0), no rotation and scale 1, a
                        // root at (0, 1, 0) lands at (1, 1, 0).
                        const kinovar::xform& m = motion->motionX;
                        kinovar::xform& root = pose.m_RootX;
                        root.t = m.t + kinovar::math::quatRotate(m.q, root.t * m.s);
                        // Normalized again because the product of two rotations drifts from unit
                        // length in float arithmetic.
                        root.q = kinovar::math::normalize4(kinovar::math::quatMul(m.q, root.q));
                        root.s = m.s * root.s;
                        human.subtractHumanPose(*referencePose, pose);
                        for (kinovar::HumanGoal& goal : pose.m_GoalArray)
                            goal.m_X = kinovar::xform();
                        // The motion has been folded into the root above, so it is reset here and
                        // does not count a second time.
                        kinovar::MotionOutputReset(*motion);
                        scratch.Deallocate(referencePose);
                    }
                }
                if (output.m_SecondHumanPose != nullptr)
                    *output.m_SecondHumanPose = pose;
            }
        }
        else if (rootMotionBone)
        {
            // An additive clip without a humanoid delivers no root motion, so its values keep the
            // bone's movement and the motion output is reset.
            if (input.m_Additive)
                kinovar::MotionOutputReset(*motion);
            else if (human.removeRootMotionBoneMotion != nullptr)
            {
                // What the root motion already carries is taken out of the bone's values;
                // otherwise the same movement would appear in both.
                human.removeRootMotionBoneMotion(*avatar, constant.m_SkeletonIndices, constant.m_SkeletonNodeCount,
                                                 motion->motionX, values, scratch);
                if (loopBlend && start != nullptr && stop != nullptr && reference != nullptr)
                {
                    // The start and stop values get the same treatment with their own motion, so
                    // the loop correction compares values with the root motion removed on both
                    // sides.
                    human.removeRootMotionBoneMotion(*avatar, constant.m_SkeletonIndices, constant.m_SkeletonNodeCount,
                                                     motion->motionStartX, *start, scratch);
                    human.removeRootMotionBoneMotion(*avatar, constant.m_SkeletonIndices, constant.m_SkeletonNodeCount,
                                                     motion->motionStopX, *stop, scratch);
                }
            }
        }
        // An animated gravity curve decides when the index is valid and the value is marked.
        // Otherwise a humanoid, or an avatar with a root motion bone, gets 1 or 0 by the clip's
        // vertical loop setting, and the rest get 1.
        const int32_t gravity = constant.m_GravityWeightIndex;
        if (gravity >= 0 && uint32_t(gravity) < values.m_FloatValues.count && uint32_t(gravity) < mask.m_FloatValues.count &&
            mask.m_FloatValues[uint32_t(gravity)])
            motion->gravityWeight = values.m_FloatValues[uint32_t(gravity)];
        else if (constant.m_Humanoid || rootMotionBone)
            motion->gravityWeight = clip->m_LoopBlendPositionY ? 1.0f : 0.0f;
        else
            motion->gravityWeight = 1.0f;
        // Blended as displacements unless the Animator blends velocities.
        if (input.m_Input == nullptr || !input.m_Input->m_LinearVelocityBlending)
        {
            // Turned from a speed into the distance of this step: 2 units per second over 0.02
            // seconds become 0.04.
            motion->velocity = motion->velocity * motion->deltaTime;
            motion->angularVelocity = motion->angularVelocity * motion->deltaTime;
        }
    }

    if (start != nullptr && stop != nullptr && reference != nullptr)
    {
        // The reference is subtracted before the loop correction is applied; wrapped, from the
        // clip time mapping above, tells the latter how far through the loop the sample lies.
        if (input.m_Additive)
            kinovar::SubtractValueArrayReference(*reference, values, mask);
        if (loopBlend)
            kinovar::ApplyValueArrayLoopBlend(*start, *stop, values, mask, wrapped);
    }
    kinovar::DestroyValueArray(reference, scratch);
    kinovar::DestroyValueArray(stop, scratch);
    kinovar::DestroyValueArray(start, scratch);
}

// A shortcut for mixers: the sampled values go into the sum without an output of this node's own.
// False means that the sum, weights and written flags are untouched, so the caller can turn to
// Evaluate. The refusals therefore all stand before the first write.
bool AnimationClipPlayable::AccumulateWeighted(const AnimationPlayableEvaluationConstant& constant,
                                               const AnimationPlayableEvaluationInput& input, kinovar::ValueArray& sum,
                                               kinovar::ValueArrayWeight& weights, kinovar::ValueArrayMask& written,
                                               float weight)
{
    // Motion outputs, human poses, additive references and loop-pose
    // corrections need the node's whole output: Evaluate's road.
    if (constant.m_RootMotion || constant.m_Humanoid || input.m_Additive)
        return false;
    // GetClip comes first here too, since it may clear the ready flag that the second test reads.
    const Memory* memory = GetClip() != nullptr && IsMemoryReady() ? m_Memory : nullptr;
    const kinovar::ClipMuscleConstant* clip = memory != nullptr ? memory->m_ClipData : nullptr;
    if (clip == nullptr || (clip->m_LoopTime && clip->m_LoopBlend))
        return false;
    ScratchCurves curveBuffer(memory->m_CurveCount, GetAnimationEvaluationTempAllocator());
    kinovar::ClipOutput* curves = curveBuffer.Get();
    if (curves == nullptr)
        return false;
    // The clip time as Evaluate maps it.
    const Frame& frame = *m_Frame;
    const float length = clip->m_StopTime - clip->m_StartTime;
    const float normalizedTime = length != 0.0f ? frame.time / length : 0.0f;
    float wrapped = 0.0f, cycles = 0.0f;
    const float clipTime = MappedClipTime(*clip, normalizedTime, frame.cycleOffset, frame.speed, wrapped, cycles);
    kinovar::EvaluateClip(*clip->m_Clip, clipTime, *memory->m_ClipMemory, *curves);
    // The same choice of fallback as in Evaluate, so both ways give a mixer equal values.
    const bool useDefaults = frame.writeDefaultValues || input.m_ReferenceValues == nullptr;
    SummedParts parts(useDefaults ? *constant.m_DefaultValues : *input.m_ReferenceValues, sum, weights, written, weight);
    WriteSampledCurves(*memory->m_Bindings, curves->m_Values, curves->m_Count, parts, !frame.writeDefaultValues,
                       constant.m_IntegerRemapStride);
    return true;
}

void AnimationClipPlayable::CollectClips(AnimationClipVector& clips)
{
    if (AnimationClip* clip = GetClip())
        clips.push_back(PPtr<AnimationClip>(clip));
    AnimationPlayable::CollectClips(clips);
}

Object* AnimationClipPlayable::GetAsset() const
{
    return GetClip();
}

void AnimationClipPlayable::CollectClipEvents(ClipEventRanges& ranges, float weight)
{
    AnimationClip* clip = GetClip();
    const kinovar::ClipMuscleConstant* data = clip != nullptr ? clip->GetClipMuscleConstant() : nullptr;
    const Frame& frame = *m_Frame;
    const bool entering = (frame.stateMessages & kStateEnter) != 0, exiting = (frame.stateMessages & kStateExit) != 0;
    // A weight of 0 still yields a range on the update that enters or leaves a state, so events at
    // those moments are not lost to a blend that has just begun or ended.
    if (clip != nullptr && data != nullptr && !clip->GetEvents().empty() && (weight > 0.0f || entering || exiting))
    {
        ClipEventRange range;
        range.m_Clip = clip;
        range.m_StateInfo = frame.stateInfo;
        range.m_ClipInstanceID = clip->GetInstanceID();
        range.m_Weight = weight;
        range.m_Speed = frame.speed * frame.stateInfo.speedMultiplier;
        // A length of 0 is replaced by 1, so the divisions below stay finite.
        const float length = clip->GetLength() != 0.0f ? clip->GetLength() : 1.0f;
        float wrapped = 0.0f, cycles = 0.0f;
        // Both ends go through the same mapping as the pose, so the events found match the part of
        // the clip that was played.
        range.m_PreviousTime = MappedClipTime(*data, frame.previousTime / length, frame.cycleOffset, frame.speed, wrapped, cycles);
        range.m_Time = MappedClipTime(*data, frame.time / length, frame.cycleOffset, frame.speed, wrapped, cycles);
        if (entering)
        {
            // On entering, the span is opened slightly so that an event exactly at 0 lies inside
            // it: from 0 to 0.02 becomes -0.000001 to 0.02. The branch after it does the same at
            // 1.
            if (range.m_Time == 0.0f || range.m_PreviousTime == 0.0f)
                range.m_PreviousTime = kBeforeStart;
            else if (range.m_PreviousTime == 1.0f || range.m_Time == 1.0f)
                range.m_PreviousTime = kPastEnd;
        }
        else if (exiting && data->m_LoopTime && m_StateMachineMemory != nullptr)
        {
            // The span ends where the state's transition ends.
            const kinovar::StateMachineMemory& machine = *m_StateMachineMemory;
            float transitionWrapped = 0.0f, transitionCycles = 0.0f;
            const float transitionStart = MappedClipTime(*data, machine.m_TransitionStartTime, frame.cycleOffset, frame.speed,
                                                         transitionWrapped, transitionCycles);
            // Whole cycles are carried over just when the transition starts exactly on a cycle
            // boundary, where the wrapped time is 0.
            const float carried = transitionWrapped == 0.0f ? transitionCycles : 0.0f;
            // A fixed transition gives its duration as it is; otherwise it is a fraction of the
            // clip, so 0.25 of a length of 2 is 0.5.
            const float duration = machine.m_FixedTransition ? machine.m_TransitionDuration : machine.m_TransitionDuration * length;
            const float end = duration + transitionStart + length * carried;
            // The span is cut just when the transition ends within the clip. With a start at 1.0
            // and a duration of 0.5 the end is 1.5, and a clip that stops at 2 has its range end
            // there.
            if (data->m_StopTime >= end)
            {
                range.m_Time = end;
                // Keeps the previous time from lying past the new end: 1.6 is pulled back to 1.5,
                // which leaves an empty span.
                if (range.m_PreviousTime > end)
                    range.m_PreviousTime = end;
            }
        }
        ranges.push_back(range);
    }
    AnimationPlayable::CollectClipEvents(ranges, weight);
}
