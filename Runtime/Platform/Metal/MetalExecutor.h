#pragma once
// What the Metal stand-in runs on the CPU when a command buffer is
// committed, in recorded order: each render pass's load actions at its
// start (Load keeps, Clear fills with the clear value in the attachment's
// format, DontCare fills kMetalPoisonByte so that lost contents show) and
// its store actions at its end (Store keeps, DontCare poisons,
// MultisampleResolve averages each pixel's samples into the resolve
// texture); blit passes (texture copies, mip generation with a 2x2 box
// filter). Draws are not rasterised here: between a pass's load and store
// actions the render-pass observer (MetalCommandBuffer.h) may replay them.
// Invalid copies are refused with a logged error.

#include <cstdint>

#include "Runtime/Platform/Metal/MetalTypes.h"

class MTLCommandBuffer;
class MTLTexture;

constexpr uint8_t kMetalPoisonByte = 0xCD;

// The executor the stand-in installs at start.
void MetalExecuteCommandBuffer(MTLCommandBuffer& buffer);
// One pixel of the clear colour (or depth, stencil) in the format; returns
// the bytes written (0 for a format it cannot encode: it then writes zeros).
uint32_t EncodeMetalClearValue(MTLPixelFormat format, const double color[4], double depth, uint32_t stencil,
                               uint8_t* out);
// The executor's steps, also used by the replay.
void MetalGenerateMipmaps(MTLTexture& texture);
void MetalResolveTexture(const MTLTexture& source, uint64_t level, uint64_t slice, MTLTexture& destination,
                         uint64_t destinationLevel, uint64_t destinationSlice);
