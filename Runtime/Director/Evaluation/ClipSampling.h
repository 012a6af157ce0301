#pragma once
// Sampling a clip's curves (the Clip of its muscle constant) at a clip time.
// Curves 0..S-1 are streamed (cubic keys read forward through time), S..
// S+D-1 dense (evenly spaced frames), the rest constant.
//
// A ClipMemory makes streamed sampling incremental: the last key of every
// streamed curve and the read position in the key stream, so forward play
// reads only the frames passed since the previous sample; an earlier time
// restarts from the first frame with an empty cache (as a fresh memory). It
// belongs to one clip playable and one thread at a time. A ClipOutput is the
// curve buffer, one float per curve.
//
// Clip data comes from files: a key whose curve index is outside 0..S-1 is
// skipped, reading stops at the end of the words (a frame or key count
// running past them ends the stream; the cache keeps what it has), a dense
// part with no frames or fewer samples than it announces samples nothing
// (its curves keep the buffer's values), and no write goes past the buffer.
// Per-frame calls (EvaluateClip, EvaluateClipCurve) allocate nothing and
// lock nothing.

#include <cstdint>

#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Director/Memory/AnimationSet.h"

namespace kinovar
{
enum : uint32_t
{
    // The most curves a clip may have to be played: the animation set's
    // curve maps are 16-bit. Memories and buffers for more are refused.
    kMaxClipCurveCount = 32767,
};

struct ClipMemory
{
    // The streamed cache, one entry per curve (rounded up to four): the key
    // times, and the cubics' coefficients (a, b, c, d) as the stream holds
    // them, so a key is cached with one copy.
    float* m_KeyTime = nullptr;
    float4* m_KeyCoefficients = nullptr;
    uint32_t m_KeyCount = 0;
    float m_CachedTime = 0.0f;
    // Byte offset of the first frame not yet read.
    uint32_t m_ReadPosition = 0;
    // Constant curves EvaluateClip copies.
    uint32_t m_ConstantCount = 0;
};

struct ClipOutput
{
    uint32_t m_Count = 0;
    float* m_Values = nullptr;
};

// S + D + the constant count of the constant's clip (0 without one).
uint32_t GetClipCurveCount(const ClipMuscleConstant& constant);
uint32_t GetClipCurveCount(const Clip& clip);

// For a clip whose requested curves (its sampled count) reach curveCount:
// the constant curves copied are those of the request past S + D. Null when
// refused.
ClipMemory* CreateClipMemory(const Clip& clip, uint32_t curveCount, memory::Allocator& allocator);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator);
// count zeros (no storage for 0); null when refused.
ClipOutput* CreateClipOutput(uint32_t count, memory::Allocator& allocator);
ClipOutput* CreateClipOutputForClip(const Clip& clip, memory::Allocator& allocator);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator);

// Every curve at the clip time: streamed, dense, then the memory's constant
// count of constants.
void EvaluateClip(const Clip& clip, float time, ClipMemory& memory, ClipOutput& output);
// Curve index at the clip time; 0 for an index past the clip's curves.
float EvaluateClipCurve(const Clip& clip, float time, ClipMemory& memory, uint32_t index);

// The steps behind them.
void SeekStreamedClip(const StreamedClip& clip, float time, ClipMemory& memory);
void EvaluateStreamedClip(const ClipMemory& memory, float time, float* output, uint32_t count);
float EvaluateStreamedClipCurve(const ClipMemory& memory, float time, uint32_t index);
// The two frames around the time and the fraction between them; false when
// the part has nothing to sample.
bool FindDenseClipFrames(const DenseClip& clip, float time, uint32_t& frame0, uint32_t& frame1, float& fraction);
void SampleDenseClip(const DenseClip& clip, float time, float* output, uint32_t count);
float SampleDenseClipCurve(const DenseClip& clip, float time, uint32_t index, float fallback);
void CopyConstantClip(const ConstantClip& clip, float* output, uint32_t count);
float GetConstantClipCurve(const ConstantClip& clip, uint32_t index);

// An Animator's sampling memory for a set: per entry with clip data, its
// clip memory for the entry's stored curve count (useStoredCount) or its
// clip's own; one buffer for the largest. Null when refused.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet& set, bool useStoredCount, memory::Allocator& allocator);
void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& allocator);
}
