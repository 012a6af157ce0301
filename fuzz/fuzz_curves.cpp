// Stored curves and gradients read from untrusted bytes and then evaluated:
// whatever the keys hold (any count, unsorted or equal times, NaN and
// infinite values or slopes, any wrap mode, any gradient key count), reading
// and evaluation stay inside the keys and never trip the sanitizers.
// Input: one mode byte (bit 0: byte-swapped read), eight floats of times to
// evaluate at, then the stream of one AnimationCurve and one GradientNEW.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
struct StoredCurves
{
    AnimationCurve m_Curve;
    GradientNEW m_Gradient;

    static const char* GetTypeString() { return "StoredCurves"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_Gradient, "m_Gradient");
    }
};

template<class Kind>
void Read(const uint8_t* data, size_t size, StoredCurves& curves)
{
    const size_t kBlockSize = 64;
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < size; at += kBlockSize)
        blocks.push_back(const_cast<uint8_t*>(data) + at);
    MemoryCacherReadBlocks source(blocks.data(), size, kBlockSize);
    Kind transfer(0, kMemSerialization);
    transfer.GetCachedReader().InitRead(source, 0, size);
    TransferRoot(transfer, curves, "StoredCurves");
    transfer.GetCachedReader().End();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t kHeader = 1 + 8 * sizeof(float);
    if (size <= kHeader)
        return 0;
    float times[8];
    std::memcpy(times, data + 1, sizeof(times));

    StoredCurves curves;
    if (data[0] & 1)
        Read<BinaryReadSwapped>(data + kHeader, size - kHeader, curves);
    else
        Read<BinaryRead>(data + kHeader, size - kHeader, curves);

    MergedGradient merged;
    MergedGradient::Build(curves.m_Gradient, merged);
    volatile float sink = 0.0f;
    volatile uint32_t colors = 0;
    for (float t : times)
    {
        sink = sink + curves.m_Curve.Evaluate(t) + curves.m_Curve.EvaluateUncached(t);
        colors = colors + curves.m_Gradient.Evaluate(t).GetUInt32();
        const uint32_t time16 = GradientNEW::ConvertTime(t);
        colors = colors + MergedGradient::Evaluate(merged, time16).GetUInt32() +
                 curves.m_Gradient.Evaluate(time16).GetUInt32();
    }
    return 0;
}
