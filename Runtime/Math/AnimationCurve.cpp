/*
 * Evaluates keyframe curves as cubic Hermite segments, with clamp, repeat or ping-pong behavior
 * outside the key range. EvaluateCacheMiss finds the segment around a time and stores it in
 * m_Cache as a polynomial with the interval it holds for, while EvaluateUncached computes one
 * value and leaves the cache alone. Both find the segment from the cached index, since successive
 * times tend to lie close together. The search relies on keys sorted by time, which Assign
 * establishes before it invalidates the cache.
 */
#include "Runtime/Math/AnimationCurve.h"

#include <cmath>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

// An infinite slope on either side of a segment marks it as a step that holds the left key's
// value.
bool IsStep(const ::Keyframe& lhs, const ::Keyframe& rhs)
{
    return lhs.outSlope == kInfinity || rhs.inSlope == kInfinity;
}

// Time of the repeat wrap: begin + ((t - begin) mod range). A curve whose
// keys all share one time has no range to repeat over: it stays at begin
// (the plain formula would divide by zero and give NaN).
float RepeatTime(float t, float begin, float range)
{
    if (!(range > 0.0f))
        return begin;
    // floor, unlike truncation, also wraps times before begin. With begin 1 and range 2, t = 6
    // gives 1 + (5 - 4) = 2, and t = 0 gives 1 + (-1 + 2) = 2.
    return begin + ((t - begin) - range * std::floor((t - begin) / range));
}
} // namespace

// Needs at least one key. A time inside the range, and NaN, which fails both comparisons, comes
// back unchanged. A mode that is neither clamp nor ping-pong repeats.
template<class T>
float AnimationCurveTpl<T>::WrapTimeToRange(float t) const requires std::same_as<T, float>
{
    const float begin = m_Curve.front().time;
    const float end = m_Curve.back().time;
    int32_t mode;
    if (t < begin)
        mode = m_PreInfinity;
    else if (t > end)
        mode = m_PostInfinity;
    else
        return t;

    const float range = end - begin;
    if (mode == kCurveWrapClamp)
        return t < begin ? begin : end;
    if (mode == kCurveWrapPingPong)
    {
        if (!(range > 0.0f))
            return begin;
        const float doubled = 2.0f * range;
        // Folds the time over a period of twice the range. With begin 0 and range 2, t = 3 gives 2
        // - |3 - 2| = 1, on the way back.
        return begin + (range - std::fabs((t - begin) - doubled * std::floor((t - begin) / doubled) - range));
    }
    return RepeatTime(t, begin, range);
}

// Tries up to three segments on either side of the hint before the binary search; a hint outside
// the keys goes straight to the search. With keys at 0, 1, 2, 3, hint 0 and t = 1.5, the second
// step finds lhs 1 and rhs 2. At or after the last key both are n - 1.
template<class T>
void AnimationCurveTpl<T>::FindSegment(int32_t hint, float t, int32_t& lhs, int32_t& rhs) const requires std::same_as<T, float>
{
    const int32_t n = GetKeyCount();
    const Keyframe* keys = m_Curve.data();
    if (hint >= 0 && hint < n)
    {
        if (keys[hint].time < t)
        {
            for (int32_t k = 0; k < 3; ++k)
            {
                if (hint + 1 + k < n && keys[hint + 1 + k].time > t)
                {
                    lhs = hint + k;
                    rhs = std::min(hint + k + 1, n - 1);
                    return;
                }
            }
        }
        else
        {
            for (int32_t k = 0; k < 3; ++k)
            {
                if (hint - k >= 0 && keys[hint - k].time <= t)
                {
                    lhs = hint - k;
                    rhs = std::min(hint - k + 1, n - 1);
                    return;
                }
            }
        }
    }
    // First key whose time is greater than t.
    const Keyframe* upper = std::upper_bound(keys, keys + n, t, [](float time, const Keyframe& k) { return time < k.time; });
    const int32_t j = int32_t(upper - keys);
    // A wrapped time can land a rounding step before the first key.
    lhs = j > 0 ? j - 1 : 0;
    rhs = std::min(j, n - 1);
}

// The polynomial runs over u = t - cache.time, not over 0 to 1, so a hit needs no division. Keys
// (0, 0) and (2, 4) with flat slopes give the coefficients -1, 3, 0, 0, and u = 1 gives 2.
// timeOffset moves the interval to a repeated copy of the segment.
template<class T>
void AnimationCurveTpl<T>::BuildSegmentCache(int32_t lhs, int32_t rhs, float timeOffset, Cache& cache) const
    requires std::same_as<T, float>
{
    const Keyframe& l = m_Curve[size_t(lhs)];
    const Keyframe& r = m_Curve[size_t(rhs)];
    cache.time = l.time + timeOffset;
    cache.timeEnd = r.time + timeOffset;
    cache.index = lhs;

    float dx = r.time - l.time;
    // Keeps two keys at the same time from dividing by zero.
    if (dx < 0.0001f)
        dx = 0.0001f;
    const float dy = r.value - l.value;
    const float m1 = l.outSlope;
    const float m2 = r.inSlope;
    const float invLengthSq = 1.0f / (dx * dx);
    cache.coeff[0] = invLengthSq * ((dx * m1 + dx * m2) - dy - dy) / dx;
    cache.coeff[1] = invLengthSq * ((dy + dy) + dy - dx * m1 - dx * m1 - dx * m2);
    cache.coeff[2] = m1;
    cache.coeff[3] = l.value;
    // Infinite slopes have made the coefficients above infinite or NaN, so a step replaces them
    // and keeps only the constant.
    if (IsStep(l, r))
    {
        cache.coeff[0] = 0.0f;
        cache.coeff[1] = 0.0f;
        cache.coeff[2] = 0.0f;
    }
}

// Writes m_Cache without a lock, so two threads must not evaluate the same curve through it. Empty
// and single-key curves return before touching the cache.
template<class T>
float AnimationCurveTpl<T>::EvaluateCacheMiss(float t) requires std::same_as<T, float>
{
    const size_t n = m_Curve.size();
    if (n == 1)
        return m_Curve[0].value;

    if (n == 0)
        return 0.0f;
    const float begin = m_Curve.front().time;
    const float end = m_Curve.back().time;
    int32_t lhs, rhs;
    if (t >= end)
    {
        if (m_PostInfinity == kCurveWrapRepeat)
        {
            float w = RepeatTime(t, begin, end - begin);
            // Rounding can put the wrapped time just outside the keys, so it is pulled back.
            w = w < begin ? begin : (w > end ? end : w);
            FindSegment(m_Cache.index, w, lhs, rhs);
            // With keys from 0 to 2 and t = 5, w is 1 and the offset 4, so a segment from 0 to 2
            // is cached as 4 to 6.
            BuildSegmentCache(lhs, rhs, t - w, m_Cache);
            // The shifted copy must not reach back into the key range
            // through rounding of the offset.
            if (m_Cache.time < end)
                m_Cache.time = end;
        }
        else if (m_PostInfinity == kCurveWrapClamp)
        {
            m_Cache.time = end;
            m_Cache.timeEnd = kInfinity;
            m_Cache.coeff[0] = m_Cache.coeff[1] = m_Cache.coeff[2] = 0.0f;
            m_Cache.coeff[3] = m_Curve.back().value;
            // The constant itself: the polynomial at an infinite time is NaN.
            return m_Cache.coeff[3];
        }
        else
        {
            return EvaluateUncached(t);
        }
    }
    else if (t < begin)
    {
        if (m_PreInfinity == kCurveWrapRepeat)
        {
            const float w = RepeatTime(t, begin, end - begin);
            FindSegment(m_Cache.index, w, lhs, rhs);
            BuildSegmentCache(lhs, rhs, t - w, m_Cache);
            if (m_Cache.timeEnd > begin)
                m_Cache.timeEnd = begin;
        }
        else if (m_PreInfinity == kCurveWrapClamp)
        {
            // An infinite start would make every later hit's u infinite.
            if (t > -kInfinity)
            {
                // The cached interval needs a finite start, so it reaches 1000 before t: for t =
                // -5 and begin 0 it covers -1005 to 0.
                m_Cache.time = t - 1000.0f;
                m_Cache.timeEnd = begin;
                m_Cache.coeff[0] = m_Cache.coeff[1] = m_Cache.coeff[2] = 0.0f;
                m_Cache.coeff[3] = m_Curve.front().value;
            }
            return m_Curve.front().value;
        }
        else
        {
            return EvaluateUncached(t);
        }
    }
    else
    {
        // Inside the range (and NaN).
        FindSegment(m_Cache.index, t, lhs, rhs);
        BuildSegmentCache(lhs, rhs, 0.0f, m_Cache);
    }

    const float u = t - m_Cache.time;
    return m_Cache.coeff[3] + u * (m_Cache.coeff[2] + u * (m_Cache.coeff[1] + u * m_Cache.coeff[0]));
}

template<class T>
float AnimationCurveTpl<T>::EvaluateUncached(float t) const requires std::same_as<T, float>
{
    const size_t n = m_Curve.size();
    if (n == 0)
        return 0.0f;
    if (n == 1)
        return m_Curve[0].value;

    const float w = WrapTimeToRange(t);
    int32_t lhs, rhs;
    FindSegment(m_Cache.index, w, lhs, rhs);
    const Keyframe& l = m_Curve[size_t(lhs)];
    const Keyframe& r = m_Curve[size_t(rhs)];
    // Tested before the slopes are used, because an infinite slope times a zero weight would give
    // NaN.
    if (IsStep(l, r))
        return l.value;

    const float dx = r.time - l.time;
    float u = 0.0f, m1 = 0.0f, m2 = 0.0f;
    // Keys at the same time leave u and both tangents at 0, and the sum below reduces to the left
    // value.
    if (dx != 0.0f)
    {
        u = (w - l.time) / dx;
        m1 = dx * l.outSlope;
        m2 = dx * r.inSlope;
    }
    const float u2 = u * u;
    const float u3 = u2 * u;
    return l.value * (2.0f * u3 - 3.0f * u2 + 1.0f) + m1 * (u3 - 2.0f * u2 + u) + m2 * (u3 - u2) +
           r.value * (3.0f * u2 - 2.0f * u3);
}

// Slopes are not checked, since an infinite one is the mark of a step. The cache is left to the
// caller.
template<class T>
void AnimationCurveTpl<T>::StripInvalidKeys() requires std::same_as<T, float>
{
    auto invalid = [](const Keyframe& key) { return !std::isfinite(key.time) || !std::isfinite(key.value); };
    m_Curve.erase(std::remove_if(m_Curve.begin(), m_Curve.end(), invalid), m_Curve.end());
}

template<class T>
void AnimationCurveTpl<T>::Assign(const Keyframe* begin, const Keyframe* end) requires std::same_as<T, float>
{
    m_Curve.assign(begin, end);
    // Stripping comes before sorting because a NaN time has no consistent order. The stable sort
    // keeps keys of equal time in the order given.
    StripInvalidKeys();
    std::stable_sort(m_Curve.begin(), m_Curve.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    // The cached polynomial and index still describe the old keys.
    InvalidateCache();
}

template class AnimationCurveTpl<float>;
