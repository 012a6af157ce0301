#pragma once
// Screenshot requests and the screenshot thread.
//
// A request names a file and a supersize factor. The shell asks once per
// frame whether one is pending (IsScreenshotRequested) and, when one is,
// lets the engine capture it (CaptureScreenshot): the oldest request's
// pixels are read back on the main thread through the grab hook, which the
// graphics device installs, and the image is handed to the screenshot
// thread, which encodes it as PNG and stores it. Engine clean-up waits for
// that thread (WaitForScreenshotThread), so every captured image is stored
// before shutdown.
//
// File naming: a relative name is placed in the screenshot folder (the
// current directory until the host sets one); a name without an extension
// gets ".png". A file is written under a temporary name and renamed when
// complete, so a failed store never leaves a half-written image behind.
//
// Failures are logged: "Failed to capture screen shot" when the frame cannot
// be read (no grab hook, or the hook fails), "Failed to store screen shot"
// when the image cannot be written.
//
// Threads: everything here is main-thread API; the screenshot thread only
// encodes and writes the images handed to it.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Utilities/Seam.h"

// One captured frame: 8-bit RGBA, rows from top to bottom, no padding.
struct ScreenshotImage
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

TAVIX_SEAMS(ScreenshotSeams,
    // Reads the current frame, rendered at superSize times the screen size;
    // false when it cannot. Main thread; the graphics side fills it.
    bool (*grabScreenshot)(int32_t superSize, ScreenshotImage& image);
    // Returns once every frame recorded before now was presented. A render
    // thread presents behind the main thread and takes the requests at its
    // presents: a request queued without waiting would be captured in an
    // earlier frame than the one that asked. Main thread; the player's
    // graphics side fills it; null without a render thread.
    void (*catchUpPresents)();
)

// Where relative file names go ("" = the current directory).
void SetScreenshotFolder(const std::string& folder);
// The path a file name is stored under (see File naming above).
std::string MakeScreenshotPath(const std::string& fileName);

// Queues a request for the frame being made (after catchUpPresents). False
// (logged) for an empty file name or a supersize factor outside 1-16; 0 or
// less counts as 1.
enum { kMaxScreenshotSuperSize = 16 };
bool QueueScreenshot(const std::string& fileName, int32_t superSize = 1);
// True while a request is pending.
bool IsScreenshotRequested();
// Captures the oldest pending request and hands it to the screenshot thread
// (started on first use); returns at once when none is pending.
void CaptureScreenshot();
// Lets the screenshot thread store what it was given, asks it to quit and
// waits until it has ended; returns at once when it never ran. Pending
// requests that were never captured are dropped.
void WaitForScreenshotThread();

// Stores the image as an RGB PNG through SaveImageAsPNG (the engine's file
// system; temporary file, then rename), alpha dropped. False
// for an empty or inconsistent image or when the file cannot be written.
// Any thread.
bool WriteScreenshotPNG(const ScreenshotImage& image, const std::string& path);
