#pragma once
// Copies out of the bound render target: a rectangle of it into a render
// texture (grab), and a rectangle of it into an image in memory (read-back).
// Multisampled sources are resolved first (straight into the destination
// where a whole, compatible grab allows). The caller prepared the active
// target.
//
// Threads: the GL thread.

#include <cstdint>

#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

class DeviceServicesGLES;
class ImageReference;

// Copies (x, y, width, height) of the bound target's first colour surface to
// (0, 0) of the destination render texture. Every framebuffer binding is
// restored.
void GrabIntoRenderTextureGLES(DeviceServicesGLES& device, RenderSurfaceGLES& destination, int32_t x, int32_t y,
                               int32_t width, int32_t height);
// Reads (x, y, width, height) of the active target's colour into the image at
// (destinationX, destinationY), converting to the image's format. False for
// an image format it cannot read into (alpha 8, RGB24, RGBA32, ARGB32,
// RGB565, RGBA half, RGBA float and ARGB float can be read), and, logged,
// for a rectangle that does not lie inside the image; nothing is written
// then.
bool ReadbackImageGLES(DeviceServicesGLES& device, ImageReference& image, int32_t x, int32_t y, int32_t width,
                       int32_t height, int32_t destinationX, int32_t destinationY);
