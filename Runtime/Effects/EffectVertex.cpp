/*
 * Unpacks a colour to floats from 0 to 1, the range the gamma curve takes, converts all but alpha
 * and repacks.
 */
#include "Runtime/Effects/EffectVertex.h"

#include "Runtime/Math/ColorSpaceConversion.h"

uint32_t PackedGammaToLinear(uint32_t packed)
{
    const ColorRGBA32 bytes(packed);
    const ColorRGBAf linear(GammaToLinearSpace(bytes.r / 255.0f), GammaToLinearSpace(bytes.g / 255.0f),
                            GammaToLinearSpace(bytes.b / 255.0f), bytes.a / 255.0f);
    return ConvertColorToRGBA32(linear).GetUInt32();
}
