#pragma once
// Gamma (sRGB) to linear colour space of one channel value: the sRGB curve
// below 1, exactly 1 at 1, and the 2.2 power above 1 (values past 1 are
// intensities, not stored colours). Pure: any thread.

#include <cmath>

inline float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}
