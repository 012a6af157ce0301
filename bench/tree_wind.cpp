// 1,000 advances of one tree wind (gusts off, a direction and strength
// change under way, every curve non-zero) against the bare formula loop:
// the same responses, curve samples, oscillators and sixteen vectors
// written by one plain function over local arrays, same run. Goal: the
// model at most 1.2 x the bare loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "Runtime/Mesh/SpeedTreeWind.h"

namespace
{
// Times two loops that each make 1,000 wind advances per iteration on a clock rising 0.0016 s a
// step. BareWind is the yardstick: its Advance eases direction and strength, derives one clamped
// strength w, samples ten-point curves with it, integrates ten phases and writes sixteen vectors.
// The other loop drives SpeedTreeWind from the same parameter table towards the same direction and
// strength. State carries over from step to step, so time must not run backwards.
constexpr int kAdvances = 1000;

// Gives parameter i the value 0.25 + 0.001 * i, so P[104] is 0.354 and neighbouring curve points
// differ by 0.001. Each entry is positive, which keeps the zero branches of Advance untaken.
void FillWindParameters(float* P)
{
    for (int i = 0; i < SpeedTreeWind::kParameterCount; ++i)
        P[i] = 0.25f + 0.001f * float(i);
}

struct BareWind
{
    float P[SpeedTreeWind::kParameterCount];
    // The directions are unit vectors, with mid halfway round the quarter turn from start to
    // target.
    float d[3] = {1, 0, 0}, start[3] = {1, 0, 0}, mid[3] = {0.7071f, 0.7071f, 0}, target[3] = {0, 1, 0};
    double dStart = 0.0, dEnd = 3.0, sStart = 0.0, sEnd = 2.0;
    float s = 0.0f, sFrom = 0.0f, sTo = 0.8f, offset[2] = {0, 0}, times[10] = {};
    double last = 0.0;
    float out[16][4] = {};

    // Reads a curve of ten points starting at P[first], with w from 0 to 1 spread over its nine
    // segments. For w = 0.5, scaled is 4.5, so the result is the average of points 4 and 5. A
    // negative w would index before the curve; Advance clamps it first.
    float Curve(int first, float w) const
    {
        const float scaled = 9.0f * w;
        const int i = int(scaled);
        // At w = 1 the index is 9, and interpolating from there would read P[first + 10], which
        // lies past this curve.
        if (i > 8)
            return P[first + 9];
        const float f = scaled - float(i);
        return P[first + i] * (1.0f - f) + P[first + i + 1] * f;
    }
    void Advance(double t)
    {
        const float dt = float(t - last);
        last = t;
        const float h = std::clamp(float((t - dStart) / (dEnd - dStart)), 0.0f, 1.0f);
        // Averages a linear ramp and a smoothstep. For h = 0.25 that is 0.125 + 0.078, so k is
        // about 0.203.
        const float k = 0.5f * h + 0.5f * h * h * (3.0f - 2.0f * h);
        float length = 0.0f;
        for (int c = 0; c < 3; ++c)
        {
            // The first half of k runs from start to mid and the second from mid to target; k =
            // 0.25 is halfway to mid.
            d[c] = k < 0.5f ? start[c] + (mid[c] - start[c]) * 2.0f * k : mid[c] + (target[c] - mid[c]) * 2.0f * (k - 0.5f);
            length += d[c] * d[c];
        }
        // Blending unit vectors cuts the corner and shortens d, so it is scaled back to unit
        // length.
        length = std::sqrt(length);
        for (float& c : d)
            c = length > 0.0f ? c / length : 0.0f;
        const float v = std::clamp(float((t - sStart) / (sEnd - sStart)), 0.0f, 1.0f);
        const float b = v * v * (3.0f - 2.0f * v);
        s = sTo * b + sFrom * (1.0f - b);
        const float w = std::clamp(s, 0.0f, 1.0f);
        offset[0] += dt * P[320] * d[0] * w;
        offset[1] += dt * P[320] * d[1] * w;
        // Each phase adds up its own rate curve, at P[4], P[14] and so on to P[94]. Summing rate
        // times dt keeps a phase continuous while the strength changes; rate times total time
        // would jump.
        for (int n = 0; n < 10; ++n)
            times[n] += dt * Curve(4 + 10 * n, w);
        const float bv[3] = {d[0], d[1] + P[2], d[2]};
        const float bl = std::sqrt(bv[0] * bv[0] + bv[1] * bv[1] + bv[2] * bv[2]);
        float a[3];
        for (int c = 0; c < 3; ++c)
            a[c] = P[333 + c] + (bl > 0.0f ? bv[c] / bl : 0.0f) * P[336] * P[3];
        const float al = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        auto set = [&](int i, float x, float y, float z, float q) { out[i][0] = x, out[i][1] = y, out[i][2] = z, out[i][3] = q; };
        set(0, d[0], d[1], d[2], w);
        set(1, times[0], Curve(106, w), P[104] == 0.0f ? 1.0f : 1.0f / P[104], P[105]);
        set(2, times[1], Curve(126, w), times[2], Curve(159, w));
        set(3, P[157], P[158], P[190], P[191]);
        // Components not assigned here or below keep the zero from the initializer of out.
        out[4][0] = Curve(146, w), out[4][1] = Curve(179, w);
        set(5, a[0] / al, a[1] / al, a[2] / al, al);
        out[6][0] = Curve(116, w), out[6][1] = Curve(136, w), out[6][2] = Curve(169, w);
        out[7][0] = P[156], out[7][1] = P[189];
        out[8][0] = times[3], out[8][1] = Curve(192, w), out[8][2] = P[247];
        set(9, times[4], Curve(202, w), Curve(212, w), Curve(222, w));
        const float s1 = Curve(54, w), s2 = Curve(84, w);
        // A tiny s1 would blow up the quotient, so it yields zero instead.
        out[10][0] = Curve(232, w), out[10][1] = s1 < 1.0f / 8388608.0f ? 0.0f : 10.0f * P[242] / s1, out[10][2] = times[5];
        out[11][0] = times[6], out[11][1] = Curve(248, w), out[11][2] = P[303];
        set(12, times[7], Curve(258, w), Curve(268, w), Curve(278, w));
        out[13][0] = Curve(288, w), out[13][1] = s2 < 1.0f / 8388608.0f ? 0.0f : 10.0f * P[298] / s2, out[13][2] = times[8];
        set(14, times[9], Curve(304, w), P[314], P[315]);
    }
};

void BM_BareWindFormulas(benchmark::State& state)
{
    BareWind wind;
    FillWindParameters(wind.P);
    double t = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < kAdvances; ++i)
        {
            // t is declared outside the timing loop and keeps rising; restarting it would hand
            // Advance a negative dt.
            t += 0.0016;
            wind.Advance(t);
            benchmark::DoNotOptimize(wind.out);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kAdvances);
}
BENCHMARK(BM_BareWindFormulas)->Unit(benchmark::kMicrosecond);

void BM_SpeedTreeWindAdvance(benchmark::State& state)
{
    SpeedTreeWind wind;
    FillWindParameters(wind.GetParameters());
    wind.SetGustingEnabled(false);
    wind.Advance(true, 0.0);
    // Matches the target and sTo of BareWind, so both loops head for the same wind.
    wind.SetDirectionAndStrength(Vector3f(0, 1, 0), 0.8f);
    double t = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < kAdvances; ++i)
        {
            t += 0.0016;
            wind.Advance(true, t);
            benchmark::DoNotOptimize(wind.GetVectors());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kAdvances);
}
BENCHMARK(BM_SpeedTreeWindAdvance)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
