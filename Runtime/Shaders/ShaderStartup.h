#pragma once
// What the engine's start-up asks of the shader layer (installed into its
// start-up services): the global maximum shader level of detail and the
// check that the device meets its graphics API requirement. Main thread.

#include <cstdint>
#include <string>

// The largest level of detail a subshader may have to be used; start-up
// sets the largest 32-bit integer once.
int32_t GetGlobalMaximumShaderLOD();
void SetGlobalMaximumShaderLOD(int32_t lod);

// "" when the current device meets its OpenGL version requirement (or
// there is no device), else the message start-up shows.
std::string GetGpuUnsupportedReason();
