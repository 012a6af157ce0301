/*
 * Chooses, for each camera and LOD group, which detail levels are shown and how far a fade between
 * them has run. CalculateLODMasks finds or makes the camera's data, turns the view and the bias
 * into one distance scale, and writes a mask byte and a fade value per group. Blocks of four plain
 * groups take the SSE2 path, the rest go through SelectLevel. The masks and fades of the previous
 * call are the state of animated fades, so they are input as well as output. CalculateLODFade then
 * turns a group's pair into the value for one renderer.
 */
#include "Runtime/Camera/LODGroupManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Settings/GraphicsSettingsSeam.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// A fade mode word can also hold a float width, and this reads it as one: 0x3F000000 gives 0.5.
// Copying the bytes avoids the undefined behaviour of a pointer cast.
float AsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Null before start-up and after clean-up, which is why the settings hooks test it.
LODGroupManager* s_LODGroupManager = nullptr;

// The quality level's bias and maximum level reach the manager when the
// quality settings apply a level.
void SetLODBias(float bias)
{
    if (s_LODGroupManager != nullptr)
        s_LODGroupManager->lodBias = bias;
}

void SetMaximumLODLevel(int32_t level)
{
    if (s_LODGroupManager != nullptr)
        s_LODGroupManager->maximumLODLevel = level;
}

void CreateLODGroupManager(void*)
{
    if (s_LODGroupManager == nullptr)
        s_LODGroupManager = TAVIX_NEW(LODGroupManager, kMemRenderer)();
    SettingsGraphicsHooks& hooks = Seam<SettingsGraphicsHooks>();
    hooks.setLODBias = &SetLODBias;
    hooks.setMaximumLODLevel = &SetMaximumLODLevel;
}

void DestroyLODGroupManager(void*)
{
    // The hooks are taken out before the manager is deleted, so the settings cannot reach it
    // through them during destruction.
    SettingsGraphicsHooks& hooks = Seam<SettingsGraphicsHooks>();
    hooks.setLODBias = nullptr;
    hooks.setMaximumLODLevel = nullptr;
    TAVIX_DELETE(s_LODGroupManager, kMemRenderer);
    s_LODGroupManager = nullptr;
}

RuntimeInitializeAndCleanup s_LODGroupManagerInit(CreateLODGroupManager, DestroyLODGroupManager, 0);

bool IsAnimated(uint32_t mode)
{
    return mode == kLODFadeAnimated || mode == kLODFadeAnimatedBothWays;
}

// The group's relative distance: its distance from the camera times the
// camera's scale, or the scale alone for an orthographic camera.
inline float GroupDistance(const LODGroupRecord& group, const CameraLODParameters& parameters, float scale)
{
    if (parameters.orthographic)
        return scale;
    // An offset of (3, 0, 4) with scale 2 gives sqrt(4 * 25) = 10. The scale is squared under the
    // root in the same way as in the four-group path, so a group gets its distance by the same
    // formula on either path.
    const Vector3f d = group.worldReferencePoint - parameters.position;
    return std::sqrt(scale * scale * (d.x * d.x + d.y * d.y + d.z * d.z));
}

#if defined(__SSE2__)
// Four groups at a time, for blocks where no group is forced and no fade mode
// is set (every outcome then has a zero fade): the level is the lowest bit of
// the levels from the start whose threshold lies beyond the distance, none
// when culled. Branches on the distance were mispredicted group by group and
// the scalar square root held each group's chain; here four share one.
struct LODBlockParameters
{
    __m128 scaleSquared;
    __m128 x, y, z;
    __m128 orthographicDistance;
    bool orthographic;
    __m128i startWindow;    // the bits of the start level and up
    __m128i startPlusOne;
};

template <size_t Offset>
inline __m128 LoadRecordFloats(const LODGroupRecord& group)
{
    // The load always takes 16 bytes, so the offset must leave that much of the record after it.
    static_assert(Offset + 16 <= sizeof(LODGroupRecord));
    return _mm_loadu_ps(reinterpret_cast<const float*>(reinterpret_cast<const char*>(&group) + Offset));
}

template <size_t Offset>
inline __m128i LoadRecordWords(const LODGroupRecord& group)
{
    static_assert(Offset + 16 <= sizeof(LODGroupRecord));
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(reinterpret_cast<const char*>(&group) + Offset));
}

// The fade modes and the forced mask of one record, or-ed into four words.
inline __m128i FadeAndForcedWords(const LODGroupRecord& group)
{
    constexpr size_t modes = offsetof(LODGroupRecord, fadeModes);
    constexpr size_t forced = offsetof(LODGroupRecord, forcedMask);
    // The three loads depend on this layout. The last one starts 12 bytes before the forced mask
    // so that it ends exactly at the end of the record; the mode bytes it reads a second time do
    // not change the result of an OR.
    static_assert(modes + sizeof(LODGroupRecord::fadeModes) == forced && forced + 4 == sizeof(LODGroupRecord));
    return _mm_or_si128(_mm_or_si128(LoadRecordWords<modes>(group), LoadRecordWords<modes + 16>(group)),
                        LoadRecordWords<forced - 12>(group));
}

// The comparison gives all ones or zero per lane, and the AND leaves the level's bit or nothing. A
// distance equal to the threshold does not count as nearer, as in SelectLevel's loop.
inline __m128i LevelBit(__m128 distance, __m128 threshold, int32_t level)
{
    return _mm_and_si128(_mm_castps_si128(_mm_cmplt_ps(distance, threshold)), _mm_set1_epi32(1 << level));
}

// (1 << clamp(levelCount, 0, 8)) - 1 in each lane, through the exponent of a
// float power of two.
inline __m128i PresentLevels(__m128i levelCount)
{
    // SSE2 has neither a 32-bit integer minimum nor a shift by a different count per lane, hence
    // the masks and the float. Count 3 becomes exponent 130, the float 8.0, then 7, which is bits
    // 0 to 2. Count -1 is raised to 0 and gives 0; count 12 is lowered to 8 and gives 255.
    const __m128i eight = _mm_set1_epi32(kMaximumLODLevels);
    const __m128i above = _mm_cmpgt_epi32(levelCount, eight);
    __m128i count = _mm_and_si128(levelCount, _mm_cmpgt_epi32(levelCount, _mm_setzero_si128()));
    count = _mm_or_si128(_mm_andnot_si128(above, count), _mm_and_si128(above, eight));
    const __m128 power = _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(count, _mm_set1_epi32(127)), 23));
    return _mm_sub_epi32(_mm_cvttps_epi32(power), _mm_set1_epi32(1));
}

// Writes the four groups from group[0] and returns true, or returns false
// having written nothing when a group needs the full selection.
inline bool SelectPlainLevels4(const LODGroupRecord* group, const LODBlockParameters& p, uint8_t* masks, float* fades)
{
    // One non-zero bit in any of the four records sends the whole block to the full selection.
    const __m128i special = _mm_or_si128(_mm_or_si128(FadeAndForcedWords(group[0]), FadeAndForcedWords(group[1])),
                                         _mm_or_si128(FadeAndForcedWords(group[2]), FadeAndForcedWords(group[3])));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(special, _mm_setzero_si128())) != 0xFFFF)
        return false;

    constexpr size_t point = offsetof(LODGroupRecord, worldReferencePoint);
    constexpr size_t cull = offsetof(LODGroupRecord, cullDistance);
    constexpr size_t thresholds = offsetof(LODGroupRecord, thresholds);
    static_assert(offsetof(LODGroupRecord, levelCount) == cull + 4 && thresholds == cull + 8);
    __m128 distance = p.orthographicDistance;
    if (!p.orthographic)
    {
        __m128 x = LoadRecordFloats<point>(group[0]);
        __m128 y = LoadRecordFloats<point>(group[1]);
        __m128 z = LoadRecordFloats<point>(group[2]);
        __m128 w = LoadRecordFloats<point>(group[3]);
        // After the transpose each register holds one coordinate of all four groups. The fourth
        // holds whatever follows the point in the record and is not used.
        _MM_TRANSPOSE4_PS(x, y, z, w);
        const __m128 dx = _mm_sub_ps(x, p.x);
        const __m128 dy = _mm_sub_ps(y, p.y);
        const __m128 dz = _mm_sub_ps(z, p.z);
        const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
        distance = _mm_sqrt_ps(_mm_mul_ps(p.scaleSquared, sum));
    }
    // Rows: cull distance, level count, thresholds 0-1; thresholds 2-5 and
    // 6-7 only where one of the four groups has those levels.
    __m128 cullDistance = LoadRecordFloats<cull>(group[0]);
    // The level count is an integer that travels through float registers. The transpose only moves
    // bits, and the cast below gives the integer back unchanged.
    __m128 levelCountBits = LoadRecordFloats<cull>(group[1]);
    __m128 t0 = LoadRecordFloats<cull>(group[2]);
    __m128 t1 = LoadRecordFloats<cull>(group[3]);
    _MM_TRANSPOSE4_PS(cullDistance, levelCountBits, t0, t1);
    const __m128i levelCount = _mm_castps_si128(levelCountBits);
    // Levels 0 and 1 are tested even for groups that lack them; PresentLevels removes those bits
    // further down.
    __m128i levels = _mm_or_si128(LevelBit(distance, t0, 0), LevelBit(distance, t1, 1));
    if (_mm_movemask_epi8(_mm_cmpgt_epi32(levelCount, _mm_set1_epi32(2))) != 0)
    {
        __m128 t2 = LoadRecordFloats<thresholds + 8>(group[0]);
        __m128 t3 = LoadRecordFloats<thresholds + 8>(group[1]);
        __m128 t4 = LoadRecordFloats<thresholds + 8>(group[2]);
        __m128 t5 = LoadRecordFloats<thresholds + 8>(group[3]);
        _MM_TRANSPOSE4_PS(t2, t3, t4, t5);
        levels = _mm_or_si128(levels, _mm_or_si128(_mm_or_si128(LevelBit(distance, t2, 2), LevelBit(distance, t3, 3)),
                                                   _mm_or_si128(LevelBit(distance, t4, 4), LevelBit(distance, t5, 5))));
        if (_mm_movemask_epi8(_mm_cmpgt_epi32(levelCount, _mm_set1_epi32(6))) != 0)
        {
            __m128 t6 = LoadRecordFloats<thresholds + 24>(group[0]);
            __m128 t7 = LoadRecordFloats<thresholds + 24>(group[1]);
            // Only the first two floats of each load are thresholds. The other two come from the
            // fields behind them and are there just to complete the transpose.
            __m128 unused0 = LoadRecordFloats<thresholds + 24>(group[2]);
            __m128 unused1 = LoadRecordFloats<thresholds + 24>(group[3]);
            _MM_TRANSPOSE4_PS(t6, t7, unused0, unused1);
            levels = _mm_or_si128(levels, _mm_or_si128(LevelBit(distance, t6, 6), LevelBit(distance, t7, 7)));
        }
    }
    // Culled: beyond the cull distance, or the start level at or past the
    // (clamped) level count.
    const __m128i culled = _mm_or_si128(_mm_castps_si128(_mm_cmpgt_ps(distance, cullDistance)),
                                        _mm_cmplt_epi32(levelCount, p.startPlusOne));
    levels = _mm_andnot_si128(culled, _mm_and_si128(_mm_and_si128(levels, PresentLevels(levelCount)), p.startWindow));
    // Keeps only the lowest set bit, which is the nearest allowed level: 0110 becomes 0010, and
    // zero stays zero for a culled group.
    const __m128i chosen = _mm_and_si128(levels, _mm_sub_epi32(_mm_setzero_si128(), levels));
    // A lane is at most 128, so neither saturating pack changes it, and the four masks end up in
    // the low four bytes.
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(chosen, chosen), _mm_setzero_si128());
    const int32_t four = _mm_cvtsi128_si32(bytes);
    std::memcpy(masks, &four, sizeof(four));
    _mm_storeu_ps(fades, _mm_setzero_ps());
    return true;
}
#endif
}

LODGroupManager::LODGroupManager() : m_Groups(kMemRenderer), m_CameraData(kMemRenderer)
{
    // Index 0 is a placeholder. Selection starts at 1, so mask 0 stays zero and CalculateLODFade
    // returns 0 for group 0.
    m_Groups.push_back(LODGroupRecord{});
}

LODGroupManager::~LODGroupManager()
{
    while (!m_CameraData.empty())
        DestroyCameraData(m_CameraData.size() - 1);
}

void LODGroupManager::DestroyCameraData(size_t index)
{
    TAVIX_DELETE(m_CameraData[index], kMemRenderer);
    // The last entry fills the gap, so the order is not kept and a loop that removes entries must
    // look at the same index again.
    m_CameraData[index] = m_CameraData.back();
    m_CameraData.resize_uninitialized(m_CameraData.size() - 1);
}

void LODGroupManager::CalculateLODMasks(const CameraLODParameters& parameters, const Camera* camera, float deltaTime,
                                        const uint8_t*& masks, const float*& fades, int32_t& count)
{
    CameraLODData* data = nullptr;
    // Cameras are matched by address only; the pointer is not followed here.
    for (CameraLODData* candidate : m_CameraData)
    {
        if (candidate->camera == camera)
        {
            data = candidate;
            break;
        }
    }
    if (data == nullptr)
    {
        data = TAVIX_NEW(CameraLODData, kMemRenderer)();
        data->camera = camera;
        data->masks = dynamic_array<uint8_t>(kMemRenderer);
        data->fades = dynamic_array<float>(kMemRenderer);
        m_CameraData.push_back(data);
    }
    // Groups may have been added since the arrays were sized: they follow the
    // record count, new entries starting unshown.
    const size_t groupCount = m_Groups.size();
    if (data->masks.size() != groupCount)
    {
        data->masks.resize_initialized(groupCount, 0);
        data->fades.resize_initialized(groupCount, 0.0f);
        data->masks[0] = 0;
        data->fades[0] = 0.0f;
    }
    // These point into the camera's own arrays, so they go stale when the group count changes or
    // the camera's data is destroyed. They are set before the early return below, so that a
    // repeated call still hands back the last result.
    masks = data->masks.data();
    fades = data->fades.data();
    count = static_cast<int32_t>(groupCount);

    const double now = GetTimeSinceStartup();
    // A second call for the same camera within a millisecond reuses the result. Running the
    // selection again would advance the animated fades twice for the same stretch of time.
    if (data->lastTime >= 0.0 && now - data->lastTime < 0.001)
        return;
    data->lastTime = now;

    // Half the view height at distance 1 for a perspective camera. A 60 degree field of view gives
    // 0.577 and, with bias 1, a scale of 1.155. Bias 2 halves the scale, so each level lasts to
    // twice the distance.
    const float s = parameters.orthographic ? parameters.orthographicSize
                                            : std::tan(parameters.fieldOfView * 0.5f * 3.14159265358979f / 180.0f);
    const float scale = 2.0f * s / lodBias;
    // The share of a full fade covered by this call: 0.1 seconds of a 0.5 second fade is 0.2.
    const float fadeStep = deltaTime / fadeDuration;
    const int32_t startLevel = maximumLODLevel;
    // The 128 only keeps the shift in range. With a start level of 8 or more, SelectLevel returns
    // from its forced or culled branch before it uses the mask.
    const uint32_t startMask = startLevel < kMaximumLODLevels ? 1u << startLevel : 128u;
    const LODGroupRecord* groups = m_Groups.data();
    uint8_t* groupMasks = data->masks.data();
    float* groupFades = data->fades.data();
    size_t g = 1;
#if defined(__SSE2__)
    if (startLevel >= 0 && startLevel < kMaximumLODLevels)
    {
        LODBlockParameters block;
        block.scaleSquared = _mm_set1_ps(scale * scale);
        block.x = _mm_set1_ps(parameters.position.x);
        block.y = _mm_set1_ps(parameters.position.y);
        block.z = _mm_set1_ps(parameters.position.z);
        block.orthographicDistance = _mm_set1_ps(scale);
        block.orthographic = parameters.orthographic;
        block.startWindow = _mm_set1_epi32(static_cast<int32_t>(~(startMask - 1u)));
        block.startPlusOne = _mm_set1_epi32(startLevel + 1);
        for (; g + 4 <= groupCount; g += 4)
        {
            // A refused block has written nothing, so SelectLevel below still finds the previous
            // masks and fades it needs to continue an animation.
            if (SelectPlainLevels4(groups + g, block, groupMasks + g, groupFades + g))
                continue;
            for (size_t i = g; i < g + 4; ++i)
                SelectLevel(groups[i], GroupDistance(groups[i], parameters, scale), startLevel, startMask, fadeStep,
                            groupMasks[i], groupFades[i]);
        }
    }
#endif
    // Takes the up to three groups left after the blocks, or all of them when the block path did
    // not run.
    for (; g < groupCount; ++g)
        SelectLevel(groups[g], GroupDistance(groups[g], parameters, scale), startLevel, startMask, fadeStep,
                    groupMasks[g], groupFades[g]);
}

// On entry mask and fade hold the result of the camera's previous call, and on return the new one.
// A forced mask is handled first, then culling, then the choice of level, and last the fade of
// that level.
void LODGroupManager::SelectLevel(const LODGroupRecord& group, float distance, int32_t startLevel, uint32_t startMask,
                                  float fadeStep, uint8_t& mask, float& fade) const
{
    // Kept before mask is overwritten, because the animated branches tell from it which transition
    // is starting or running.
    const uint32_t previous = mask;
    if (group.forcedMask != 0)
    {
        mask = static_cast<uint8_t>(group.forcedMask);
        fade = 0.0f;
        return;
    }
    // The clamp keeps the indices into thresholds and fadeModes inside their arrays, whatever
    // count the record holds.
    const int32_t levelCount = std::clamp(group.levelCount, 0, kMaximumLODLevels);
    if (startLevel >= levelCount || distance > group.cullDistance)
    {
        // Only a last level with an animated mode fades out; any other group disappears at once.
        if (levelCount == 0 || !IsAnimated(group.fadeModes[levelCount - 1]))
        {
            mask = 0;
            fade = 0.0f;
            return;
        }
        // The culled state gets the bit just above the last level. With three levels and a step of
        // 0.25, the mask goes from 4 to 12 with fade 1, stays 12 while fade falls through 0.75,
        // 0.5 and 0.25, and becomes 8 with fade 0.
        const uint32_t culled = 1u << levelCount;
        const uint32_t last = 1u << (levelCount - 1);
        if (fadeStep > 0.0f && previous == last)
        {
            mask = static_cast<uint8_t>(last | culled);
            fade = 1.0f;
        }
        else if (fadeStep > 0.0f && previous == static_cast<uint8_t>(last | culled))
        {
            fade -= fadeStep;
            if (fade <= 0.0f)
            {
                mask = static_cast<uint8_t>(culled);
                fade = 0.0f;
            }
        }
        else
        {
            // The last level was not on screen alone or already fading out, or no time passed, so
            // there is nothing to fade from.
            mask = static_cast<uint8_t>(culled);
            fade = 0.0f;
        }
        return;
    }

    uint32_t bit = startMask;
    int32_t level = startLevel;
    // A distance equal to a threshold moves on to the next level: thresholds 10, 20, 40 and
    // distance 20 give level 2, bit 4.
    while (level < levelCount && !(group.thresholds[level] > distance))
    {
        ++level;
        bit <<= 1;
    }
    // The distance is past the last threshold but not past the cull distance: nothing is shown,
    // and there is no fade.
    if (level >= levelCount)
    {
        mask = 0;
        fade = 0.0f;
        return;
    }
    const float threshold = group.thresholds[level];
    const uint32_t mode = group.fadeModes[level];
    const float width = AsFloat(mode);
    mask = static_cast<uint8_t>(bit);
    if (!(mode & 0x80000000u) && width > 0.0f)
    {
        // The fade band lies just inside the threshold. With threshold 20, width 4 and distance
        // 17, both levels show with fade 0.75, which falls to 0 as the distance nears 20.
        if (threshold - distance < width)
        {
            mask = static_cast<uint8_t>(bit | bit << 1);
            fade = (threshold - distance) / width;
        }
        else
            fade = 0.0f;
    }
    else if (mode == kLODFadeDistance)
    {
        // Progress through the level's own range: from 10 to 20, distance 15 gives 0.5. The mask
        // keeps its single bit, which is how CalculateLODFade tells this value from a cross-fade.
        const float start = level == 0 ? group.level0Start : group.thresholds[level - 1];
        fade = (distance - start) / (threshold - start);
    }
    else if (IsAnimated(mode))
    {
        // A step of zero ends a running transition at once, since mask already holds only the new
        // level.
        if (fadeStep <= 0.0f)
        {
            fade = 0.0f;
            return;
        }
        const uint32_t closer = bit >> 1;
        const uint32_t farther = bit << 1;
        // Moving away from the camera. Fade is the share of the closer level, so it starts at 1
        // and falls: from level 1 to 2 the mask goes from 2 to 6, then to 4 once fade reaches 0.
        if (mode == kLODFadeAnimatedBothWays && closer != 0)
        {
            if (previous == closer)
            {
                mask = static_cast<uint8_t>(bit | closer);
                fade = 1.0f;
                return;
            }
            if (previous == (bit | closer))
            {
                fade -= fadeStep;
                if (fade > 0.0f)
                    mask = static_cast<uint8_t>(bit | closer);
                else
                    fade = 0.0f;
                return;
            }
        }
        // Moving closer, or returning from the culled state, whose bit is also the next one up.
        // Fade starts at 0 and rises, again as the closer level's share. The range check matters
        // at level 7, where farther is 256 and its byte is 0, which would match a group that was
        // hidden before.
        if (previous == static_cast<uint8_t>(farther) && farther <= 0xFFu)
        {
            mask = static_cast<uint8_t>(bit | farther);
            fade = 0.0f;
        }
        else if (previous == static_cast<uint8_t>(bit | farther))
        {
            fade += fadeStep;
            if (fade < 1.0f)
                mask = static_cast<uint8_t>(bit | farther);
            else
                fade = 0.0f;
        }
        else
            fade = 0.0f;
    }
    else
        fade = 0.0f;
}

void LODGroupManager::GarbageCollectCameraData()
{
    const double now = GetTimeSinceStartup();
    for (size_t i = 0; i < m_CameraData.size();)
    {
        // A camera unused for longer than a whole fade has no transition worth continuing; it
        // starts afresh if it is used again. The index stays put after a removal because another
        // entry has moved into it.
        if (now - m_CameraData[i]->lastTime > fadeDuration)
            DestroyCameraData(i);
        else
            ++i;
    }
}

// Since data is matched by address, removing it keeps a later camera at the same address from
// taking over old masks and fades.
void LODGroupManager::RemoveCamera(const Camera* camera)
{
    for (size_t i = 0; i < m_CameraData.size(); ++i)
    {
        if (m_CameraData[i]->camera == camera)
        {
            DestroyCameraData(i);
            return;
        }
    }
}

// Zero means no fade, a negative value is progress within a single level, and a value between 0
// and 1 is the renderer's share in a cross-fade.
float CalculateLODFade(int32_t group, uint8_t rendererMask, const uint8_t* masks, const float* fades)
{
    if (rendererMask == 0)
        return 0.0f;
    const uint32_t groupMask = masks[group];
    const float fade = fades[group];
    // One or two bits set, tested by clearing the lowest: the build targets
    // processors without a population-count instruction, where std::popcount
    // is a call into the compiler's library for every visible renderer.
    const uint32_t aboveLowest = groupMask & (groupMask - 1u);
    if (groupMask != 0 && aboveLowest == 0)
        return fade < 0.0f ? 0.0f : -fade;
    const bool twoBits = aboveLowest != 0 && (aboveLowest & (aboveLowest - 1u)) == 0;
    // A renderer that belongs to both levels stays on through the change, so it does not fade.
    if (!twoBits || (rendererMask & groupMask) == groupMask)
        return 0.0f;
    // The higher bit is the farther level and the bit below it the closer one. With mask 6 and
    // fade 0.75, a renderer of bit 2 gets 0.75 and one of bit 4 gets 0.25.
    const uint32_t higher = std::bit_floor(groupMask);
    float v = fade;
    if ((rendererMask & (higher >> 1)) == 0)
        v = 1.0f - v;
    // Keeps the share away from 0, which would read as no fade, and from 0.5 and 1: 0 becomes
    // 0.0001, 0.5 becomes 0.4999 and 1 becomes 0.9999.
    return v <= 0.5f ? std::clamp(v, 0.0001f, 0.4999f) : std::clamp(v, 0.5001f, 0.9999f);
}

LODGroupManager* GetLODGroupManager()
{
    return s_LODGroupManager;
}

void CollectLODGroupManagers(const Camera&, dynamic_array<LODGroupManager*>& managers, bool)
{
    // The camera plays no part: the list is emptied and gets the single manager, a null entry
    // outside the manager's lifetime.
    managers.clear();
    managers.push_back(s_LODGroupManager);
}
