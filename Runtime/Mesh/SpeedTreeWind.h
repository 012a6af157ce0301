#pragma once
// The wind model of one tree: direction and strength that follow their
// targets over response times, random gusts, ten oscillators whose speeds
// follow curves of the wind strength, and the sixteen shader vectors the
// tree shaders read.
//
// The parameter block P (337 floats and two option flags) belongs to the
// tree asset and is only read here: P[0] strength response time, P[1]
// direction response time, P[2] anchor offset, P[3] anchor distance scale,
// P[4 + 10n .. 13 + 10n] oscillator n's speed curve, further ten-sample
// curves and scalars sent to the vectors, P[320] wind-offset scale, P[326]
// gust frequency (percent), P[327..328] gust strength range, P[329..330]
// gust hold range, P[331] rise scale, P[332] fall scale, P[333..335] anchor
// position, P[336] anchor scale.
//
// Gusts draw from one process-wide xorshift-128 generator.
//
// Main thread only.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

// One draw of the gusts' generator, in 0..1.
float DrawWindRandom();

class SpeedTreeWind
{
public:
    enum { kParameterCount = 337, kCurveSamples = 10, kOscillatorCount = 10, kVectorCount = 16 };
    enum Option
    {
        kBranchAdherenceYScaled = 0,  // "_ST_WindBranchAdherences".y x P[336]
        kBranchAdherenceZScaled = 1,  // its z likewise
        kOptionCount = 2,
    };
    // The vectors in shader order.
    enum VectorIndex
    {
        kWindVector = 0,
        kWindGlobal,
        kWindBranch,
        kWindBranchTwitch,
        kWindBranchWhip,
        kWindBranchAnchor,
        kWindBranchAdherences,
        kWindTurbulences,
        kWindLeaf1Ripple,
        kWindLeaf1Tumble,
        kWindLeaf1Twitch,
        kWindLeaf2Ripple,
        kWindLeaf2Tumble,
        kWindLeaf2Twitch,
        kWindFrondRipple,
        kWindAnimation,
    };

    SpeedTreeWind();

    float* GetParameters() { return m_Parameters; }
    const float* GetParameters() const { return m_Parameters; }
    void SetOption(Option option, bool on) { m_Options[option] = on; }
    void SetGustingEnabled(bool on) { m_GustingEnabled = on; }

    // New targets: a changed direction turns from the current one through
    // their midway over P[1] x (q + (1 - q) / 2) seconds (q = 0 no turn, 1
    // a reversal); a changed strength moves over P[0] x (|k - s| + (1 -
    // |k - s|) / 2), both from the last update time.
    void SetDirectionAndStrength(const Vector3f& direction, float strength);
    // Moves the model to the time and writes the vectors; not enabled: the
    // still values.
    void Advance(bool enabled, double time);
    // Records the time as the last update without advancing, so that the
    // next advance sees no large step.
    void SetTimeOnly(double time) { m_LastTime = time; }

    const Vector4f& GetVector(int32_t index) const { return m_Vectors[index]; }
    const Vector4f* GetVectors() const { return m_Vectors; }
    float GetStrength() const { return m_Strength; }
    const Vector3f& GetDirection() const { return m_Direction; }
    const Vector3f& GetTargetDirection() const { return m_DirectionTarget; }
    float GetGust() const { return m_Gust; }
    double GetLastTime() const { return m_LastTime; }
    // The current responses' start and end times.
    double GetDirectionChangeStart() const { return m_DirectionChangeStart; }
    double GetDirectionChangeEnd() const { return m_DirectionChangeEnd; }
    double GetStrengthChangeEnd() const { return m_StrengthChangeEnd; }
    // The accumulated step of each oscillator (the times the vectors send).
    float GetOscillatorTime(int32_t n) const { return m_OscillatorTimes[n]; }

    // A curve starting at P[first] sampled at w in 0..1 (9w between two of
    // its ten samples; w = 1 the last exactly).
    float SampleCurve(int32_t first, float w) const;

private:
    void UpdateGust(double time, float dt);
    void WriteStillValues();

    float m_Parameters[kParameterCount];
    bool m_Options[kOptionCount];

    float m_Strength = 0.0f;
    Vector3f m_Direction;
    double m_LastTime = -1.0;
    bool m_GustingEnabled = true;
    float m_Gust = 0.0f;
    double m_GustTarget = 0.0;
    double m_GustRiseEnd = 0.0;
    double m_GustFallEnd = 0.0;
    double m_GustStart = 0.0;
    double m_GustStartAmount = 0.0;
    double m_GustHoldEnd = 0.0;
    float m_StrengthTarget = 0.0f;
    double m_StrengthChangeStart = 0.0;
    double m_StrengthChangeEnd = 0.0;
    float m_StrengthStart = 0.0f;
    Vector3f m_DirectionTarget;
    Vector3f m_DirectionMidway;
    double m_DirectionChangeStart = 0.0;
    double m_DirectionChangeEnd = 0.0;
    Vector3f m_DirectionStart;
    float m_WindOffset[2] = {0.0f, 0.0f};
    float m_OscillatorSteps[kOscillatorCount] = {};
    float m_OscillatorTimes[kOscillatorCount] = {};

    Vector4f m_Vectors[kVectorCount];
};
