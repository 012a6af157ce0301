/*
 * Sums weighted value arrays, lays layers over one another, subtracts references and corrects
 * loops, one typed part at a time and just where a mask is set. A sum takes two stages over the
 * same records: AccumulateValueArray runs once per input, with the written flags cleared
 * beforehand, then FinishValueArrayAccumulation fills up missing weight and normalizes the
 * quaternions. BlendValueArrayLayer keeps its state in the opposite flag, notWritten, which is
 * cleared as layers arrive from the bottom up. Floats use SSE2 lanes where compiled in, with
 * scalar loops for the tail.
 */
#include "Runtime/Director/Memory/ValueArrayBlend.h"

#include <cstring>

#include "Runtime/Animation/AnimationMath.h"

namespace kinovar
{
using namespace math;

namespace
{
// The element count every record of one constant shares for a part.
template<class A, class B>
uint32_t SharedCount(const BlobArray<A>& a, const BlobArray<B>& b)
{
    // The smaller count bounds the loops. Callers compare the values with the mask; weights,
    // inputs and defaults are taken to be at least as long.
    return a.count < b.count ? a.count : b.count;
}

// Whether every flag of a part has the value (mixers' inputs usually write
// every value: their sums then run without a test per element).
bool AllFlagsAre(const bool* flags, uint32_t count, bool value)
{
    const uint8_t expected = value ? 1 : 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(flags);
    uint32_t i = 0;
    // Multiplying by the repeated 01 pattern puts the expected byte in each place of the word.
    // With 19 flags, two words cover 16 and the loop below takes the last 3. An empty part passes
    // for either value.
    for (; i + 8 <= count; i += 8)
    {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (word != expected * 0x0101010101010101ull)
            return false;
    }
    for (; i < count; ++i)
    {
        if (bytes[i] != expected)
            return false;
    }
    return true;
}

// The sum of an input writing every value, with its first write or after.
template<class T>
bool AccumulateWhole(T* v, float* a, bool* m, const T* in, const bool* n, uint32_t count, float w)
{
    // Both refusals in this function come before anything is stored, so on false the caller can
    // run the general form over untouched data.
    if (!AllFlagsAre(n, count, true))
        return false;
    if (AllFlagsAre(m, count, false))
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            // Starting from T() matches the general form, which zeroes the value and then adds:
            // for a float, a product of -0 becomes +0 in both.
            v[i] = T() + w * in[i];
            a[i] = w;
        }
        for (uint32_t i = 0; i < count; ++i)
            m[i] = true;
        return true;
    }
    if (!AllFlagsAre(m, count, true))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        v[i] = v[i] + w * in[i];
        a[i] += w;
    }
    return true;
}

// Elements [from, count) one at a time: the whole of the general form and
// the tail of the float lanes below.
template<class T>
void AccumulateLinearFrom(T* v, float* a, bool* m, const T* in, const bool* n, uint32_t from, uint32_t count, float w)
{
    for (uint32_t i = from; i < count; ++i)
    {
        if (!n[i])
            continue;
        // The first write discards the old value and weight, so only the written flags need
        // clearing beforehand. Over a stale 7, an input 4 at weight 0.5 gives 2; a second input 8
        // at 0.25 then gives 4, with weight 0.75.
        if (!m[i])
        {
            v[i] = T();
            a[i] = 0.0f;
            m[i] = true;
        }
        v[i] = v[i] + w * in[i];
        a[i] += w;
    }
}

template<class T>
void AccumulateLinear(BlobArray<T>& values, BlobArray<float>& weights, BlobArray<bool>& written, const BlobArray<T>& input,
                      const BlobArray<bool>& inputMask, float w)
{
    const uint32_t count = SharedCount(values, inputMask);
    T* v = values.begin();
    float* a = weights.begin();
    bool* m = written.begin();
    const T* in = input.begin();
    const bool* n = inputMask.begin();
    if (AccumulateWhole(v, a, m, in, n, count, w))
        return;
    AccumulateLinearFrom(v, a, m, in, n, 0, count, w);
}

#if defined(__SSE2__)
// Four flags (bytes 0 or 1) as lane masks.
inline __m128 FlagLanes(const bool* flags)
{
    int32_t word;
    std::memcpy(&word, flags, 4);
    const __m128i zero = _mm_setzero_si128();
    // Widening with zeros makes each byte a 32-bit lane of 0 or 1, and the compare turns 1 into
    // all bits set: flags 1, 0, 1, 1 give ones, zeros, ones, ones.
    const __m128i lanes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
    return _mm_castsi128_ps(_mm_cmpgt_epi32(lanes, zero));
}
// Picks bit by bit, so each mask lane must be all ones or all zeros; a lane holding a plain 1
// would mix both operands.
inline __m128 SelectLanes(__m128 mask, __m128 whenSet, __m128 otherwise)
{
    return _mm_or_ps(_mm_and_ps(mask, whenSet), _mm_andnot_ps(mask, otherwise));
}
#endif

// Floats four at a time: the most numerous values of most sets.
template<>
void AccumulateLinear<float>(BlobArray<float>& values, BlobArray<float>& weights, BlobArray<bool>& written,
                             const BlobArray<float>& input, const BlobArray<bool>& inputMask, float w)
{
    const uint32_t count = SharedCount(values, inputMask);
    float* v = values.begin();
    float* a = weights.begin();
    bool* m = written.begin();
    const float* in = input.begin();
    const bool* n = inputMask.begin();
    if (AccumulateWhole(v, a, m, in, n, count, w))
        return;
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128 weight = _mm_set1_ps(w);
    for (; i + 4 <= count; i += 4)
    {
        const __m128 set = FlagLanes(n + i);
        // Lanes of a first write: set in the input and not yet written. Clearing them from the
        // loaded value and weight stands for the zeroing in the scalar form.
        const __m128 first = _mm_andnot_ps(FlagLanes(m + i), set);
        const __m128 value = _mm_andnot_ps(first, _mm_loadu_ps(v + i));
        const __m128 sum = _mm_andnot_ps(first, _mm_loadu_ps(a + i));
        _mm_storeu_ps(v + i, SelectLanes(set, _mm_add_ps(value, _mm_mul_ps(weight, _mm_loadu_ps(in + i))), value));
        _mm_storeu_ps(a + i, SelectLanes(set, _mm_add_ps(sum, weight), sum));
        // The flags change after the lanes have read them; updated earlier, a first write would
        // look like a later one and add to stale data.
        for (uint32_t k = i; k < i + 4; ++k)
            m[k] = m[k] || n[k];
    }
#endif
    AccumulateLinearFrom(v, a, m, in, n, i, count, w);
}

// Sums the four components and leaves the result unnormalized, so it is not a usable rotation
// until FinishValueArrayAccumulation has run.
void AccumulateQuaternions(BlobArray<float4>& values, BlobArray<float>& weights, BlobArray<bool>& written,
                           const BlobArray<float4>& input, const BlobArray<bool>& inputMask, float w)
{
    const uint32_t count = SharedCount(values, inputMask);
    float4* v = values.begin();
    float* a = weights.begin();
    bool* m = written.begin();
    const float4* in = input.begin();
    const bool* n = inputMask.begin();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!n[i])
            continue;
        if (!m[i])
        {
            v[i] = float4(0, 0, 0, 0);
            a[i] = 0.0f;
            m[i] = true;
        }
        // A quaternion and its negative are the same rotation but cancel in a plain sum: (0, 0, 0,
        // 1) and (0, 0, 0, -1) at weight 0.5 each add up to zero. Aligning each input to the sum
        // so far prevents that.
        v[i] += w * alignSign(v[i], in[i]);
        a[i] += w;
    }
}

void AccumulateInts(BlobArray<int32_t>& values, BlobArray<float>& weights, BlobArray<bool>& written,
                    const BlobArray<int32_t>& input, const BlobArray<bool>& inputMask, float w)
{
    const uint32_t count = SharedCount(values, inputMask);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!inputMask[i])
            continue;
        if (!written[i])
        {
            values[i] = 0;
            // Below zero, so that even a first input of weight 0 passes the test below and
            // supplies its value.
            weights[i] = -1.0f;
            written[i] = true;
        }
        if (w > weights[i])
        {
            weights[i] = w;
            values[i] = input[i];
        }
    }
}

// Adds the default for the share of weight the inputs left open: a sum of 3 at weight 0.75 with
// default 8 becomes 3 + 0.25 x 8 = 5. Unwritten values stay as they are, and a weight of 1 or more
// adds nothing.
template<class T>
void CompleteLinearFrom(T* v, const bool* m, const float* a, const T* d, uint32_t from, uint32_t count)
{
    for (uint32_t i = from; i < count; ++i)
    {
        if (m[i] && a[i] < 1.0f)
            v[i] = v[i] + (1.0f - a[i]) * d[i];
    }
}

template<class T>
void CompleteLinear(BlobArray<T>& values, const BlobArray<bool>& written, const BlobArray<float>& weights,
                    const BlobArray<T>& defaults)
{
    const uint32_t count = SharedCount(values, written);
    CompleteLinearFrom(values.begin(), written.begin(), weights.begin(), defaults.begin(), 0, count);
}

// Floats four at a time, with the same arithmetic.
template<>
void CompleteLinear<float>(BlobArray<float>& values, const BlobArray<bool>& written, const BlobArray<float>& weights,
                           const BlobArray<float>& defaults)
{
    const uint32_t count = SharedCount(values, written);
    float* v = values.begin();
    const bool* m = written.begin();
    const float* a = weights.begin();
    const float* d = defaults.begin();
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128 one = _mm_set1_ps(1.0f);
    for (; i + 4 <= count; i += 4)
    {
        const __m128 weight = _mm_loadu_ps(a + i);
        // Written lanes of weight below 1. A NaN weight compares false and leaves the value alone,
        // as in the scalar test.
        const __m128 due = _mm_and_ps(FlagLanes(m + i), _mm_cmplt_ps(weight, one));
        const __m128 value = _mm_loadu_ps(v + i);
        const __m128 completed = _mm_add_ps(value, _mm_mul_ps(_mm_sub_ps(one, weight), _mm_loadu_ps(d + i)));
        _mm_storeu_ps(v + i, SelectLanes(due, completed, value));
    }
#endif
    CompleteLinearFrom(v, m, a, d, i, count);
}

// a + w (b - a) for floats and float4s alike.
inline float Interpolate(float a, float b, float w)
{
    return a + w * (b - a);
}
inline float4 Interpolate(const float4& a, const float4& b, float w)
{
    return lerp(a, b, w);
}

// The layer blends read every part through plain pointers: the stores
// would otherwise make each element reload the parts' offsets.
template<class T>
void BlendLinearLayerFrom(const T* d, const T* l, const bool* n, bool additive, T* v, bool* u, float w, uint32_t from,
                          uint32_t count)
{
    for (uint32_t i = from; i < count; ++i)
    {
        if (!n[i])
            continue;
        const T base = u[i] ? d[i] : v[i];
        // With base 2 and layer 6 at weight 0.25, additive gives 2 + 1.5 = 3.5 and override 2 +
        // 0.25 x 4 = 3. From weight 1 on, override copies the layer instead of extrapolating past
        // it, while additive keeps scaling.
        if (additive)
            v[i] = base + w * l[i];
        else if (w < 1.0f)
            v[i] = Interpolate(base, l[i], w);
        else
            v[i] = l[i];
        // Cleared even at weight 0: the value then holds its default, and the next layer builds on
        // that.
        u[i] = false;
    }
}

template<class T>
void BlendLinearLayer(const BlobArray<T>& defaults, const BlobArray<T>& layer, const BlobArray<bool>& layerMask,
                      bool additive, BlobArray<T>& values, BlobArray<bool>& notWritten, float w)
{
    const uint32_t count = SharedCount(values, layerMask);
    BlendLinearLayerFrom(defaults.begin(), layer.begin(), layerMask.begin(), additive, values.begin(),
                         notWritten.begin(), w, 0, count);
}

// Floats four at a time, with the same arithmetic (the lanes the layer does
// not write keep their bits).
template<>
void BlendLinearLayer<float>(const BlobArray<float>& defaults, const BlobArray<float>& layer,
                             const BlobArray<bool>& layerMask, bool additive, BlobArray<float>& values,
                             BlobArray<bool>& notWritten, float w)
{
    const uint32_t count = SharedCount(values, layerMask);
    const float* d = defaults.begin();
    const float* l = layer.begin();
    const bool* n = layerMask.begin();
    float* v = values.begin();
    bool* u = notWritten.begin();
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128 weight = _mm_set1_ps(w);
    for (; i + 4 <= count; i += 4)
    {
        const __m128 set = FlagLanes(n + i);
        const __m128 value = _mm_loadu_ps(v + i);
        const __m128 base = SelectLanes(FlagLanes(u + i), _mm_loadu_ps(d + i), value);
        const __m128 top = _mm_loadu_ps(l + i);
        __m128 blended;
        if (additive)
            blended = _mm_add_ps(base, _mm_mul_ps(weight, top));
        else if (w < 1.0f)
            blended = _mm_add_ps(base, _mm_mul_ps(weight, _mm_sub_ps(top, base)));
        else
            blended = top;
        _mm_storeu_ps(v + i, SelectLanes(set, blended, value));
        // Runs after the lanes above chose their base from these flags; cleared sooner, they would
        // take the old value instead of the default.
        for (uint32_t k = i; k < i + 4; ++k)
            u[k] = u[k] && !n[k];
    }
#endif
    BlendLinearLayerFrom(d, l, n, additive, v, u, w, i, count);
}

// Override interpolates componentwise and then normalizes, since the straight line between two
// unit quaternions passes inside the unit sphere. Aligning the layer's sign to the base first
// keeps the blend on the shorter way round.
void BlendQuaternionLayer(const BlobArray<float4>& defaults, const BlobArray<float4>& layer,
                          const BlobArray<bool>& layerMask, bool additive, BlobArray<float4>& values,
                          BlobArray<bool>& notWritten, float w)
{
    const uint32_t count = SharedCount(values, layerMask);
    const float4* d = defaults.begin();
    const float4* l = layer.begin();
    const bool* n = layerMask.begin();
    float4* v = values.begin();
    bool* u = notWritten.begin();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!n[i])
            continue;
        const float4 base = u[i] ? d[i] : v[i];
        // The layer's rotation goes on the right of the base, the same side on which
        // SubtractValueArrayReference forms its difference.
        if (additive)
            v[i] = quatMul(base, quatWeight(l[i], w));
        else if (w < 1.0f)
            v[i] = normalize4(lerp(base, alignSign(base, l[i]), w));
        else
            v[i] = l[i];
        u[i] = false;
    }
}

// Takes no additive flag: an additive layer replaces or leaves an int just as an override does.
void BlendIntLayer(const BlobArray<int32_t>& defaults, const BlobArray<int32_t>& layer, const BlobArray<bool>& layerMask,
                   BlobArray<int32_t>& values, BlobArray<bool>& notWritten, float w)
{
    const uint32_t count = SharedCount(values, layerMask);
    const int32_t* d = defaults.begin();
    const int32_t* l = layer.begin();
    const bool* n = layerMask.begin();
    int32_t* v = values.begin();
    bool* u = notWritten.begin();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!n[i])
            continue;
        // At exactly 0.5 the layer loses, and an unwritten value falls back to its default before
        // its flag is cleared. Default 3 and layer 8 give 3 at weight 0.5 and 8 at 0.6.
        if (w > 0.5f)
            v[i] = l[i];
        else if (u[i])
            v[i] = d[i];
        u[i] = false;
    }
}

// Leaves offsets that an additive layer can add back: 5 against reference 2 becomes 3, which over
// base 4 at weight 1 gives 7.
template<class T>
void SubtractLinear(const BlobArray<T>& reference, BlobArray<T>& values, const BlobArray<bool>& mask)
{
    const uint32_t count = SharedCount(values, mask);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (mask[i])
            values[i] = values[i] - reference[i];
    }
}

// Shifts by a share of the gap between the two ends. With start 1 and stop 3, a value of 3 moves
// to 1 at t 1, meeting the start, and to 2 at t 0.5.
template<class T>
void LoopLinear(const BlobArray<T>& start, const BlobArray<T>& stop, BlobArray<T>& values, const BlobArray<bool>& mask,
                float t)
{
    const uint32_t count = SharedCount(values, mask);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (mask[i])
            values[i] = values[i] + t * (start[i] - stop[i]);
    }
}
}

// Call once per input with the same values, weights and written records. The bool part of values
// is not touched.
void AccumulateValueArray(ValueArray& values, ValueArrayWeight& weights, ValueArrayMask& written, const ValueArray& input,
                          const ValueArrayMask& inputMask, float weight)
{
    AccumulateLinear(values.m_PositionValues, weights.m_PositionValues, written.m_PositionValues, input.m_PositionValues,
                     inputMask.m_PositionValues, weight);
    AccumulateQuaternions(values.m_QuaternionValues, weights.m_QuaternionValues, written.m_QuaternionValues,
                          input.m_QuaternionValues, inputMask.m_QuaternionValues, weight);
    AccumulateLinear(values.m_ScaleValues, weights.m_ScaleValues, written.m_ScaleValues, input.m_ScaleValues,
                     inputMask.m_ScaleValues, weight);
    AccumulateLinear(values.m_FloatValues, weights.m_FloatValues, written.m_FloatValues, input.m_FloatValues,
                     inputMask.m_FloatValues, weight);
    AccumulateInts(values.m_IntValues, weights.m_IntValues, written.m_IntValues, input.m_IntValues, inputMask.m_IntValues,
                   weight);
}

// Call once, after the last input. The weights are not raised to 1 here, so a second call would
// add the defaults' share again.
void FinishValueArrayAccumulation(ValueArray& values, const ValueArrayMask& written, const ValueArrayWeight& weights,
                                  const ValueArray* defaults)
{
    if (defaults != nullptr)
    {
        CompleteLinear(values.m_PositionValues, written.m_PositionValues, weights.m_PositionValues,
                       defaults->m_PositionValues);
        CompleteLinear(values.m_ScaleValues, written.m_ScaleValues, weights.m_ScaleValues, defaults->m_ScaleValues);
        CompleteLinear(values.m_FloatValues, written.m_FloatValues, weights.m_FloatValues, defaults->m_FloatValues);
    }
    // Quaternions are walked even without defaults, because their sums still have to be brought to
    // unit length.
    const uint32_t count = SharedCount(values.m_QuaternionValues, written.m_QuaternionValues);
    float4* v = values.m_QuaternionValues.begin();
    const bool* m = written.m_QuaternionValues.begin();
    const float* a = weights.m_QuaternionValues.begin();
    const float4* d = defaults != nullptr ? defaults->m_QuaternionValues.begin() : nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!m[i])
            continue;
        // The default joins before the normalization, so at weight 0.6 it counts for the other 0.4
        // of the sum; added afterwards it would spoil the unit length.
        if (d != nullptr && a[i] < 1.0f)
            v[i] += (1.0f - a[i]) * alignSign(v[i], d[i]);
        v[i] = normalize4(v[i]);
    }
}

// Call from the lowest layer up with one notWritten mask. Order matters: an override at weight 1
// hides what lies below it wherever its mask is set, while an additive layer builds on what it
// finds. Values still flagged after the last layer have not been given their default here.
void BlendValueArrayLayer(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask,
                          bool additive, ValueArray& values, ValueArrayMask& notWritten, float weight)
{
    BlendLinearLayer(defaults.m_PositionValues, layer.m_PositionValues, layerMask.m_PositionValues, additive,
                     values.m_PositionValues, notWritten.m_PositionValues, weight);
    BlendQuaternionLayer(defaults.m_QuaternionValues, layer.m_QuaternionValues, layerMask.m_QuaternionValues, additive,
                         values.m_QuaternionValues, notWritten.m_QuaternionValues, weight);
    BlendLinearLayer(defaults.m_ScaleValues, layer.m_ScaleValues, layerMask.m_ScaleValues, additive, values.m_ScaleValues,
                     notWritten.m_ScaleValues, weight);
    BlendLinearLayer(defaults.m_FloatValues, layer.m_FloatValues, layerMask.m_FloatValues, additive, values.m_FloatValues,
                     notWritten.m_FloatValues, weight);
    BlendIntLayer(defaults.m_IntValues, layer.m_IntValues, layerMask.m_IntValues, values.m_IntValues,
                  notWritten.m_IntValues, weight);
}

void SubtractValueArrayReference(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask)
{
    SubtractLinear(reference.m_PositionValues, values.m_PositionValues, mask.m_PositionValues);
    SubtractLinear(reference.m_ScaleValues, values.m_ScaleValues, mask.m_ScaleValues);
    SubtractLinear(reference.m_FloatValues, values.m_FloatValues, mask.m_FloatValues);
    const uint32_t count = SharedCount(values.m_QuaternionValues, mask.m_QuaternionValues);
    for (uint32_t i = 0; i < count; ++i)
    {
        // For unit quaternions, reference x result = value, so the result is the turn from the
        // reference to the value.
        if (mask.m_QuaternionValues[i])
            values.m_QuaternionValues[i] =
                normalize4(quatMul(quatConj(reference.m_QuaternionValues[i]), values.m_QuaternionValues[i]));
    }
}

void ApplyValueArrayLoopBlend(const ValueArray& start, const ValueArray& stop, ValueArray& values,
                              const ValueArrayMask& mask, float t)
{
    LoopLinear(start.m_PositionValues, stop.m_PositionValues, values.m_PositionValues, mask.m_PositionValues, t);
    LoopLinear(start.m_ScaleValues, stop.m_ScaleValues, values.m_ScaleValues, mask.m_ScaleValues, t);
    LoopLinear(start.m_FloatValues, stop.m_FloatValues, values.m_FloatValues, mask.m_FloatValues, t);
    const uint32_t count = SharedCount(values.m_QuaternionValues, mask.m_QuaternionValues);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!mask.m_QuaternionValues[i])
            continue;
        // At t 1, stop x correction = start, the rotational counterpart of start - stop. The
        // correction was formed on the right of stop, so it is also applied on the right of the
        // value.
        const float4 correction = quatWeight(quatMul(quatConj(stop.m_QuaternionValues[i]), start.m_QuaternionValues[i]), t);
        values.m_QuaternionValues[i] = normalize4(quatMul(values.m_QuaternionValues[i], correction));
    }
}
}
