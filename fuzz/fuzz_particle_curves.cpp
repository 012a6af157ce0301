// Stored particle parameters read from untrusted bytes, then used the way the
// modules use them: a MinMaxCurve and a MinMaxGradient through one of the
// three read kinds, evaluated at fuzzed (t, r), every range query, both
// integrations of both polynomial forms, the gradient tables, and the cubic
// solver on fuzzed doubles (NaN, infinities, huge values). Nothing may read
// outside the keys, trip the sanitizers (float-cast-overflow included) or
// loop without end. Layout: fuzz/ParticleFuzzSupport.h.

#include <cstring>

#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "fuzz/ParticleFuzzSupport.h"

namespace
{
// Cuts the stream into 64-byte blocks so that values can straddle a block edge. A 130-byte stream
// gives blocks at 0, 64 and 128, the last holding only 2 bytes; the size passed along marks the
// real end.
template<class Kind>
void ReadParameters(const uint8_t* data, size_t size, FuzzParticleParameters& out)
{
    const size_t kBlockSize = 64;
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < size; at += kBlockSize)
        blocks.push_back(const_cast<uint8_t*>(data) + at);
    MemoryCacherReadBlocks source(blocks.data(), size, kBlockSize);
    Kind transfer(0, kMemSerialization);
    transfer.GetCachedReader().InitRead(source, 0, size);
    TransferRoot(transfer, out, "FuzzParticleParameters");
    transfer.GetCachedReader().End();
}

// Same block layout, but the read is guided by a type tree. The tree is generated from a default
// object of the same type, so it describes the current layout and only the values come from the
// input.
void ReadParametersVersioned(const uint8_t* data, size_t size, FuzzParticleParameters& out)
{
    FuzzParticleParameters layout;
    TypeTree tree;
    GenerateTypeTree(layout, "FuzzParticleParameters", tree, 0);
    const size_t kBlockSize = 64;
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < size; at += kBlockSize)
        blocks.push_back(const_cast<uint8_t*>(data) + at);
    MemoryCacherReadBlocks source(blocks.data(), size, kBlockSize);
    VersionedRead transfer;
    transfer.InitRead(tree.Root(), 0, size, 0, kMemSerialization).InitRead(source, 0, size);
    TransferRoot(transfer, out, "FuzzParticleParameters");
    transfer.GetCachedReader().End();
}

template<class Form>
float UseForms(Form maxForm, Form minForm, float t)
{
    // Integration changes a form in place, so the single and the double integral each need their
    // own copy. The plain Evaluate calls must also come before it.
    Form maxTwice = maxForm, minTwice = minForm;
    float sum = maxForm.Evaluate(t) + minForm.Evaluate(t);
    IntegrateFormPair(maxForm, minForm);
    DoubleIntegrateFormPair(maxTwice, minTwice);
    float low, high;
    FindIntegratedRangePair(maxForm, minForm, low, high);
    sum += low + high + maxForm.EvaluateIntegrated(t);
    FindDoubleIntegratedRangePair(maxTwice, minTwice, low, high);
    return sum + low + high + minTwice.EvaluateDoubleIntegrated(t);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The copies below read 1 + 64 + 32 = 97 bytes, so the header size must cover at least that
    // much. It also makes size nonzero for the modulo in the sample loop.
    if (size < kParticleCurvesHeaderSize)
        return 0;
    float samples[16];
    double coefficients[4];
    // Copied rather than cast because data + 1 need not be aligned for a float; any bit pattern
    // may result.
    std::memcpy(samples, data + 1, sizeof(samples));
    std::memcpy(coefficients, data + 1 + sizeof(samples), sizeof(coefficients));
    const uint8_t* stream = data + kParticleCurvesHeaderSize;
    const size_t streamSize = size - kParticleCurvesHeaderSize;

    FuzzParticleParameters p;
    switch (data[0] % 3)
    {
        case 0: ReadParameters<BinaryRead>(stream, streamSize, p); break;
        case 1: ReadParameters<BinaryReadSwapped>(stream, streamSize, p); break;
        default: ReadParametersVersioned(stream, streamSize, p); break;
    }

    // Writing to volatile variables keeps the compiler from dropping the calls whose results are
    // otherwise unused.
    volatile float sink = 0.0f;
    volatile uint32_t colors = 0;
    float low, high;
    p.curve.GetScalarRange(low, high);
    sink = sink + low + high;
    p.curve.GetIntegratedRange(low, high);
    sink = sink + low + high;
    p.curve.GetDoubleIntegratedRange(low, high);
    sink = sink + low + high;
    sink = sink + float(p.curve.FitsPiecewise());
    PiecewiseCubic maxPiecewise, minPiecewise;
    // Runs whatever FitsPiecewise returned, and both results are evaluated below, so they have to
    // be usable for every curve.
    p.curve.BuildPiecewise(maxPiecewise, minPiecewise);
    MergedGradient maxTable, minTable;
    p.gradient.PrepareTables(maxTable, minTable);
    // Outside the two-gradient state the maximum table stands in for the minimum, so both tables
    // passed to EvaluateFromTables hold the same gradient.
    if (p.gradient.GetEffectiveState() != kMMGTwoGradients)
        minTable = maxTable;
    // Each round uses one (t, r) pair: round 3 takes samples 6 and 7. The gradient weight, 0 to
    // 255, reuses a header byte.
    for (int i = 0; i < 8; ++i)
    {
        const float t = samples[2 * i];
        const float r = samples[2 * i + 1];
        sink = sink + p.curve.Evaluate(t, r) + p.curve.EvaluateKeyed(t, r);
        sink = sink + UseForms(p.curve.GetMaxForm(), p.curve.GetMinForm(), t);
        sink = sink + UseForms(maxPiecewise, minPiecewise, t);
        const uint32_t weight = uint32_t(data[i % size]);
        colors = colors + p.gradient.Evaluate(t, weight) + p.gradient.EvaluateFromTables(maxTable, minTable, t, weight);
    }
    float roots[3];
    const int count = SolveCubic(coefficients[0], coefficients[1], coefficients[2], coefficients[3], roots);
    // Only the first count entries of roots are read, as the array starts uninitialised; count
    // must stay within 3.
    for (int i = 0; i < count; ++i)
        sink = sink + roots[i];
    return 0;
}
