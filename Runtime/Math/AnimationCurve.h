#pragma once
// AnimationCurve: a value as a function of time, given by keyframes with
// Hermite tangents, with a wrap mode before the first and after the last key.
// Audio roll-off, particle curves, animation clips and managed curves hold it.
//
// Evaluate keeps a one-segment cache: repeated evaluation inside one segment
// costs one cubic polynomial; a miss first tries the three keys next to the
// cached one and only then searches. Evaluate therefore writes the curve: one
// thread per curve at a time. EvaluateUncached only reads and may run on job
// threads concurrently. Nothing allocates except key edits.
//
// A slope of exactly +infinity marks a stepped segment (constant at the left
// key's value); -infinity is not a step.
//
// The same curve exists for 3-vectors and quaternions (AnimationCurveVec3,
// AnimationCurveQuaternion): keys and both caches are kept here, their
// evaluation belongs to the animation code.
//
// Stored as "AnimationCurve" (version 2): "m_Curve" (a "vector" of
// "Keyframe"), "m_PreInfinity", "m_PostInfinity", "m_RotationOrder". Every
// read resets both caches. Stored key counts are checked against the bytes
// left before anything is allocated.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <limits>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// Behaviour outside the key range. Stored as the integer and never
// converted: any value other than 0 and 2 behaves as repeat.
enum CurveWrapMode : int32_t
{
    kCurveWrapPingPong = 0,
    kCurveWrapRepeat = 1,
    kCurveWrapClamp = 2,
};

template<class T>
struct KeyframeTpl
{
    float time = 0.0f;
    T value{};
    T inSlope{};  // derivative arriving at the key
    T outSlope{}; // derivative leaving the key

    KeyframeTpl() = default;
    KeyframeTpl(float inTime, const T& inValue) : time(inTime), value(inValue) {}

    static const char* GetTypeString() { return "Keyframe"; }
    // A stored float key takes 16 bytes.
    static constexpr size_t kMinimumStoredSize = sizeof(float) + 3 * sizeof(T);
    static constexpr bool kMightContainPPtr = false;
    // Four runs of floats without padding: a native read copies a whole key
    // list as one block.
    static constexpr bool kStoredAsInMemory = sizeof(KeyframeTpl) == kMinimumStoredSize;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

// One cached segment: value(t) = d + u * (c + u * (b + u * a)) with
// u = t - time, for time <= t < timeEnd. index is the left key (and the
// starting hint of the next search). Invalid: index 0, time +infinity.
template<class T>
struct CurveSegmentCacheTpl
{
    int32_t index = 0;
    float time = std::numeric_limits<float>::infinity();
    float timeEnd = -std::numeric_limits<float>::infinity();
    T coeff[4] = {}; // a, b, c, d

    void Invalidate()
    {
        index = 0;
        time = std::numeric_limits<float>::infinity();
        timeEnd = -std::numeric_limits<float>::infinity();
    }
};

template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    typedef CurveSegmentCacheTpl<T> Cache;
    // Key storage; memory label DynamicArray.
    typedef std::vector<Keyframe, StlAllocator<Keyframe, kMemDynamicArray>> KeyframeContainer;

    // No keys, both wrap modes clamp, rotation order 4, both caches invalid.
    AnimationCurveTpl() = default;

    // ---- Keys ----
    int32_t GetKeyCount() const { return int32_t(m_Curve.size()); }
    const Keyframe& GetKey(int32_t index) const { return m_Curve[size_t(index)]; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }
    // Direct access: callers call InvalidateCache after changing keys.
    KeyframeContainer& GetKeysForEditing() { return m_Curve; }

    // Inserts the key before the first key whose time is not less than its
    // own and returns its index; -1 (and no insertion) when a key already
    // sits at that time. Both caches are reset either way.
    int32_t AddKey(const Keyframe& key);
    // Removes the keys [first, last) (clamped to the key range), keeping the
    // order of the rest; resets both caches.
    void EraseKeys(int32_t first, int32_t last);
    // Multiplies key times by factor and divides slopes by it; resets both caches.
    void ScaleTimeAxis(float factor);
    // Replaces all keys: copies them, drops non-finite ones, sorts them by
    // time (stable) and resets the caches (the script binding's constructor).
    void Assign(const Keyframe* begin, const Keyframe* end) requires std::same_as<T, float>;

    int32_t GetPreInfinity() const { return m_PreInfinity; }
    int32_t GetPostInfinity() const { return m_PostInfinity; }
    void SetPreInfinity(int32_t mode) { m_PreInfinity = mode; InvalidateCache(); }
    void SetPostInfinity(int32_t mode) { m_PostInfinity = mode; InvalidateCache(); }
    int32_t GetRotationOrder() const { return m_RotationOrder; }
    void SetRotationOrder(int32_t order) { m_RotationOrder = order; }

    // ---- Caches ----
    void InvalidateCache()
    {
        m_Cache.Invalidate();
        m_ClampCache.Invalidate();
    }
    const Cache& GetCache() const { return m_Cache; }

    // ---- Evaluation (float curves) ----
    // Value at time, using and updating the segment cache. A hit inside the
    // cached segment is inline; the cache is never valid for fewer than two
    // keys (every key edit resets it), so the hit test may come first.
    float Evaluate(float time) requires std::same_as<T, float>
    {
        if (m_Cache.time <= time && time < m_Cache.timeEnd)
        {
            const float u = time - m_Cache.time;
            return m_Cache.coeff[3] + u * (m_Cache.coeff[2] + u * (m_Cache.coeff[1] + u * m_Cache.coeff[0]));
        }
        return EvaluateCacheMiss(time);
    }
    // Value at time without touching the cache (read only).
    float EvaluateUncached(float time) const requires std::same_as<T, float>;
    // Removes every key whose time or value is NaN or infinite, keeping the
    // order of the rest. Leaves the caches to the caller.
    void StripInvalidKeys() requires std::same_as<T, float>;
    // The time mapped into the key range by the wrap modes.
    float WrapTimeToRange(float time) const requires std::same_as<T, float>;
    // The keys around time, starting the search from the key hint (-1: no hint).
    void FindSegment(int32_t hint, float time, int32_t& lhs, int32_t& rhs) const requires std::same_as<T, float>;
    // Cubic coefficients of the segment lhs-rhs, shifted in time by offset.
    void BuildSegmentCache(int32_t lhs, int32_t rhs, float timeOffset, Cache& cache) const requires std::same_as<T, float>;

    static const char* GetTypeString() { return "AnimationCurve"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Members are hidden from editors (meta flag 1).
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve", 1);
        transfer.Transfer(m_PreInfinity, "m_PreInfinity", 1);
        transfer.Transfer(m_PostInfinity, "m_PostInfinity", 1);
        transfer.Transfer(m_RotationOrder, "m_RotationOrder", 1);
        if constexpr (TransferFunction::kIsReading)
            InvalidateCache();
    }

private:
    float EvaluateCacheMiss(float time) requires std::same_as<T, float>;

    Cache m_Cache;
    // Reset with the first; kept for the clamped evaluation of later users.
    Cache m_ClampCache;
    KeyframeContainer m_Curve;
    int32_t m_PreInfinity = kCurveWrapClamp;
    int32_t m_PostInfinity = kCurveWrapClamp;
    int32_t m_RotationOrder = kEulerOrderDefault;
};

typedef KeyframeTpl<float> Keyframe;
typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuaternion;

// ---- Key edits (every value type) ----

template<class T>
int32_t AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    auto it = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                               [](const Keyframe& k, float time) { return k.time < time; });
    if (it != m_Curve.end() && it->time == key.time)
        return -1;
    it = m_Curve.insert(it, key);
    return int32_t(it - m_Curve.begin());
}

template<class T>
void AnimationCurveTpl<T>::EraseKeys(int32_t first, int32_t last)
{
    InvalidateCache();
    const int32_t count = GetKeyCount();
    first = first < 0 ? 0 : (first > count ? count : first);
    last = last < first ? first : (last > count ? count : last);
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
}

template<class T>
void AnimationCurveTpl<T>::ScaleTimeAxis(float factor)
{
    for (Keyframe& key : m_Curve)
    {
        key.time *= factor;
        key.inSlope /= factor;
        key.outSlope /= factor;
    }
    InvalidateCache();
}

// The float curve is built once, in AnimationCurve.cpp.
extern template class AnimationCurveTpl<float>;
