#pragma once
// The UI library's test host: its C# tests (TavixEngine.UI.Tests.dll) run
// one per test case on real player-loop frames, with a driven clock (as
// tests/ScriptApi/ScriptFramesTest.h drives it) and the OpenGL ES device on
// Mesa drawing into a display of the host's screen size.
//
// The tests' internal calls (TavixEngine.Tests.UITestHost):
// - Step(frames, unscaledDeltaTime): runs whole frames, the clock advancing
//   by unscaledDeltaTime before each; refused (logged, false) inside a frame.
//   Each frame begins as the player's: the touch events since the last
//   frame are published once, and the display is cleared to (0, 0, 0, 0).
// - Touch(finger, phase, x, y, type): one touch event for the next frame.
// - ReadPixel(x, y): the display's pixel, (0, 0) the lower left corner, as
//   the last frame left it; outside the screen logged and (0, 0, 0, 0).
// - SetScreen(width, height, dpi): the display's size and the screen's
//   density; they also answer the Screen natives.
// - SendEngineMessage(gameObject, name): sends the canvas layer's messages
//   ("OnRectTransformDimensionsChange", "OnCanvasGroupChanged",
//   "OnCanvasHierarchyChanged") to the game object as the engine does.
// - SetPlatform(number): Application.platform's answer until the test ends
//   (this player's 8 otherwise); the clipboard natives answer a host string.
// - Keyboard(text, done, canceled): the on-screen keyboard's user (the host's
//   stand-in keyboard, shown before the frame after it is opened);
//   KeyboardState() how it was opened.
// - KeyEvent(keyCode, character, modifiers), CommandEvent(type, name): GUI
//   events queued for the next frame.
//
// Main thread.

#include <cstdint>

#include "Runtime/Math/Color.h"

// Device and display at the default screen (640 x 480, 96 dpi); false,
// printed, when there is no device. Needs the runtime running.
bool StartUITestHost();
void StopUITestHost();
void RegisterUITestHostCalls();

// Around each C# test: managers and hooks of the frames, the default screen,
// what canvases need to draw (a headless screen manager of the display's
// size, the UI/Default shader behind the default canvas material), two
// warm-up frames; and their removal.
void SetUpUITestFrames();
void TearDownUITestFrames();

// The internal calls' own functions, for the host's native tests.
bool StepUITestFrames(int32_t frames, float unscaledDeltaTime);
bool ReadUITestPixel(int32_t x, int32_t y, ColorRGBA32& pixel);
bool SetUITestScreen(int32_t width, int32_t height, float dpi);
// What canvases need to draw, made by SetUpUITestFrames and undone by
// TearDownUITestFrames (after a frame that lets the test's canvases go).
bool StartUITestCanvasDrawing();
void StopUITestCanvasDrawing();
