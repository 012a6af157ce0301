#pragma once
// Which render-texture formats the driver can render into, decided at
// start-up (ApiGLES::Init, once the translation tables exist): some by the
// capabilities alone, most by trial — a 16×16 texture of the format attached
// to a framebuffer whose completeness is checked (an incomplete one is
// reported in the log). The answers fill GraphicsCaps'
// supportsRenderTextureFormat.
//
// Threads: the GL thread.

#include <cstdint>

class ApiGLES;
struct GraphicsCaps;

void DetectRenderTextureFormatsGLES(ApiGLES& api, GraphicsCaps& caps);
// The trial for one render-texture format (false for a format without a GL
// format row). Leaves framebuffer 0 bound for drawing.
bool CanRenderToFormatGLES(ApiGLES& api, int32_t renderTextureFormat);
