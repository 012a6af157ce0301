#pragma once
// The per-frame built-in shader values the engine keeps on the graphics
// device: time ("_Time", "_SinTime", "_CosTime", "_PiTime"), delta time
// ("tavix_DeltaTime") and the colour-space constants. Camera rendering and
// graphics start-up set them. Main thread.

class BuiltinParamValues;

// Writes the values for time t, delta time dt and smoothed delta time sdt
// (each delta clamped to 0.005..0.2) in linear or gamma colour space.
void WriteFrameShaderParameters(BuiltinParamValues& values, float t, float dt, float sdt, bool linearColorSpace);

// The same into the current device's block, with the time manager's delta
// times and the active colour space; a negative t stands for the time
// manager's time since the level was loaded. Nothing without a device.
void SetFrameShaderParameters(float t);
