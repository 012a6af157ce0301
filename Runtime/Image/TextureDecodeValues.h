#pragma once
// The decode constants of encoded textures, given to shaders as a vector
// (x, y, z, 0): x the multiplier, y the exponent applied to the stored
// value's alpha (RGBM) or 0.01, z the offset of normal maps stored as 0..1.
// usageMode is the texture's usage mode; linearFromSRGB is true when
// rendering is in linear colour space and the texture holds sRGB data.
// Pure: any thread.

#include "Runtime/Math/Vector4.h"

#include <cstdint>

Vector4f GetTextureDecodeValues(int32_t usageMode, bool linearFromSRGB);
Vector4f GetTextureDecodeValuesWithIntensity(int32_t usageMode, bool linearFromSRGB, float intensity);
