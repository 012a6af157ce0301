#pragma once
// Capability detection of the OpenGL ES back end: reads the driver's version,
// texts, extensions and limits once (through ApiGLES, after its entry points
// are loaded) and fills GraphicsCaps and its GraphicsCapsGLES part. Every
// later decision of the back end (which GL path, which formats, which limits)
// reads those fields.
//
// The command-line option "-force-clamped" keeps every extension-granted
// feature off except the few tested regardless; "-no-extensions" makes every
// extension query false.
//
// Threads: the GL thread, once per ApiGLES::Init, before any GL object is
// made.

#include <cstdint>

class ApiGLES;
struct GraphicsCaps;
struct GraphicsCapsGLES;

// level: the requested GL level in, the final one out (a desktop level is
// lowered to what the driver's version allows).
void DetectGraphicsCapsGLES(ApiGLES& api, GraphicsCaps& caps, int32_t& level);

// The GLES part of the record detected last (null before the first
// detection and once the ApiGLES that detected it is destroyed).
extern GraphicsCapsGLES* g_GraphicsCapsGLES;
