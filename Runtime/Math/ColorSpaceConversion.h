#pragma once
// Conversion of one channel value between gamma (sRGB) and linear colour
// space: the sRGB curve below 1, exactly 1 at 1 both ways (so white and full
// intensity survive a round trip), and the plain 2.2 power above 1 (values
// past 1 are intensities, not stored colours). The pair is not an exact
// inverse for negative values: they keep their sign on the way in and come
// back as 0. Pure: any thread.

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

inline float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 0.4166667f) - 0.055f;
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 0.45454547f);
}
