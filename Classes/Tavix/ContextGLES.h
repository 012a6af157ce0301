#pragma once
// The host's OpenGL ES context services, standing in for the platform's
// EAGL contexts: one context on Mesa's EGL surfaceless display (no window,
// no default framebuffer), of the ES version the GL level asks for (ES 2
// for level 1, ES 3 for levels 2 to 4; desktop levels are not offered),
// made current on the thread that initialises the display. The context is
// kept until the player's end (DestroyHostContextGLES) and reused by a later
// initialisation of the same ES version.
//
// InstallHostContextGLES (through InstallHostGraphics) hands these to the
// OpenGL ES device (ShellSeamsGLES) and the context query to its API layer.
// Presenting goes to the shell (TavixAppController's callbackPresent).
//
// Threads: the thread that owns the device; TavixGetCurrentEAGLContext any.

#include <cstdint>

struct ShellPresentGLES;

// The EGL context current on the calling thread (null for none).
void* TavixGetCurrentEAGLContext();

// Creates (or reuses) the main context for the GL level and makes it
// current; false when EGL has no such context (or the host was told it has
// none).
bool TavixInitMainDisplayRendering(int32_t level);
void* TavixGetMainScreenContextGLES();
// Creates (or keeps) the main context of the ES major version without
// making it current: launch's test that the API can start.
bool TavixCreateMainContextGLES(int32_t major);
// The context the host renders with: the main one.
void* TavixGetRenderingContextGLES();
// Makes the context current on the calling thread; null releases the
// current one.
bool TavixMakeContextCurrentGLES(void* context);
// The context the shell last made current on the calling thread (null for
// none). The frame's context scope reads this, not EGL: every EGL call
// costs a system call in the dispatch library's fork check.
void* TavixGetShellCurrentContextGLES();
// The host's context is always usable and never recreated.
bool TavixCheckContextGLES(bool* recreated);
// The device's present: the frame's record goes to the shell
// (TavixPresentWithFrameStats).
void TavixPresentFrameGLES(const ShellPresentGLES& frame);

// Frames presented since start-up (the shell's displays count them).
uint32_t GetHostPresentedFrameCount();
void CountHostPresentedFrame();
// The process's end, once the engine's device and every display's objects
// are gone: releases the calling thread's context and destroys the main one
// (the display stays initialised: see InitDisplay). Nothing may render after.
void DestroyHostContextGLES();
// Tests: a host without GL (initialisation finds no context).
void SetHostContextAvailableGLES(bool available);

void InstallHostContextGLES();
