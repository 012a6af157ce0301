#pragma once
// The native values of the managed AnimationCurve, Gradient and RectOffset
// (NativeValueBindings.cpp).

#include <cstdint>

// How many managed AnimationCurves hold a native curve now (any thread).
int32_t GetScriptAnimationCurveCount();
