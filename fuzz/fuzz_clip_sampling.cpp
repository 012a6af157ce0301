// Clip sampling over fuzzed clip data: streamed words, dense sizes and
// samples, constants, and a muscle constant's property-to-curve map, sampled
// at fuzzed times forward, backward and one curve at a time, with the root
// motion read from it. No sanitizer report, no read outside the parts.
//
// Input (little-endian): flags (bit 0 the clip loops), S and D (16-bit),
// the dense frame count (32-bit), sample rate and begin time (floats), the
// sample, constant, word and requested-curve counts (16-bit each), the time
// count (8-bit), then the samples, constants, words and times as announced
// (zeros where the input ends), then {property (8-bit), curve (16-bit)}
// pairs for the muscle constant's m_IndexArray.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Director/Evaluation/ClipRootMotion.h"
#include "Runtime/Director/Evaluation/ClipSampling.h"
#include "Runtime/Director/Evaluation/ClipTime.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/Director/Memory/MotionOutput.h"

namespace
{
class ClipSamplingFuzzInput
{
public:
    ClipSamplingFuzzInput(const uint8_t* data, size_t size) : m_Cursor(data), m_End(data + size) {}
    template<class T>
    T Take()
    {
        T value{};
        if (size_t(m_End - m_Cursor) >= sizeof(T))
        {
            std::memcpy(&value, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            m_Cursor = m_End;
        return value;
    }
    bool Empty() const { return m_Cursor == m_End; }

private:
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
};

template<class T>
void FillClipSamplingArray(kinovar::BlobArray<T>& array, uint32_t count, ClipSamplingFuzzInput& input,
                           kinovar::memory::Allocator& blocks)
{
    kinovar::ResizeBlobArray(array, count, &blocks);
    for (uint32_t i = 0; i < array.count; ++i)
        array[i] = input.Take<T>();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Started = (InitializeMemory(), true);
    (void)s_Started;
    ClipSamplingFuzzInput input(data, size);
    const uint8_t flags = input.Take<uint8_t>();
    kinovar::memory::ChainedAllocator blocks;
    kinovar::Clip* clip = kinovar::CreateBlobRecord<kinovar::Clip>(&blocks);
    kinovar::ClipMuscleConstant* constant = kinovar::CreateBlobRecord<kinovar::ClipMuscleConstant>(&blocks, 16);
    constant->m_Clip.Set(clip);
    constant->m_LoopTime = (flags & 1) != 0;
    constant->m_LoopBlendOrientation = (flags & 2) != 0;
    constant->m_LoopBlendPositionXZ = (flags & 4) != 0;
    constant->m_KeepOriginalOrientation = (flags & 8) != 0;
    clip->m_StreamedClip.curveCount = input.Take<uint16_t>();
    clip->m_DenseClip.m_CurveCount = input.Take<uint16_t>();
    clip->m_DenseClip.m_FrameCount = input.Take<int32_t>();
    clip->m_DenseClip.m_SampleRate = input.Take<float>();
    clip->m_DenseClip.m_BeginTime = input.Take<float>();
    const uint16_t samples = input.Take<uint16_t>();
    const uint16_t constants = input.Take<uint16_t>();
    const uint16_t words = input.Take<uint16_t>();
    const uint16_t requested = input.Take<uint16_t>();
    const uint8_t timeCount = input.Take<uint8_t>();
    FillClipSamplingArray(clip->m_DenseClip.m_SampleArray, samples, input, blocks);
    FillClipSamplingArray(clip->m_ConstantClip.data, constants, input, blocks);
    FillClipSamplingArray(clip->m_StreamedClip.data, words, input, blocks);
    std::vector<float> times(timeCount);
    for (float& time : times)
        time = input.Take<float>();
    // Start and stop values for every curve the map may name.
    kinovar::ResizeBlobArray(constant->m_ValueArrayDelta, 64, &blocks);
    while (!input.Empty())
    {
        const uint8_t property = input.Take<uint8_t>();
        constant->m_IndexArray[property % kinovar::ClipMuscleConstant::kPropertyCount] = input.Take<int16_t>();
    }

    kinovar::memory::KinovarAllocator allocator(kMemAnimation);
    kinovar::ClipMemory* memory = kinovar::CreateClipMemory(*clip, requested, allocator);
    kinovar::ClipOutput* output = kinovar::CreateClipOutputForClip(*clip, allocator);
    if (memory != nullptr && output != nullptr)
    {
        // Forward in input order, then backward.
        for (size_t pass = 0; pass < 2; ++pass)
        {
            for (size_t i = 0; i < times.size(); ++i)
            {
                const float time = pass == 0 ? times[i] : times[times.size() - 1 - i];
                kinovar::EvaluateClip(*clip, time, *memory, *output);
                const uint32_t curves = kinovar::GetClipCurveCount(*clip);
                for (uint32_t c = 0; c < curves && c < 64; ++c)
                    (void)kinovar::EvaluateClipCurve(*clip, time, *memory, c);
            }
        }
        kinovar::MotionOutput motion;
        for (size_t i = 0; i + 1 < times.size(); ++i)
        {
            kinovar::ClipMotionInput motionInput;
            motionInput.prevNormalizedTime = times[i];
            motionInput.normalizedTime = times[i + 1];
            motionInput.speed = (flags & 16) != 0 ? -1.0f : 1.0f;
            kinovar::EvaluateGenericRootMotion(*constant, motionInput, motion, *memory);
            kinovar::SamplePreviousHumanoidX(*constant, motionInput, motion, *memory);
            (void)kinovar::SampleGoalX(*constant, *memory, uint32_t(i % 4), times[i]);
        }
    }
    kinovar::DestroyClipMemory(memory, allocator);
    kinovar::DestroyClipOutput(output, allocator);
    return 0;
}
