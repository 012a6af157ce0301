#pragma once
// The replay of the Metal stand-in's render passes on Mesa's OpenGL ES, so
// that a frame recorded on the Metal device gets its drawn pixels. Once
// started, every committed command buffer's render passes are replayed
// between their load and store actions (the stand-in's render-pass
// observer): the pass's textures get GL mirrors (uploaded when their
// contents changed, read back into the stand-in's textures after the pass,
// so read-back and later passes see the drawn pixels), each pipeline state
// becomes a GLSL ES program built from its functions' twins
// (MetalGlslTwin.h) with the pipeline's blending and vertex layout, the
// encoder's depth-stencil, cull, winding, viewport and scissor state map
// one to one, the buffers at argument index 0 become uniforms by the
// functions' argument names, and draws become glDrawElements /
// glDrawArrays with the recorded counts and offsets.
//
// Metal's clip space (depth 0 to 1, row 0 of a target at its top) is
// converted in the twin's vertex stage. A draw whose pipeline is missing,
// whose function has no twin or whose program does not build is refused:
// counted, and logged once per pipeline. Depth and stencil live in GL
// renderbuffers kept per depth texture (OpenGL ES cannot read depth back);
// multisampled targets are drawn single-sample and every sample gets the
// drawn pixel.
//
// Test and tool code: it allocates freely. Threads: the thread that
// commits command buffers (the main thread).

#include <cstdint>

struct MetalReplayStats
{
    int32_t passes = 0;
    int32_t draws = 0;
    int32_t refusedDraws = 0;
};

// Makes an OpenGL ES 3 context of its own (surfaceless EGL) and installs
// the replay. False, logged, when no context can be made. Starting twice
// keeps the running replay.
bool StartMetalReplayGLES();
// Removes the replay and frees its GL objects, its context and the Metal
// objects it kept.
void StopMetalReplayGLES();
bool IsMetalReplayGLESRunning();

MetalReplayStats GetMetalReplayStats();
void ResetMetalReplayStats();
