/*
 * Evaluates a clip's curves at a time, and creates and frees the memory this needs. EvaluateClip
 * fills one buffer in three adjacent runs, while EvaluateClipCurve finds the part a single index
 * falls in. Streamed curves take two steps: SeekStreamedClip brings the cached keys up to the
 * time, and the evaluating functions then read only that cache. Blocks come from the caller's
 * allocator, so a Destroy call needs the allocator its Create call was given.
 */
#include "Runtime/Director/Evaluation/ClipSampling.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Animation/AnimationClip.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#include <emmintrin.h>
#endif

namespace kinovar
{
namespace
{
// A frame begins with its time as a float and its key count as an int, four bytes each.
constexpr uint32_t kFrameHeaderBytes = 8;
// A key is a four-byte curve index followed by four float coefficients, 4 + 16 bytes.
constexpr uint32_t kKeyBytes = 20;

// 5 becomes 8, while 8 and 0 stay as they are. The padding lets the vector loops work in whole
// groups of four.
uint32_t RoundUpToFour(uint32_t count)
{
    return (count + 3u) & ~3u;
}

void ClearStreamedCache(ClipMemory& memory)
{
    const size_t lanes = RoundUpToFour(memory.m_KeyCount);
    if (lanes != 0)
    {
        std::memset(memory.m_KeyTime, 0, lanes * sizeof(float));
        std::memset(static_cast<void*>(memory.m_KeyCoefficients), 0, lanes * sizeof(float4));
    }
    memory.m_ReadPosition = 0;
    // Minus infinity lies before every finite time, so the next seek neither returns early nor
    // clears again, but reads from the first frame.
    memory.m_CachedTime = -std::numeric_limits<float>::infinity();
}

inline float ReadStreamFloat(const uint8_t* bytes)
{
    float value;
    // The stream is stored as 32-bit words; copying the bytes avoids reading a float through a
    // pointer to another type.
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

inline int32_t ReadStreamInt(const uint8_t* bytes)
{
    int32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

inline float Cubic(float a, float b, float c, float d, float delta)
{
    // Horner's form of a*t^3 + b*t^2 + c*t + d, with delta as t. For a = 1, b = 0, c = 2, d = 3
    // and delta 2 it gives 8 + 0 + 4 + 3 = 15.
    return d + delta * (c + delta * (b + delta * a));
}
}

uint32_t GetClipCurveCount(const Clip& clip)
{
    // Summed in 64 bits, so three large counts cannot wrap round to a small total and slip under
    // the limit; a total too large for 32 bits is held at the maximum.
    const uint64_t total = uint64_t(clip.m_StreamedClip.curveCount) + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.data.count;
    return total > UINT32_MAX ? UINT32_MAX : uint32_t(total);
}

uint32_t GetClipCurveCount(const ClipMuscleConstant& constant)
{
    const Clip* clip = constant.m_Clip.Get();
    return clip != nullptr ? GetClipCurveCount(*clip) : 0;
}

ClipMemory* CreateClipMemory(const Clip& clip, uint32_t curveCount, memory::Allocator& allocator)
{
    if (GetClipCurveCount(clip) > kMaxClipCurveCount)
        return nullptr;
    ClipMemory* memory = CreateBlobRecord<ClipMemory>(&allocator, 16);
    if (memory == nullptr)
        return nullptr;
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    const uint32_t sampledBefore = streamed + clip.m_DenseClip.m_CurveCount;
    // With 10 streamed and 5 dense curves, a request for 18 leaves 3 constants, and a request for
    // 12 leaves none. The next line also caps this by what the clip holds.
    const uint32_t constants = curveCount > sampledBefore ? curveCount - sampledBefore : 0;
    memory->m_ConstantCount = constants < clip.m_ConstantClip.data.count ? constants : clip.m_ConstantClip.data.count;
    memory->m_KeyCount = streamed;
    const uint32_t lanes = RoundUpToFour(streamed);
    if (lanes != 0)
    {
        // One block: the coefficients, then the times.
        void* keys = allocator.Allocate(size_t(lanes) * (sizeof(float4) + sizeof(float)), 16);
        if (keys == nullptr)
        {
            // The record is given back too, so a refusal leaves nothing allocated.
            allocator.Deallocate(memory);
            return nullptr;
        }
        memory->m_KeyCoefficients = static_cast<float4*>(keys);
        // The coefficients fill a multiple of 16 bytes, so the times behind them are 16-byte
        // aligned as well, which the aligned loads in EvaluateStreamedClip require.
        memory->m_KeyTime = reinterpret_cast<float*>(memory->m_KeyCoefficients + lanes);
    }
    ClearStreamedCache(*memory);
    return memory;
}

void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // This also releases m_KeyTime, which points into the same block and must not be freed on its
    // own.
    if (memory->m_KeyCoefficients != nullptr)
        allocator.Deallocate(memory->m_KeyCoefficients);
    allocator.Deallocate(memory);
}

ClipOutput* CreateClipOutput(uint32_t count, memory::Allocator& allocator)
{
    if (count > kMaxClipCurveCount)
        return nullptr;
    ClipOutput* output = CreateBlobRecord<ClipOutput>(&allocator);
    if (output == nullptr)
        return nullptr;
    if (count != 0)
    {
        output->m_Values = static_cast<float*>(allocator.Allocate(size_t(RoundUpToFour(count)) * sizeof(float), 16));
        if (output->m_Values == nullptr)
        {
            allocator.Deallocate(output);
            return nullptr;
        }
        // A dense part with nothing to sample leaves its values untouched, so a new buffer has to
        // hold defined numbers from the start.
        std::memset(output->m_Values, 0, size_t(RoundUpToFour(count)) * sizeof(float));
    }
    output->m_Count = count;
    return output;
}

ClipOutput* CreateClipOutputForClip(const Clip& clip, memory::Allocator& allocator)
{
    return CreateClipOutput(GetClipCurveCount(clip), allocator);
}

void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    if (output->m_Values != nullptr)
        allocator.Deallocate(output->m_Values);
    allocator.Deallocate(output);
}

void SeekStreamedClip(const StreamedClip& clip, float time, ClipMemory& memory)
{
    if (time == memory.m_CachedTime)
        return;
    // The cache keeps just the latest key of a curve, so it cannot step back. After a sample at
    // 2.0, a seek to 2.5 reads on from the saved position, while a seek to 1.5 starts over at byte
    // 0.
    if (time < memory.m_CachedTime)
        ClearStreamedCache(memory);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(clip.data.begin());
    const size_t size = size_t(clip.data.count) * sizeof(uint32_t);
    // In locals: the key stores could otherwise alias the memory's fields
    // and force a reload of each per key.
    float* const keyTime = memory.m_KeyTime;
    float4* const coefficients = memory.m_KeyCoefficients;
    const uint32_t curves = memory.m_KeyCount;
    size_t position = memory.m_ReadPosition;
    while (position + kFrameHeaderBytes <= size)
    {
        const float frameTime = ReadStreamFloat(bytes + position);
        // Written as a negation so that a frame time of NaN also ends the reading.
        if (!(frameTime <= time))
            break;
        const int32_t keyCount = ReadStreamInt(bytes + position + 4);
        // The loop condition has made sure that a whole header is left, so this subtraction cannot
        // wrap.
        const size_t keysLeft = (size - position - kFrameHeaderBytes) / kKeyBytes;
        // A frame running past the words ends the stream after its keys
        // that fit.
        const bool truncated = keyCount < 0 || size_t(keyCount) > keysLeft;
        // With 52 bytes left after the header, a frame announcing 4 keys has room for 2: those two
        // are cached and the stream ends. A negative count caches none.
        const size_t keys = truncated ? (keyCount < 0 ? 0 : keysLeft) : size_t(keyCount);
        const uint8_t* key = bytes + position + kFrameHeaderBytes;
        for (size_t k = 0; k < keys; ++k, key += kKeyBytes)
        {
            const uint32_t curve = uint32_t(ReadStreamInt(key));
            // A negative index turns into a huge unsigned one, so this single test keeps writes
            // inside the cache at both ends.
            if (curve >= curves)
                continue;
            // Frames are taken in stream order, so when several frames are passed at once a curve
            // ends up with the last key read for it.
            keyTime[curve] = frameTime;
            std::memcpy(static_cast<void*>(coefficients + curve), key + 4, sizeof(float4));
        }
        if (truncated)
        {
            // At the end position the loop condition fails, so later seeks read nothing more until
            // an earlier time clears the cache.
            position = size;
            break;
        }
        // A frame with 3 keys takes 8 + 60 = 68 bytes.
        position += kFrameHeaderBytes + keys * kKeyBytes;
    }
    memory.m_ReadPosition = uint32_t(position);
    memory.m_CachedTime = time;
}

// Expects SeekStreamedClip to have run for the same time; it reads no stream data itself. A curve
// without a key so far has zero coefficients and gives 0.
void EvaluateStreamedClip(const ClipMemory& memory, float time, float* output, uint32_t count)
{
    if (count > memory.m_KeyCount)
        count = memory.m_KeyCount;
    const float* keyTime = memory.m_KeyTime;
    const float4* coefficients = memory.m_KeyCoefficients;
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128 x = _mm_set1_ps(time);
    for (; i + 4 <= count; i += 4)
    {
        __m128 a = _mm_load_ps(&coefficients[i].x);
        __m128 b = _mm_load_ps(&coefficients[i + 1].x);
        __m128 c = _mm_load_ps(&coefficients[i + 2].x);
        __m128 d = _mm_load_ps(&coefficients[i + 3].x);
        // Four curves' (a, b, c, d) rows to a, b, c, d columns.
        _MM_TRANSPOSE4_PS(a, b, c, d);
        // The four curves may have had their last keys at different times, so each lane subtracts
        // its own.
        const __m128 delta = _mm_sub_ps(x, _mm_load_ps(keyTime + i));
        __m128 value = _mm_add_ps(b, _mm_mul_ps(delta, a));
        value = _mm_add_ps(c, _mm_mul_ps(delta, value));
        value = _mm_add_ps(d, _mm_mul_ps(delta, value));
        // Stored unaligned, because output may be any float pointer, unlike the cache.
        _mm_storeu_ps(output + i, value);
    }
#endif
    // Takes what the groups of four leave, such as the last two of six curves, or the whole range
    // without SSE2.
    for (; i < count; ++i)
    {
        const float4& k = coefficients[i];
        output[i] = Cubic(k.x, k.y, k.z, k.w, time - keyTime[i]);
    }
}

float EvaluateStreamedClipCurve(const ClipMemory& memory, float time, uint32_t index)
{
    if (index >= memory.m_KeyCount)
        return 0.0f;
    const float4& k = memory.m_KeyCoefficients[index];
    return Cubic(k.x, k.y, k.z, k.w, time - memory.m_KeyTime[index]);
}

// With begin time 0 and rate 30, time 0.25 gives u = 7.5, so the frames are 7 and 8 and the
// fraction is 0.5, as long as frame 8 exists.
bool FindDenseClipFrames(const DenseClip& clip, float time, uint32_t& frame0, uint32_t& frame1, float& fraction)
{
    // No frames (a frame index of -1) or fewer samples than announced: the
    // part samples nothing.
    if (clip.m_FrameCount <= 0 || clip.m_CurveCount == 0 ||
        uint64_t(clip.m_SampleArray.count) < uint64_t(clip.m_FrameCount) * clip.m_CurveCount)
        return false;
    const float u = (time - clip.m_BeginTime) * clip.m_SampleRate;
    float whole = 0.0f;
    fraction = std::modf(u, &whole);
    const int64_t last = clip.m_FrameCount - 1;
    // Only whether the frame lies before the first, inside, or past the last
    // matters; clamping first keeps the conversion defined.
    const int64_t n = whole != whole ? 0 : (whole < -1.0f ? -1 : (whole > float(last) + 1.0f ? last + 1 : int64_t(whole)));
    // Past the end both frames become the last one, so their difference is zero and the fraction
    // has no effect. With last = 10 and u = 12.25, n is held at 11 and both frames are 10.
    frame0 = uint32_t(n < 0 ? 0 : (n > last ? last : n));
    frame1 = uint32_t(n + 1 <= 0 ? 0 : (n + 1 > last ? last : n + 1));
    return true;
}

void SampleDenseClip(const DenseClip& clip, float time, float* output, uint32_t count)
{
    uint32_t frame0, frame1;
    float fraction;
    if (!FindDenseClipFrames(clip, time, frame0, frame1, fraction))
        return;
    if (count > clip.m_CurveCount)
        count = clip.m_CurveCount;
    // Samples lie frame by frame, one value per curve: with 3 curves, curve 2 of frame 7 is sample
    // 7 * 3 + 2 = 23. Rows a and b may be the same row, which is fine as neither is written.
    const float* __restrict a = clip.m_SampleArray.begin() + size_t(frame0) * clip.m_CurveCount;
    const float* __restrict b = clip.m_SampleArray.begin() + size_t(frame1) * clip.m_CurveCount;
    float* __restrict out = output;
    uint32_t c = 0;
#if defined(__SSE2__)
    const __m128 f = _mm_set1_ps(fraction);
    // Loads and stores are unaligned, since a row can start at any float and EvaluateClip passes
    // an output shifted by the streamed count.
    for (; c + 4 <= count; c += 4)
    {
        const __m128 first = _mm_loadu_ps(a + c);
        _mm_storeu_ps(out + c, _mm_add_ps(first, _mm_mul_ps(f, _mm_sub_ps(_mm_loadu_ps(b + c), first))));
    }
#endif
    for (; c < count; ++c)
        out[c] = a[c] + fraction * (b[c] - a[c]);
}

float SampleDenseClipCurve(const DenseClip& clip, float time, uint32_t index, float fallback)
{
    uint32_t frame0, frame1;
    float fraction;
    if (index >= clip.m_CurveCount || !FindDenseClipFrames(clip, time, frame0, frame1, fraction))
        return fallback;
    const float a = clip.m_SampleArray[uint32_t(size_t(frame0) * clip.m_CurveCount + index)];
    const float b = clip.m_SampleArray[uint32_t(size_t(frame1) * clip.m_CurveCount + index)];
    return a + fraction * (b - a);
}

void CopyConstantClip(const ConstantClip& clip, float* output, uint32_t count)
{
    if (count > clip.data.count)
        count = clip.data.count;
    // An empty array may have no storage, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (count != 0)
        std::memcpy(output, clip.data.begin(), size_t(count) * sizeof(float));
}

float GetConstantClipCurve(const ConstantClip& clip, uint32_t index)
{
    return index < clip.data.count ? clip.data[index] : 0.0f;
}

void EvaluateClip(const Clip& clip, float time, ClipMemory& memory, ClipOutput& output)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    const uint32_t dense = clip.m_DenseClip.m_CurveCount;
    const uint32_t count = output.m_Count;
    if (streamed != 0)
    {
        // Must come before the evaluation, which would otherwise use the keys of the previous
        // time.
        SeekStreamedClip(clip.m_StreamedClip, time, memory);
        EvaluateStreamedClip(memory, time, output.m_Values, streamed < count ? streamed : count);
    }
    // With 5 streamed and 3 dense curves, the dense values land in 5 to 7 and the constants start
    // at 8. The count check also keeps count - streamed from wrapping.
    if (dense != 0 && count > streamed)
        SampleDenseClip(clip.m_DenseClip, time, output.m_Values + streamed, count - streamed);
    const uint64_t firstConstant = uint64_t(streamed) + dense;
    if (memory.m_ConstantCount != 0 && count > firstConstant)
    {
        // Limited both by the space left in the buffer and by the constants the memory was created
        // for, so a smaller request copies fewer than the clip has.
        const uint64_t room = count - firstConstant;
        CopyConstantClip(clip.m_ConstantClip, output.m_Values + firstConstant,
                         uint32_t(room < memory.m_ConstantCount ? room : memory.m_ConstantCount));
    }
}

float EvaluateClipCurve(const Clip& clip, float time, ClipMemory& memory, uint32_t index)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (index < streamed)
    {
        SeekStreamedClip(clip.m_StreamedClip, time, memory);
        return EvaluateStreamedClipCurve(memory, time, index);
    }
    // Index is at least streamed here, so this cannot wrap. With 5 streamed and 3 dense curves,
    // index 9 becomes 4, which is past the dense part and reads constant 1.
    const uint32_t dense = index - streamed;
    if (dense < clip.m_DenseClip.m_CurveCount)
        return SampleDenseClipCurve(clip.m_DenseClip, time, dense, 0.0f);
    return GetConstantClipCurve(clip.m_ConstantClip, dense - clip.m_DenseClip.m_CurveCount);
}

AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet& set, bool useStoredCount, memory::Allocator& allocator)
{
    AnimationSetMemory* memory = CreateBlobRecord<AnimationSetMemory>(&allocator);
    if (memory == nullptr)
        return nullptr;
    // Carries a failed allocation past the remaining steps to the single clean-up at the end.
    bool refused = false;
    if (set.m_ClipCount != 0)
    {
        memory->m_ClipMemory = static_cast<ClipMemory**>(allocator.Allocate(set.m_ClipCount * sizeof(ClipMemory*), alignof(ClipMemory*)));
        refused = memory->m_ClipMemory == nullptr;
        // Slots are nulled before any is filled, so DestroyAnimationSetMemory can walk a partly
        // built array; DestroyClipMemory ignores null.
        for (uint32_t i = 0; !refused && i < set.m_ClipCount; ++i)
            memory->m_ClipMemory[i] = nullptr;
        // A count of 0 after a refusal keeps the clean-up loop away from the array that was not
        // allocated.
        memory->m_ClipCount = refused ? 0 : set.m_ClipCount;
    }
    uint32_t largest = 0;
    for (uint32_t i = 0; !refused && i < memory->m_ClipCount; ++i)
    {
        const AnimationSetClip& entry = set.m_ClipArray[i];
        const ClipMuscleConstant* muscle = entry.m_Clip != nullptr ? entry.m_Clip->GetClipMuscleConstant() : nullptr;
        const Clip* clip = muscle != nullptr ? muscle->m_Clip.Get() : nullptr;
        // The slot stays null rather than being closed up, so index i means the same entry in the
        // set and in its memory.
        if (clip == nullptr)
            continue;
        const uint32_t count = useStoredCount ? entry.m_CurveCount : GetClipCurveCount(*clip);
        memory->m_ClipMemory[i] = CreateClipMemory(*clip, count, allocator);
        // A clip too large to play keeps no memory; it contributes nothing.
        if (memory->m_ClipMemory[i] != nullptr && count > largest)
            largest = count;
    }
    if (!refused)
    {
        // One buffer serves the whole set: clips of 10, 40 and 25 curves share one of 40 values,
        // so evaluating the next clip overwrites the last one's. With no playable clip the output
        // still exists, with a count of 0.
        memory->m_ClipOutput = CreateClipOutput(largest, allocator);
        refused = memory->m_ClipOutput == nullptr;
    }
    if (refused)
    {
        DestroyAnimationSetMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    for (uint32_t i = 0; i < memory->m_ClipCount; ++i)
        DestroyClipMemory(memory->m_ClipMemory[i], allocator);
    if (memory->m_ClipMemory != nullptr)
        allocator.Deallocate(memory->m_ClipMemory);
    DestroyClipOutput(memory->m_ClipOutput, allocator);
    // Freed last, because the clip memories, their array and the output are reached through it.
    allocator.Deallocate(memory);
}
}
