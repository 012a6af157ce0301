/*
 * Simulates a wind over time and turns it into the shader-style vectors in m_Vectors.
 * SetDirectionAndStrength records targets with start and end times; Advance moves direction and
 * strength toward them, runs the random gusts and samples curves at the combined strength.
 * Durations, chances and curve points come from m_Parameters. The two calls share one clock
 * through m_LastTime, which Advance sets.
 */
#include "Runtime/Mesh/SpeedTreeWind.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The generator behind the gusts: xorshift-128 from x = 0 and each further
// word the previous one x 1812433253 + 1.
struct WindRandom
{
    uint32_t x = 0, y = 1, z = 1812433254u, w = 1900727103u;
    float Draw()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        // The low 23 bits over 2^23 - 1 give 0 to 1, both ends reachable.
        return float(w & 0x7fffffu) * (1.0f / 8388607.0f);
    }
};

// Made on first use under the language's one-time guard.
WindRandom& GetWindRandom()
{
    static WindRandom s_Random;
    return s_Random;
}

// a x r + b x (1 - r) with a fresh r.
double PickWind(double a, double b)
{
    const double r = DrawWindRandom();
    return a * r + b * (1.0 - r);
}

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// The unit vector, or the zero vector for the zero vector.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// Equals 1 / (1 + exp(6 - 12u)), which stops just short of its ends: u = 0 gives about 0.0025 and
// u = 1 about 0.9975.
float GustSigmoid(double u) { return float(1.0 / (std::exp(-(6.0 * u - 6.0 * (1.0 - u))) + 1.0)); }
}

float DrawWindRandom() { return GetWindRandom().Draw(); }

SpeedTreeWind::SpeedTreeWind()
    : m_Direction(1.0f, 0.0f, 0.0f), m_DirectionTarget(1.0f, 0.0f, 0.0f), m_DirectionMidway(1.0f, 0.0f, 0.0f),
      m_DirectionStart(1.0f, 0.0f, 0.0f)
{
    std::memset(m_Parameters, 0, sizeof(m_Parameters));
    std::memset(m_Options, 0, sizeof(m_Options));
    for (Vector4f& v : m_Vectors)
        v = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // Has to follow the clearing of m_Vectors: the components WriteStillValues skips keep those
    // zeros.
    WriteStillValues();
}

float SpeedTreeWind::SampleCurve(int32_t first, float w) const
{
    const float scaled = 9.0f * w;
    const int32_t i = int32_t(scaled);
    int32_t a, b;
    float f;
    if (i > 8)
        a = b = 9, f = 0.0f;
    else if (i < 0)
        a = b = 0, f = 0.0f;
    else
        a = i, b = i + 1, f = scaled - float(i);
    return m_Parameters[first + a] * (1.0f - f) + m_Parameters[first + b] * f;
}

// Compares with the targets, not the current values, so repeating a call during a transition does
// not restart it. A transition departs from the current value, at the time of the last Advance.
void SpeedTreeWind::SetDirectionAndStrength(const Vector3f& n, float k)
{
    const double t0 = m_LastTime;
    if (n.x != m_DirectionTarget.x || n.y != m_DirectionTarget.y || n.z != m_DirectionTarget.z)
    {
        m_DirectionStart = m_Direction;
        m_DirectionChangeStart = t0;
        m_DirectionMidway = NormalizeOrZero((m_Direction + n) * 0.5f);
        const float q = 1.0f - (Dot(m_Direction, n) + 1.0f) * 0.5f;
        // For unit vectors q runs from 0 (same direction) to 1 (opposite), so a turn takes half to
        // all of m_Parameters[1]; a right angle has q = 0.5 and takes 0.75 of it.
        m_DirectionChangeEnd = t0 + double(m_Parameters[1]) * double(q + 0.5f * (1.0f - q));
        m_DirectionTarget = n;
    }
    if (k != m_StrengthTarget)
    {
        const float change = std::fabs(k - m_Strength);
        m_StrengthChangeStart = t0;
        m_StrengthChangeEnd = t0 + double(m_Parameters[0]) * double(change + 0.5f * (1.0f - change));
        m_StrengthStart = m_Strength;
        m_StrengthTarget = k;
    }
}

// A gust rises until m_GustRiseEnd, holds its value until m_GustHoldEnd, when neither branch below
// runs, then falls until m_GustFallEnd. A new one may start after the fall or during the hold,
// departing from the current m_Gust.
void SpeedTreeWind::UpdateGust(double t, float dt)
{
    const float* P = m_Parameters;
    const bool mayStart = m_GustFallEnd < t || (t > m_GustRiseEnd && t < m_GustHoldEnd);
    if (mayStart)
    {
        const float r = DrawWindRandom();
        // For dt above zero both sides scale with it, leaving a chance of about P[326] percent per
        // call: 5 needs 1 - r below 0.05. With dt zero no gust starts.
        if (dt * (1.0f - r) < P[326] * dt * 0.01f)
        {
            m_GustStart = t;
            m_GustStartAmount = m_Gust;
            // Caps gust plus strength at 1: at strength 0.7 a pick of 0.5 becomes 0.3.
            const double target = std::min(PickWind(P[327], P[328]), double(1.0f - m_Strength));
            m_GustTarget = target;
            const double change = std::fabs(target - double(m_Strength));
            const double response = double(P[0]) * (change + 0.5 * (1.0 - change));
            m_GustRiseEnd = t + double(target > double(m_Gust) ? P[331] : P[332]) * PickWind(response, 2.0 * response);
            m_GustHoldEnd = m_GustRiseEnd + PickWind(P[329], P[330]);
            m_GustFallEnd = m_GustHoldEnd + double(P[332]) * PickWind(2.0 * response, 3.0 * response);
        }
    }
    if (t < m_GustRiseEnd)
    {
        const double u = (t - m_GustStart) / (m_GustRiseEnd - m_GustStart);
        const float sigma = GustSigmoid(u);
        m_Gust = float(m_GustStartAmount * (1.0 - sigma) + m_GustTarget * sigma);
    }
    else if (t > m_GustHoldEnd && m_GustFallEnd > 0.0 && m_GustFallEnd > m_GustHoldEnd)
    {
        const double u = (t - m_GustHoldEnd) / (m_GustFallEnd - m_GustHoldEnd);
        const double m = 0.5 * u + 0.5 * GustSigmoid(u);
        // u has no upper limit, so well past the fall's end m exceeds 1 and this goes negative;
        // the clamp below makes it 0.
        m_Gust = float(m_GustTarget * (1.0 - m));
    }
    m_Gust = Clamp01(m_Gust);
}

void SpeedTreeWind::WriteStillValues()
{
    Vector4f* v = m_Vectors;
    v[kWindVector] = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
    v[kWindGlobal] = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    for (int32_t i : {kWindBranch, kWindBranchTwitch, kWindLeaf1Tumble, kWindLeaf2Tumble})
        v[i] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    for (int32_t i : {kWindBranchWhip, kWindTurbulences})
        v[i].x = v[i].y = 0.0f;
    for (int32_t i : {kWindBranchAnchor, kWindBranchAdherences, kWindLeaf1Twitch, kWindLeaf2Twitch})
        v[i].x = v[i].y = v[i].z = 0.0f;
    for (int32_t i : {kWindLeaf1Ripple, kWindLeaf2Ripple})
    {
        v[i].x = v[i].y = 0.0f;
        v[i].z = 1.0f;
    }
    v[kWindFrondRipple] = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
}

void SpeedTreeWind::Advance(bool enabled, double t)
{
    const float dt = m_LastTime == -1.0 ? 0.0f : float(t - m_LastTime);
    // Stored before the enabled test, so re-enabling does not yield one large dt for the disabled
    // stretch.
    m_LastTime = t;
    if (!enabled)
    {
        WriteStillValues();
        return;
    }
    if (m_GustingEnabled)
        UpdateGust(t, dt);
    const float* P = m_Parameters;

    // Direction: through the midway on a smoothed clock.
    float h = 1.0f;
    if (m_DirectionChangeEnd != m_DirectionChangeStart)
        h = Clamp01(float((t - m_DirectionChangeStart) / (m_DirectionChangeEnd - m_DirectionChangeStart)));
    // Averages the linear clock with its smoothstep: h = 0.25 gives 0.125 + 0.078 = 0.203.
    const float smooth = 0.5f * h + 0.5f * h * h * (3.0f - 2.0f * h);
    const Vector3f d = smooth < 0.5f ? Lerp(m_DirectionStart, m_DirectionMidway, 2.0f * smooth)
                                     : Lerp(m_DirectionMidway, m_DirectionTarget, 2.0f * (smooth - 0.5f));
    m_Direction = NormalizeOrZero(d);

    // Strength on a smoothstep.
    float v = 0.0f;
    if (m_StrengthChangeEnd != m_StrengthChangeStart)
        v = Clamp01(float((t - m_StrengthChangeStart) / (m_StrengthChangeEnd - m_StrengthChangeStart)));
    const float blend = v * v * (3.0f - 2.0f * v);
    m_Strength = m_StrengthTarget * blend + m_StrengthStart * (1.0f - blend);

    const float w = Clamp01(m_Gust + m_Strength);
    m_WindOffset[0] += dt * P[320] * m_Direction.x * w;
    m_WindOffset[1] += dt * P[320] * m_Direction.y * w;
    for (int32_t n = 0; n < kOscillatorCount; ++n)
    {
        m_OscillatorSteps[n] = dt * SampleCurve(4 + 10 * n, w);
        // Summing steps, rather than multiplying time by speed, lets a change of w alter the rate
        // without making the phase jump.
        m_OscillatorTimes[n] += m_OscillatorSteps[n];
    }
    const float* time = m_OscillatorTimes;
    auto curve = [&](int32_t first) { return SampleCurve(first, w); };

    const Vector3f b(m_Direction.x, m_Direction.y + P[2], m_Direction.z);
    const float bLength = Magnitude(b);
    // A fixed vector plus the wind direction, tilted by P[2] along y and rescaled; stored below as
    // unit vector and length.
    const Vector3f a = Vector3f(P[333], P[334], P[335]) +
                       (bLength > 0.0f ? b / bLength : Vector3f(0.0f, 0.0f, 0.0f)) * (P[336] * P[3]);
    const float aLength = Magnitude(a);

    Vector4f* out = m_Vectors;
    out[kWindVector] = Vector4f(m_Direction, w);
    out[kWindGlobal] = Vector4f(time[0], curve(106), P[104] == 0.0f ? 1.0f : 1.0f / P[104], P[105]);
    out[kWindBranch] = Vector4f(time[1], curve(126), time[2], curve(159));
    out[kWindBranchTwitch] = Vector4f(P[157], P[158], P[190], P[191]);
    out[kWindBranchWhip].x = curve(146);
    out[kWindBranchWhip].y = curve(179);
    out[kWindBranchAnchor] = aLength > 0.0f ? Vector4f(a / aLength, aLength) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    Vector4f& adherences = out[kWindBranchAdherences];
    adherences.x = curve(116);
    adherences.y = curve(136) * (m_Options[kBranchAdherenceYScaled] ? P[336] : 1.0f);
    adherences.z = curve(169) * (m_Options[kBranchAdherenceZScaled] ? P[336] : 1.0f);
    out[kWindTurbulences].x = P[156];
    out[kWindTurbulences].y = P[189];
    const float kTiny = 1.0f / 8388608.0f;  // 2^-23
    out[kWindLeaf1Ripple].x = time[3];
    out[kWindLeaf1Ripple].y = curve(192);
    out[kWindLeaf1Ripple].z = P[247];
    out[kWindLeaf1Tumble] = Vector4f(time[4], curve(202), curve(212), curve(222));
    const float leaf1Speed = curve(54);
    out[kWindLeaf1Twitch].x = curve(232);
    // The divisor is the speed curve of oscillator 5 (4 + 10 x 5 = 54), whose time goes into z;
    // the threshold avoids dividing by zero. Leaf 2 does the same with oscillator 8.
    out[kWindLeaf1Twitch].y = leaf1Speed < kTiny ? 0.0f : 10.0f * P[242] / leaf1Speed;
    out[kWindLeaf1Twitch].z = time[5];
    out[kWindLeaf2Ripple].x = time[6];
    out[kWindLeaf2Ripple].y = curve(248);
    out[kWindLeaf2Ripple].z = P[303];
    out[kWindLeaf2Tumble] = Vector4f(time[7], curve(258), curve(268), curve(278));
    const float leaf2Speed = curve(84);
    out[kWindLeaf2Twitch].x = curve(288);
    out[kWindLeaf2Twitch].y = leaf2Speed < kTiny ? 0.0f : 10.0f * P[298] / leaf2Speed;
    out[kWindLeaf2Twitch].z = time[8];
    out[kWindFrondRipple] = Vector4f(time[9], curve(304), P[314], P[315]);
}
