#pragma once
// Golden images: frames rendered headless on Mesa's llvmpipe compared with
// PNGs kept in tests/golden/<area>/<name>.png. Beside each PNG a sidecar text
// (<name>.txt, "key=value" lines) holds the tolerances the comparison uses
// and how the image was made (renderer string, Mesa version, GLES level,
// command), so a changed image can be traced to a changed driver.
//
// A frame passes when at most 0.5% of its pixels differ by more than 2 in
// some channel, none by more than 24, and the mean difference over all
// channels is at most 0.5 (a sidecar may give its own limits). A failure
// writes <name>.actual.png and <name>.diff.png under the artifact folder
// (build/test-artifacts/golden/<area>/) and names both in its message.
//
// Goldens change only when TAVIX_UPDATE_GOLDEN=1 (tools/update-goldens.sh):
// the frame is then written as the new golden with a fresh sidecar keeping
// the old tolerances, and the comparison passes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// RGBA8, top row first.
struct GoldenImage
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;

    // From pixels read back bottom row first (as GL reads them).
    static GoldenImage FromBottomUp(int32_t width, int32_t height, const std::vector<uint8_t>& rgba);
};

struct GoldenTolerance
{
    int32_t channel = 2;        // a pixel "differs" when a channel is further off than this
    double within = 0.995;      // the share of pixels that may not differ
    int32_t maximum = 24;       // no channel of any pixel further off than this
    double mean = 0.5;          // mean absolute difference over all channels
};

struct GoldenDifference
{
    double within = 0.0;   // share of pixels within the channel tolerance
    int32_t maximum = 0;
    double mean = 0.0;
    bool passed = false;
};

// Compares two images of one size (different sizes never pass); difference,
// when given, receives |a - b| per channel scaled up for the eye, with alpha
// opaque.
GoldenDifference CompareGoldenImages(const GoldenImage& expected, const GoldenImage& actual,
                                     const GoldenTolerance& tolerance, GoldenImage* difference = nullptr);

bool ReadGoldenPNG(const std::string& path, GoldenImage& image);
bool WriteGoldenPNG(const std::string& path, const GoldenImage& image);

// Where the image came from, for the sidecar.
struct GoldenSource
{
    std::string renderer;  // GL_RENDERER
    std::string version;   // GL_VERSION ("OpenGL ES 3.2 Mesa 22.3.6")
    std::string command;   // what rendered it
};

// The current GL context's renderer and version strings (empty without a
// context).
GoldenSource CurrentGoldenSource(const std::string& command);
// Fails unless EGL gives a context whose renderer is llvmpipe: goldens
// rendered elsewhere mean nothing, so the suite fails rather than skips.
testing::AssertionResult GoldenRendererIsLlvmpipe(const GoldenSource& source);

// The folders of goldens and of failure artifacts (the build's defaults
// unless a test points them elsewhere; empty restores the defaults).
void SetGoldenFolders(const std::string& goldens, const std::string& artifacts);

// Compares the frame with tests/golden/<area>/<name>.png under its sidecar's
// tolerances, or rewrites both under TAVIX_UPDATE_GOLDEN=1.
testing::AssertionResult MatchesGolden(const std::string& area, const std::string& name, const GoldenImage& actual,
                                       const GoldenSource& source);
