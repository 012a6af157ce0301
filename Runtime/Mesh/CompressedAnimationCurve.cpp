/*
 * Turns a quaternion curve into three bit-packed vectors (times, values, slopes) and back.
 * Compressing gathers the keys' fields into flat temporary arrays and packs those; decompressing
 * first settles one key count that all three vectors can support, then unpacks the vectors and
 * deals them out to the keys. The quaternion packer and unpacker must walk the components in the
 * same order with the same widths, since the word itself stores no layout beyond the largest
 * component's index and sign.
 */
#include "Runtime/Mesh/CompressedAnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
int BitsOf(int component, int largest)
{
    // The widths fill the word exactly: 3 code bits + 9 + 10 + 10 = 32.
    return component == (largest + 1) % 4 ? 9 : 10;
}

uint32_t PackQuat(const Quaternionf& q)
{
    // Ties keep the earlier component.
    int largest = 0;
    float magnitude = std::fabs(q.x);
    for (int i = 1; i < 4; ++i)
        if (std::fabs(q[i]) > magnitude)
        {
            largest = i;
            magnitude = std::fabs(q[i]);
        }
    // The sign has to be kept because the unpacker gets this component from a square root, which
    // gives only its magnitude.
    uint32_t word = uint32_t(largest) | (q[largest] < 0.0f ? 4u : 0u);
    uint32_t bit = 3;
    for (int i = 0; i < 4; ++i)
    {
        if (i == largest)
            continue;
        const int bits = BitsOf(i, largest);
        const float u = (q[i] + 1.0f) * 0.5f;
        const float t = u >= 0.0f ? std::min(u, 1.0f) : 0.0f; // NaN packs as 0
        // Truncates, so 0 lands just below the middle: in 10 bits it is 1023 * 0.5 = 511.5, stored
        // as 511, and it unpacks to 511 / 511.5 - 1, about -0.001.
        word |= uint32_t(float((1u << bits) - 1) * t) << bit;
        bit += uint32_t(bits);
    }
    return word;
}

Quaternionf UnpackQuat(uint32_t word)
{
    Quaternionf q;
    const int largest = int(word & 3);
    uint32_t bit = 3;
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        if (i == largest)
            continue;
        const int bits = BitsOf(i, largest);
        // Must advance exactly as PackQuat does: the index of the largest component decides which
        // one is skipped and which has 9 bits.
        const uint32_t code = (word >> bit) & ((1u << bits) - 1);
        bit += uint32_t(bits);
        q[i] = float(double(code) / (double((1u << bits) - 1) * 0.5) - 1.0);
        sum += q[i] * q[i];
    }
    // Three stored components may exceed unit length in a damaged record:
    // the largest becomes 0 rather than NaN.
    const float largestValue = std::sqrt(std::max(0.0f, 1.0f - sum));
    q[largest] = (word & 4) != 0 ? -largestValue : largestValue;
    return q;
}
}

void PackedBitVectorQuat::PackQuats(const Quaternionf* source, uint32_t count)
{
    m_NumItems = count;
    m_Data.assign(size_t(count) * 4, 0);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t word = PackQuat(source[i]);
        // Written byte by byte, lowest first, so the stored form does not depend on the
        // processor's byte order.
        for (int b = 0; b < 4; ++b)
            m_Data[size_t(i) * 4 + size_t(b)] = uint8_t(word >> (8 * b));
    }
}

bool PackedBitVectorQuat::UnpackQuats(Quaternionf* destination) const
{
    return UnpackQuats(destination, m_NumItems);
}

bool PackedBitVectorQuat::UnpackQuats(Quaternionf* destination, uint32_t count) const
{
    // Both checks come before the first write, so a failure leaves the destination untouched.
    if (!HoldsItems() || count > m_NumItems)
        return false;
    const uint8_t* bytes = m_Data.data();
    for (uint32_t i = 0; i < count; ++i, bytes += 4)
        destination[i] = UnpackQuat(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                    uint32_t(bytes[3]) << 24);
    return true;
}

void CompressedAnimationCurve::PackTimes(const AnimationCurveQuaternion::KeyframeContainer& keys)
{
    // Starting from 0 means that only a negative key time moves the base; a curve starting at 2 s
    // keeps its 2 s offset.
    float base = 0.0f;
    for (const auto& key : keys)
        base = std::min(base, key.time);
    dynamic_array<uint32_t> differences(kMemTempAlloc);
    differences.resize_uninitialized(keys.size());
    uint32_t previous = 0;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        // Times outside what 32 bits of hundredths hold (or NaN) are
        // clamped instead of converted undefinedly.
        const float hundredths = (keys[i].time - base) * 100.0f;
        const uint32_t c = hundredths >= 4294967040.0f ? 0xFFFFFFFFu
                           : hundredths >= 0.0f        ? uint32_t(hundredths)
                                                       : 0u;
        // Keys at 0, 0.5 and 1.25 s count 0, 50 and 125 hundredths and store 0, 50 and 75, which
        // need 7 bits each. If a time goes backwards the unsigned difference wraps, and the
        // wrapping sum in UnpackTimes undoes it.
        differences[i] = c - previous;
        previous = c;
    }
    m_Times.PackInts(differences.data(), uint32_t(differences.size()));
}

bool CompressedAnimationCurve::UnpackTimes(AnimationCurveQuaternion::KeyframeContainer& keys, uint32_t count) const
{
    dynamic_array<uint32_t> differences(kMemTempAlloc);
    differences.resize_uninitialized(count);
    // Decoding goes to the temporary array first, so keys is not resized when this fails. count
    // sizes that array before the check, so the caller has to bound it.
    if (!m_Times.UnpackInts(differences.data(), count))
        return false;
    keys.resize(count);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        sum += differences[i];
        keys[i].time = float(double(sum) * 0.01);
    }
    return true;
}

void CompressedAnimationCurve::CompressQuatCurve(const AnimationCurveQuaternion& curve, const char* path)
{
    const auto& keys = curve.GetKeys();
    const uint32_t count = uint32_t(keys.size());
    PackTimes(keys);

    dynamic_array<Quaternionf> values(kMemTempAlloc);
    values.resize_uninitialized(count);
    for (uint32_t i = 0; i < count; ++i)
        values[i] = keys[i].value;
    m_Values.PackQuats(values.data(), count);

    // All in-slopes, then all out-slopes; the second half is left out when
    // every key's slopes are the same both ways.
    dynamic_array<float> slopes(kMemTempAlloc);
    slopes.resize_uninitialized(size_t(count) * 8);
    bool sameBothWays = true;
    for (uint32_t i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
        {
            // In-slopes of key i start at 4i and out-slopes at 4(count + i). With 3 keys, key 1
            // uses floats 4-7 and 16-19.
            slopes[4 * i + c] = keys[i].inSlope[c];
            slopes[4 * (count + i) + c] = keys[i].outSlope[c];
            // NaN is unequal to itself, so a NaN slope keeps both halves.
            sameBothWays = sameBothWays && keys[i].inSlope[c] == keys[i].outSlope[c];
        }
    const int32_t slopeCount = int32_t(sameBothWays ? 4 * count : 8 * count);
    // Each float is a chunk of its own, 4 bytes apart. All slopes share one range cut into 2^6 =
    // 64 codes, so a single steep slope coarsens the others.
    m_Slopes.PackFloats(slopes.data(), 1, 4, slopeCount, 6, false);

    m_PreInfinity = curve.GetPreInfinity();
    m_PostInfinity = curve.GetPostInfinity();
    m_Path = path != nullptr ? path : "";
}

bool CompressedAnimationCurve::DecompressQuatCurve(AnimationCurveQuaternion& curve, CurvePathString& path) const
{
    auto& keys = curve.GetKeysForEditing();
    const char* problem = nullptr;
    uint32_t count = std::min(m_Times.m_NumItems, m_Values.m_NumItems);
    if (m_Times.m_NumItems != m_Values.m_NumItems)
        problem = "Compressed curve has different numbers of times and values; keeping the smaller";

    // Counts are checked against the bytes before anything is sized from
    // them: a time vector of bit size 0 holds any count in no bytes, but
    // the values take 4 bytes each, which bounds the key count.
    const bool dataHolds = m_Times.HoldsItems() && m_Values.HoldsItems();
    if (!dataHolds)
        count = 0;
    dynamic_array<float> slopes(kMemTempAlloc);
    const uint64_t slopeItems = m_Slopes.m_NumItems;
    // Tested against the reduced count: with 5 usable keys only 20 or 40 slopes are accepted.
    // 64-bit products keep a huge count from wrapping into a match.
    const bool slopesFit = count != 0 && (slopeItems == 4ull * count || slopeItems == 8ull * count);
    if (slopesFit)
        slopes.resize_uninitialized(size_t(slopeItems));

    // Slopes are unpacked before the keys are touched, so data that is too short can still bring
    // the count down to 0. This message replaces an earlier one about differing counts, so a
    // single error is logged.
    if (!dataHolds || (slopesFit && !m_Slopes.UnpackFloats(slopes.data(), 1, 4, 0, -1)))
    {
        problem = "Compressed curve data is shorter than its counts; no keys";
        count = 0;
    }
    else if (count != 0 && !slopesFit)
        problem = "Compressed curve has slopes for neither 4 nor 8 values per key; slopes set to zero";

    keys.clear();
    if (count != 0)
    {
        // The results of UnpackTimes and UnpackQuats can be ignored: both vectors were found to
        // hold their items, and count is not above either of them.
        UnpackTimes(keys, count);
        dynamic_array<Quaternionf> values(kMemTempAlloc);
        values.resize_uninitialized(count);
        m_Values.UnpackQuats(values.data(), count);
        const bool outStored = slopeItems == 8ull * count;
        for (uint32_t i = 0; i < count; ++i)
        {
            auto& key = keys[i];
            key.value = values[i];
            for (int c = 0; c < 4; ++c)
            {
                key.inSlope[c] = slopesFit ? slopes[4 * i + c] : 0.0f;
                // When the out half was left out, the index falls back to the in-slope of the same
                // key.
                key.outSlope[c] = slopesFit ? slopes[4 * ((outStored ? count : 0) + i) + c] : 0.0f;
            }
        }
    }

    // Wrap modes and path are set even when a problem was found, so a caller that gets false still
    // has a defined curve.
    curve.SetPreInfinity(m_PreInfinity);
    curve.SetPostInfinity(m_PostInfinity);
    path = m_Path;
    if (problem != nullptr)
    {
        ErrorString(problem);
        return false;
    }
    return true;
}
