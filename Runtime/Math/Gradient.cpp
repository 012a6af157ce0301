/*
 * Evaluates a gradient in integer arithmetic, either straight from its keys or through a merged
 * table. The direct route searches the colour times and the alpha times separately, because the
 * two lists share key slots but not times, and then joins the results. Build samples that route
 * once at each distinct key time, so the table's Evaluate needs one search for all four channels.
 * A table has to be built again after its gradient changes.
 */
#include "Runtime/Math/Gradient.h"

#include <algorithm>

namespace
{
// Index k of the segment [times[k], times[k + 1]] holding t, for keys sorted
// by time; t is clamped to the key range first. Unsorted stored times can
// leave no such segment: the last one is taken so no slot past the keys is
// read.
uint32_t FindSegment(const uint16_t* times, uint32_t count, uint32_t& t)
{
    const uint32_t first = times[0];
    const uint32_t last = times[count - 1];
    t = t < first ? first : (last < t ? last : t);
    uint32_t k = 0;
    // The bound keeps k + 1 a valid key. A time equal to a key's stays in the segment on its left,
    // where the fraction reaches 256 and yields that key exactly.
    while (k + 2 < count && times[k + 1] < t)
        ++k;
    return k;
}

// Fraction 0-256 of t between the times of segment k (unsigned arithmetic).
uint32_t SegmentFraction(const uint16_t* times, uint32_t k, uint32_t t)
{
    uint32_t span = uint32_t(times[k + 1]) - uint32_t(times[k]);
    if (span == 0)
        span = 1;
    // The product fits 32 bits, since 65535 * 65536 is below 2^32. For a span of 0 to 65535, t =
    // 32768 gives 32768 >> 8 = 128.
    return ((t - times[k]) * 65536u / span) >> 8;
}
} // namespace

GradientNEW::GradientNEW()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = ColorRGBA32(0, 0, 0, 0);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_Keys[0] = ColorRGBA32(255, 255, 255, 255);
    m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

uint32_t GradientNEW::ConvertTime(float time)
{
    // Written as a negated test so that NaN also returns 0.
    if (!(time >= 0.0f))
        return 0;
    if (time > 1.0f)
        return 65535;
    return uint32_t(time * 65535.0f + 0.5f);
}

ColorRGBA32 GradientNEW::Evaluate(uint32_t t) const
{
    uint32_t color = 0xFFFFFFFFu;
    const uint32_t colorCount = std::min<uint32_t>(m_NumColorKeys, kMaxKeys);
    if (colorCount >= 2)
    {
        // FindSegment clamps its argument in place, so each search gets its own copy; the alpha
        // search must start from the unclamped time.
        uint32_t ct = t;
        const uint32_t k = FindSegment(m_ColorTimes, colorCount, ct);
        const uint32_t f = SegmentFraction(m_ColorTimes, k, ct);
        color = LerpPackedColor(m_Keys[k].GetUInt32(), m_Keys[k + 1].GetUInt32(), f);
    }
    const uint32_t alphaCount = std::min<uint32_t>(m_NumAlphaKeys, kMaxKeys);
    if (alphaCount >= 2)
    {
        uint32_t at = t;
        const uint32_t k = FindSegment(m_AlphaTimes, alphaCount, at);
        const uint32_t f = SegmentFraction(m_AlphaTimes, k, at);
        const uint32_t a0 = m_Keys[k].a;
        const uint32_t a1 = m_Keys[k + 1].a;
        // A falling alpha makes a1 - a0 wrap; the mask discards the excess high bits. From 255 to
        // 0 at f = 128 the result is 127.
        const uint32_t alpha = (a0 + (((a1 - a0) * f) >> 8)) & 0xFFu;
        color = (color & 0x00FFFFFFu) | (alpha << 24);
    }
    return ColorRGBA32(color);
}

void GradientNEW::RepairKeyCounts()
{
    if (m_NumColorKeys > kMaxKeys)
        m_NumColorKeys = kMaxKeys;
    if (m_NumAlphaKeys > kMaxKeys)
        m_NumAlphaKeys = kMaxKeys;
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        // Only red, green and blue are copied: the alpha byte of slot 1 belongs to the alpha keys
        // and may be in use.
        m_Keys[1] = ColorRGBA32(m_Keys[0].r, m_Keys[0].g, m_Keys[0].b, m_Keys[1].a);
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = 65535;
    }
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = 65535;
    }
}

void MergedGradient::Build(const GradientNEW& gradient, MergedGradient& out)
{
    uint32_t count = 0;
    const int32_t colorCount = std::min<int32_t>(gradient.GetNumColorKeys(), GradientNEW::kMaxKeys);
    const int32_t alphaCount = std::min<int32_t>(gradient.GetNumAlphaKeys(), GradientNEW::kMaxKeys);
    for (int32_t i = 0; i < colorCount; ++i)
        out.times[count++] = gradient.GetColorTime(i);
    for (int32_t i = 0; i < alphaCount; ++i)
        out.times[count++] = gradient.GetAlphaTime(i);
    // The distinct times in ascending order.
    std::sort(out.times, out.times + count);
    count = uint32_t(std::unique(out.times, out.times + count) - out.times);

    for (uint32_t i = 0; i < count; ++i)
        out.colors[i] = gradient.Evaluate(out.times[i]).GetUInt32();
    out.reciprocals[0] = 0;
    for (uint32_t i = 1; i < count; ++i)
    {
        const uint32_t step = out.times[i] - out.times[i - 1];
        // Entry i serves the step that ends at time i. The added 1 makes up for the truncated
        // division, so a full step reaches 256: for step 3, 5592406 * 3 >> 16 is 256, while
        // 5592405 would give 255.
        out.reciprocals[i] = 16777216u / std::max(step, 1u) + 1u;
    }
    out.count = count;
}

ColorRGBA32 MergedGradient::Evaluate(const MergedGradient& table, uint32_t t)
{
    const uint32_t count = std::min<uint32_t>(table.count, kMaxKeys);
    if (count < 2)
        return ColorRGBA32(0xFFFFFFFFu);
    const uint32_t first = table.times[0];
    const uint32_t last = table.times[count - 1];
    t = t < first ? first : (last < t ? last : t);
    uint32_t i = 0;
    while (i + 2 < count && table.times[i + 1] < t)
        ++i;
    // The clamp above keeps the difference within one step, so the product stays below 2^32.
    const uint32_t f = (table.reciprocals[i + 1] * (t - table.times[i])) >> 16;
    return ColorRGBA32(LerpPackedColor(table.colors[i], table.colors[i + 1], f));
}
