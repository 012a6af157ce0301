/*
 * Accumulates light into the 27 floats of a coefficient set: the adders sum into what is already
 * there, so a new total starts from the zero initialiser or SetZero. Whole sets are combined over
 * the flat array, while ambient, directional and first-order light go through GetCoefficient one
 * channel at a time.
 */
#include "Runtime/Math/SphericalHarmonicsL2.h"

void SphericalHarmonicsL2::SetZero()
{
    for (float& v : sh)
        v = 0.0f;
}

SphericalHarmonicsL2& SphericalHarmonicsL2::operator+=(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i];
    return *this;
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddAmbient(const ColorRGBAf& color)
{
    GetCoefficient(0, 0) += color.r;
    GetCoefficient(1, 0) += color.g;
    GetCoefficient(2, 0) += color.b;
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& d, const ColorRGBAf& color)
{
    const float basis[kCoeffCount] = {
        0.282094806f,
        -0.48860252f * d.y,
        0.48860252f * d.z,
        -0.48860252f * d.x,
        1.0925485f * d.x * d.y,
        -1.0925485f * d.y * d.z,
        0.94617468f * (d.z * d.z - 1.0f / 3.0f),
        -1.0925485f * d.x * d.z,
        0.54627424f * (d.x * d.x - d.y * d.y),
    };
    // Convolution with the clamped cosine lobe, per band.
    static const float kBandFactors[kCoeffCount] = {0.28209478f,  -0.32573497f, 0.32573497f,
                                                    -0.32573497f, 0.27313709f,  -0.27313709f,
                                                    0.07884789f,  -0.27313709f, 0.13656855f};
    // 16 pi / 17: the lobe's normalisation.
    const float kNormalization = 2.956793f;
    const float channels[kColorChannels] = {color.r, color.g, color.b};
    for (int c = 0; c < kColorChannels; ++c)
    {
        // A light of value 1 along +z adds 4/17 to the constant, 8/17 to z and 2.5/17 to 3z^2 - 1.
        // Evaluated along +z, where that last polynomial is 2, the terms give 4/17 + 8/17 + 5/17 =
        // 1, which is what the normalisation achieves.
        const float scaled = channels[c] * kNormalization;
        for (int k = 0; k < kCoeffCount; ++k)
            GetCoefficient(c, k) += scaled * basis[k] * kBandFactors[k];
    }
}

void SphericalHarmonicsL2::AddWeightedL1(const float* firstOrder, float weight)
{
    for (int c = 0; c < kColorChannels; ++c)
    {
        const float* l1 = firstOrder + 4 * c;
        GetCoefficient(c, 0) += l1[0] * weight;
        // Reorders x, y, z into this type's y, z, x and doubles them: x = 0.25 with weight 0.5
        // adds 0.25 to coefficient 3.
        GetCoefficient(c, 1) += 2.0f * l1[2] * weight;
        GetCoefficient(c, 2) += 2.0f * l1[3] * weight;
        GetCoefficient(c, 3) += 2.0f * l1[1] * weight;
    }
}
