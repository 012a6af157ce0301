#pragma once
// Which render-texture formats the driver can render into, decided at
// start-up (ApiGLES::Init, once the translation tables exist): some by the
// capabilities alone, most by trial — a 16×16 texture of the format attached
// to a framebuffer whose completeness is checked. The answers fill
// GraphicsCaps' supportsRenderTextureFormat.
//
// An incomplete trial framebuffer is reported in the log with the
// completeness report when the report flag asks for it (the default, for a
// detection run to see why a format failed). Start-up asks for no report:
// there a failed trial is the expected answer for a format the driver
// cannot render to (on ES 2, float and 10-10-10-2 formats, whose level-1
// rows are unsized), not a GL error.
//
// Threads: the GL thread.

#include <cstdint>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

struct GraphicsCaps;

void DetectRenderTextureFormatsGLES(ApiGLES& api, GraphicsCaps& caps, uint32_t report = kFramebufferReportGLES);
// The trial for one render-texture format (false for a format without a GL
// format row). Leaves framebuffer 0 bound for drawing.
bool CanRenderToFormatGLES(ApiGLES& api, int32_t renderTextureFormat, uint32_t report = kFramebufferReportGLES);
