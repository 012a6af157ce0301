/*
 * Normalises by dividing through the largest component before taking a length. The three-argument
 * overload does the work; the others call it and drop its two outputs or turn them into the
 * reciprocal length.
 */
#include "Runtime/Math/Vector3.h"

Vector3f NormalizeRobust(const Vector3f& v, float& outScale, float& outLargest)
{
    // Tiny components would only add noise to the direction.
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::fabs(v[i]) <= 0.00001f ? 0.0f : v[i];

    const float ax = std::fabs(c[0]), ay = std::fabs(c[1]), az = std::fabs(c[2]);
    int largest;
    if (ax >= ay && ax >= az)
        largest = 0;
    else if (ay >= az)
        largest = 1;
    else
        largest = 2;

    const float l = std::fabs(c[largest]);
    if (l == 0.0f)
    {
        outScale = 0.0f;
        outLargest = 1.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    // The length relative to the largest component cannot overflow or
    // underflow, whatever the magnitude of the input.
    const int a = (largest + 1) % 3, b = (largest + 2) % 3;
    const double ra = static_cast<double>(c[a]) / l;
    const double rb = static_cast<double>(c[b]) / l;
    const float m = static_cast<float>(1.0 / std::sqrt(1.0 + ra * ra + rb * rb));

    Vector3f result;
    // For (3, 0, 4) the largest is z with l = 4, the ratios are 0.75 and 0, and m = 1 /
    // sqrt(1.5625) = 0.8, so the result is (0.6, 0, 0.8).
    result[largest] = c[largest] < 0.0f ? -m : m;
    result[a] = (c[a] / l) * m;
    result[b] = (c[b] / l) * m;
    outScale = m;
    outLargest = l;
    return result;
}

Vector3f NormalizeRobust(const Vector3f& v)
{
    float scale, largest;
    return NormalizeRobust(v, scale, largest);
}

Vector3f NormalizeRobustWithInverseLength(const Vector3f& v, float& outInverseLength)
{
    float scale, largest;
    Vector3f result = NormalizeRobust(v, scale, largest);
    // Continuing with (3, 0, 4): 0.8 / 4 = 0.2 = 1 / 5. The zero case reports largest 1, so this
    // is 0 / 1 and not 0 / 0.
    outInverseLength = scale / largest;
    return result;
}
