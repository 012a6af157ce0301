#pragma once
// The Linux host's graphics pieces: the choice of rendering API at launch
// and the devices standing in for the platform's.
//
// The API list comes from the build settings' "m_GraphicsAPIs" (16 Metal,
// 11 OpenGL ES 3, 8 OpenGL ES 2, in preference order; an empty list means
// OpenGL ES 2); the first API the host can start wins. OpenGL ES 2 and 3
// always start; Metal does not exist here, so it is unavailable unless a
// test turns it on. OpenGL ES runs on Mesa through EGL, headless
// (ContextGLES.h).
//
// InstallHostGraphics (the player's main, before TavixInitGraphics) puts the
// API query, the OpenGL ES context services and the OpenGL ES device (in the
// back-end table entries still empty) in place. Main thread only.

#include <cstdint>
#include <vector>

// Up to maxCount API numbers (2, 3, 4) from the build settings' list; at
// least one (2) when the list names none.
int32_t TavixGetAllowedRenderingAPIs(int32_t maxCount, int32_t* apis);
// The same over a given list of renderer numbers.
int32_t MapGraphicsAPIs(const std::vector<int32_t>& renderers, int32_t maxCount, int32_t* apis);
// The first of the APIs the host can start (Metal only when available), 0
// when none.
int32_t ChooseRenderingAPI(const int32_t* apis, int32_t count, bool metalAvailable);

// What launch asks to start each API: an OpenGL ES context of the version
// (2 or 3; the host's EGL context, kept for the device) and a Metal device.
// Tests put fakes in; ResetRenderingAPIFactories puts the host's back.
struct RenderingAPIFactories
{
    bool (*createContextGLES)(int32_t api);
    bool (*createMetalDevice)();
};
RenderingAPIFactories& GetRenderingAPIFactories();
void ResetRenderingAPIFactories();
// Launch's choice over up to count entries, in order, first success wins:
// OpenGL ES 2 always asked; OpenGL ES 3 only from system 7.0, Metal from
// 8.0 (the shell's OS version flags). 0 when nothing started.
int32_t SelectRenderingAPIFromList(const int32_t* apis, int32_t count);

// The API chosen at launch (SetHostSelectedRenderingAPI); a process that
// did not launch through the shell (tests, tools) chooses on the first call
// after InstallHostGraphics, from the build settings without starting
// anything. 0 when none could start.
int32_t TavixSelectedRenderingAPI();
bool IsRenderingAPISelected();
void SetHostSelectedRenderingAPI(int32_t api);
// Nothing chosen yet (a new launch in the same process: tests).
void ForgetSelectedRenderingAPI();
void SetHostMetalAvailable(bool available);
// Whether Metal was turned on (the Metal stand-in's device exists only then).
bool IsHostMetalAvailable();

void InstallHostGraphics();
