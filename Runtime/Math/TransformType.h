#pragma once

#include <cstdint>

// How a transform's matrix scales, as bits: the transform hierarchy
// classifies each transform by it and the graphics device picks its normal
// handling and winding from it (GfxDevice::SetWorldMatrixAndType).
enum TransformType : uint8_t
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
    kOddNegativeScaleTransform = 4,
};
