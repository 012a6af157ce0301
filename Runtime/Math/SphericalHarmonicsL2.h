#pragma once
// Third-order spherical harmonics: nine coefficients per colour channel,
// channel-major (coefficient k of channel c at 9c + k; channels red, green,
// blue). Coefficient order: constant, y, z, x, xy, yz, 3z^2 - 1, xz,
// x^2 - y^2. Ambient probes are accumulated from lights with these
// operations. Pure value type: any thread.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

struct SphericalHarmonicsL2
{
    enum { kCoeffCount = 9, kColorChannels = 3, kFloatCount = 27 };

    float sh[kFloatCount] = {};

    float& GetCoefficient(int channel, int index) { return sh[channel * kCoeffCount + index]; }
    float GetCoefficient(int channel, int index) const { return sh[channel * kCoeffCount + index]; }

    void SetZero();
    SphericalHarmonicsL2& operator+=(const SphericalHarmonicsL2& other);
    // this += other * weight.
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    // Adds each channel's value to its constant coefficient (no scaling).
    void AddAmbient(const ColorRGBAf& color);
    // A directional light from a unit direction (not normalised here).
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color);
    // First-order data (per channel: constant, x, y, z; channel after
    // channel) converted to nine coefficients and added times weight.
    void AddWeightedL1(const float* firstOrder, float weight);

};
