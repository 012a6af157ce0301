/*
 * Picks the shader constants that undo a texture's stored encoding, by usage mode and colour
 * space. The variant with an intensity folds it into the multiplier for plain, double-LDR and RGBM
 * textures, and hands other modes, normal maps included, to the first function, where intensity
 * plays no part.
 */
#include "Runtime/Image/TextureDecodeValues.h"

#include "Runtime/Math/ColorSpaceConversion.h"

namespace
{
// Usage modes with encoded values.
enum
{
    kUsageModeDoubleLDR = 1,
    kUsageModeRGBM = 2,
    kUsageModeNormalMapPlain = 4,
    kUsageModeRGBMAlternate = 5,
    kUsageModeDoubleLDRAlternate = 7,
};

// A gamma-space factor k becomes k^2.2 in linear space, because (k * v)^2.2 = k^2.2 * v^2.2; a
// factor of 2 therefore turns into about 4.59.
constexpr float kTwoToThePower22 = 4.5947938f;  // 2^2.2
constexpr float kFiveToThePower22 = 34.493244f; // 5^2.2
}

Vector4f GetTextureDecodeValues(int32_t usageMode, bool linearFromSRGB)
{
    switch (usageMode)
    {
        case kUsageModeDoubleLDR:
        case kUsageModeDoubleLDRAlternate:
            return Vector4f(linearFromSRGB ? kTwoToThePower22 : 2.0f, 0.01f, 0.0f, 0.0f);
        case kUsageModeRGBM:
        case kUsageModeRGBMAlternate:
            return linearFromSRGB ? Vector4f(kFiveToThePower22, 2.2f, 0.0f, 0.0f) : Vector4f(5.0f, 1.0f, 0.0f, 0.0f);
        case kUsageModeNormalMapPlain:
            // Maps a stored 0..1 component to -1..1: 0.75 * 2 - 1 = 0.5.
            return Vector4f(2.0f, 0.01f, -1.0f, 0.0f);
        default:
            return Vector4f(1.0f, 0.01f, 0.0f, 0.0f);
    }
}

Vector4f GetTextureDecodeValuesWithIntensity(int32_t usageMode, bool linearFromSRGB, float intensity)
{
    switch (usageMode)
    {
        case 0:
            return Vector4f(linearFromSRGB ? GammaToLinearSpace(intensity) : intensity, 0.01f, 0.0f, 0.0f);
        case kUsageModeDoubleLDR:
        case kUsageModeDoubleLDRAlternate:
            return Vector4f(linearFromSRGB ? GammaToLinearSpace(2.0f * intensity) : 2.0f * intensity, 0.01f, 0.0f, 0.0f);
        case kUsageModeRGBM:
        case kUsageModeRGBMAlternate:
            return linearFromSRGB ? Vector4f(GammaToLinearSpace(intensity) * kFiveToThePower22, 2.2f, 0.0f, 0.0f)
                                  : Vector4f(5.0f * intensity, 1.0f, 0.0f, 0.0f);
        default:
            return GetTextureDecodeValues(usageMode, linearFromSRGB);
    }
}
