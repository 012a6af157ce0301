#pragma once
// SetVertexInputGLES: points the current program's vertex attributes at the
// vertex streams before a draw, and disables every attribute location the
// draw does not use.
//
// Input slots of the bindings and their GL locations:
//   0 position → 0;  1 colour → 1 (normalised);  2 normal → 2;
//   3 an unspecified texture coordinate (warned about, skipped);
//   4-11 texture coordinates 0-7 → slot - 1;  12-27 generic → slot - 12
//   (normalised).
// Component format 2 (8-bit colour) always feeds 4 components; format 4
// feeds an integer attribute.
//
// A channel whose stream index equals the stream count reads the device's
// default vertex stream (buffer 1 for normals and tangents, 0 otherwise)
// when defaultStreamVertexCount is not 0; otherwise it is skipped.
//
// Attribute pointers and enables go through ApiGLES's attribute cache: an
// unchanged draw issues no GL call. Threads: the GL thread.

#include <cstdint>

#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/GfxDevice/opengles/DeviceServicesGLES.h"

class ApiGLES;

// device: asked for default streams (null: none).
void SetVertexInputGLES(ApiGLES& api, DeviceServicesGLES* device, const VertexChannelBindings& bindings,
                        const ChannelLayoutKey& declaration, const VertexStreamGLES* streams, uint32_t firstVertex,
                        int32_t streamCount, uint32_t defaultStreamVertexCount);
