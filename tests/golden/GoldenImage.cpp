/*
 * Compares a rendered frame with a stored PNG and reports the outcome as a gtest assertion.
 * MatchesGolden drives the rest: it takes tolerances from the sidecar, then either stores the
 * frame as the new golden or reads the old one, measures the difference and, on failure, writes
 * artifacts. Both root folders are process-wide strings, so a call to SetGoldenFolders affects
 * every later comparison until the next such call. Pixels travel as tightly packed RGBA bytes, and
 * libpng's simplified API does the file work.
 */
#include "tests/golden/GoldenImage.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "BuildPaths.h"

namespace
{
namespace fs = std::filesystem;

// Returns a reference so that SetGoldenFolders can assign through it; the static takes the build's
// folder on first use.
std::string& GoldenFolder()
{
    static std::string s_Folder = TAVIX_GOLDEN_SOURCE_DIR;
    return s_Folder;
}

std::string& ArtifactFolder()
{
    static std::string s_Folder = TAVIX_GOLDEN_ARTIFACT_DIR;
    return s_Folder;
}

// The environment is read again on each call, so a test can switch updating on and off between
// comparisons. Only the exact text 1 counts.
bool UpdatingGoldens()
{
    const char* update = std::getenv("TAVIX_UPDATE_GOLDEN");
    return update != nullptr && std::strcmp(update, "1") == 0;
}

// A file that cannot be opened gives an empty map, which later means default tolerances and "?" in
// messages.
std::map<std::string, std::string> ReadSidecar(const fs::path& path)
{
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        // The first equals sign splits the line, so a value may contain more of them. Spaces are
        // kept, and a repeated key takes its last value.
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// Tolerances a sidecar gives replace the defaults; anything unreadable keeps them.
GoldenTolerance ToleranceFrom(const std::map<std::string, std::string>& sidecar)
{
    GoldenTolerance tolerance;
    const auto number = [&sidecar](const char* key, double& value) {
        const auto found = sidecar.find(key);
        if (found == sidecar.end())
            return;
        char* end = nullptr;
        const double read = std::strtod(found->second.c_str(), &end);
        // When no number can be read, end stays at the start of the text and the default survives;
        // a negative number is ignored too.
        if (end != found->second.c_str() && read >= 0.0)
            value = read;
    };
    // The two integer limits pass through doubles so that one lambda can read all four keys. The
    // casts below drop fractions: 24.9 becomes 24.
    double channel = tolerance.channel, maximum = tolerance.maximum;
    number("channel_tolerance", channel);
    number("within_share", tolerance.within);
    number("max_difference", maximum);
    number("mean_difference", tolerance.mean);
    tolerance.channel = int32_t(channel);
    tolerance.maximum = int32_t(maximum);
    return tolerance;
}

// The Mesa version inside a version string ("OpenGL ES 3.2 Mesa 22.3.6").
std::string MesaVersion(const std::string& version)
{
    const size_t at = version.find("Mesa ");
    return at == std::string::npos ? "unknown" : version.substr(at + 5);
}

std::string GlesLevel(const std::string& version)
{
    // Without " Mesa" the position is npos, and substr then returns the whole string.
    const size_t at = version.find(" Mesa");
    return version.substr(0, at);
}

// The tolerance keys must match those ToleranceFrom looks up, or the next update would fall back
// to the defaults. The keys renderer and mesa are read back by MatchesGolden for its failure
// message.
bool WriteSidecar(const fs::path& path, const std::string& name, const GoldenImage& image,
                  const GoldenTolerance& tolerance, const GoldenSource& source)
{
    std::ofstream out(path);
    out << "# Golden image " << name << ": changed only by tools/update-goldens.sh.\n"
        << "size=" << image.width << "x" << image.height << "\n"
        << "channel_tolerance=" << tolerance.channel << "\n"
        << "within_share=" << tolerance.within << "\n"
        << "max_difference=" << tolerance.maximum << "\n"
        << "mean_difference=" << tolerance.mean << "\n"
        << "renderer=" << source.renderer << "\n"
        << "mesa=" << MesaVersion(source.version) << "\n"
        << "gles=" << GlesLevel(source.version) << "\n"
        << "command=" << source.command << "\n";
    // A file that did not open leaves the stream failed, so that is reported here as well.
    return out.good();
}

std::string Describe(const GoldenDifference& difference, const GoldenTolerance& tolerance)
{
    std::ostringstream text;
    text << (difference.within * 100.0) << "% of pixels within " << tolerance.channel << " (at least "
         << (tolerance.within * 100.0) << "% needed), largest difference " << difference.maximum << " (at most "
         << tolerance.maximum << "), mean " << difference.mean << " (at most " << tolerance.mean << ")";
    return text.str();
}
}

GoldenImage GoldenImage::FromBottomUp(int32_t width, int32_t height, const std::vector<uint8_t>& rgba)
{
    GoldenImage image;
    image.width = width;
    image.height = height;
    // The resize fills with zeros, so a source buffer that is too short yields an all-zero image
    // of the requested size instead of a read past its end.
    image.rgba.resize(size_t(width) * size_t(height) * 4);
    const size_t row = size_t(width) * 4;
    if (rgba.size() < image.rgba.size())
        return image;
    // Output row y comes from input row height - 1 - y: with three rows, output row 0 is input row
    // 2.
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(rgba.data() + size_t(height - 1 - y) * row, row, image.rgba.data() + size_t(y) * row);
    return image;
}

GoldenDifference CompareGoldenImages(const GoldenImage& expected, const GoldenImage& actual,
                                     const GoldenTolerance& tolerance, GoldenImage* difference)
{
    GoldenDifference result;
    const size_t pixels = size_t(expected.width) * size_t(expected.height);
    // The buffer lengths are checked along with the sizes because the loop indexes both by pixel
    // count. On this path the result keeps passed false and a share of 0, and the difference image
    // is left untouched.
    if (expected.width != actual.width || expected.height != actual.height || pixels == 0 ||
        expected.rgba.size() != pixels * 4 || actual.rgba.size() != pixels * 4)
    {
        result.maximum = 255;
        result.mean = 255.0;
        return result;
    }
    if (difference != nullptr)
    {
        difference->width = expected.width;
        difference->height = expected.height;
        // The loop writes only the colour bytes, so this fill is what keeps the difference image's
        // alpha opaque.
        difference->rgba.assign(pixels * 4, 255);
    }
    size_t within = 0;
    uint64_t sum = 0;
    for (size_t p = 0; p < pixels; ++p)
    {
        int32_t largest = 0;
        for (size_t c = 0; c < 4; ++c)
        {
            const int32_t d = std::abs(int32_t(expected.rgba[p * 4 + c]) - int32_t(actual.rgba[p * 4 + c]));
            largest = std::max(largest, d);
            sum += uint64_t(d);
            // Small differences made visible: 8x, alpha's shown in every channel it shares.
            if (difference != nullptr && c < 3)
                difference->rgba[p * 4 + c] = uint8_t(std::min(255, d * 8));
        }
        if (difference != nullptr)
        {
            // Alpha has no visible channel of its own, so its difference is raised into the
            // colours, keeping whichever is larger. With red 10 off and alpha 5 off, red shows
            // max(80, 40) = 80 and green and blue show 40. From 32 off, the scaled value is capped
            // at 255.
            const int32_t alpha = std::abs(int32_t(expected.rgba[p * 4 + 3]) - int32_t(actual.rgba[p * 4 + 3]));
            for (size_t c = 0; c < 3; ++c)
                difference->rgba[p * 4 + c] = std::max(difference->rgba[p * 4 + c], uint8_t(std::min(255, alpha * 8)));
        }
        // Adds 1 when even the pixel's worst channel is inside the tolerance, so a pixel counts
        // once however many channels differ.
        within += largest <= tolerance.channel;
        result.maximum = std::max(result.maximum, largest);
    }
    result.within = double(within) / double(pixels);
    // Alpha counts in the divisor, so opaque frames 1 off in every colour channel average 0.75.
    result.mean = double(sum) / double(pixels * 4);
    result.passed =
        result.within >= tolerance.within && result.maximum <= tolerance.maximum && result.mean <= tolerance.mean;
    return result;
}

// The caller's image is assigned only after the whole file has decoded, so a failed read leaves it
// as it was.
bool ReadGoldenPNG(const std::string& path, GoldenImage& image)
{
    png_image png;
    // libpng requires the structure to be zeroed and its version set before the first call.
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
        return false;
    // Must be set before PNG_IMAGE_SIZE, which computes the buffer size from it. It also makes
    // libpng convert other PNG layouts to four 8-bit channels.
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0)
    {
        png_image_free(&png);
        return false;
    }
    image.width = int32_t(png.width);
    image.height = int32_t(png.height);
    image.rgba = std::move(pixels);
    return true;
}

bool WriteGoldenPNG(const std::string& path, const GoldenImage& image)
{
    // libpng is given only a pointer, so the buffer must be known to hold width x height x 4 bytes
    // before the call.
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
        return false;
    // With an error code the call does not throw for a file system error; a folder that could not
    // be made shows up as a failed write below.
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) != 0;
}

GoldenSource CurrentGoldenSource(const std::string& command)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return GoldenSource{caps.rendererString, caps.fullVersionString, command};
}

testing::AssertionResult GoldenRendererIsLlvmpipe(const GoldenSource& source)
{
    // An empty name is tested first so that a lacking context gets its own message instead of
    // being reported as a wrong renderer.
    if (source.renderer.empty())
        return testing::AssertionFailure() << "no GL context: golden images need EGL with Mesa's llvmpipe "
                                              "(LIBGL_ALWAYS_SOFTWARE=1)";
    if (source.renderer.find("llvmpipe") == std::string::npos)
        return testing::AssertionFailure() << "the renderer is \"" << source.renderer
                                           << "\": golden images are rendered by llvmpipe only (LIBGL_ALWAYS_SOFTWARE=1)";
    return testing::AssertionSuccess();
}

void SetGoldenFolders(const std::string& goldens, const std::string& artifacts)
{
    GoldenFolder() = goldens.empty() ? TAVIX_GOLDEN_SOURCE_DIR : goldens;
    ArtifactFolder() = artifacts.empty() ? TAVIX_GOLDEN_ARTIFACT_DIR : artifacts;
}

testing::AssertionResult MatchesGolden(const std::string& area, const std::string& name, const GoldenImage& actual,
                                       const GoldenSource& source)
{
    // Checked before the folders are touched, so updating cannot store an oversized frame either.
    // Exactly 128 is accepted.
    if (actual.width > 128 || actual.height > 128)
        return testing::AssertionFailure() << area << "/" << name << " is " << actual.width << "x" << actual.height
                                           << ": golden images are at most 128x128";
    const fs::path golden = fs::path(GoldenFolder()) / area / (name + ".png");
    const fs::path sidecar = fs::path(GoldenFolder()) / area / (name + ".txt");
    // Read before the update branch, because WriteSidecar truncates this file and the old
    // tolerances have to be carried into the new one.
    const std::map<std::string, std::string> stored = ReadSidecar(sidecar);
    const GoldenTolerance tolerance = ToleranceFrom(stored);

    if (UpdatingGoldens())
    {
        // The PNG goes first: WriteGoldenPNG creates the area folder, which WriteSidecar needs but
        // does not make. If the PNG fails, the sidecar is not written.
        if (!WriteGoldenPNG(golden.string(), actual) ||
            !WriteSidecar(sidecar, area + "/" + name, actual, tolerance, source))
            return testing::AssertionFailure() << "could not write " << golden << " and its sidecar";
        std::printf("golden: wrote %s\n", golden.c_str());
        return testing::AssertionSuccess();
    }

    GoldenImage expected;
    const bool found = ReadGoldenPNG(golden.string(), expected);
    GoldenImage difference;
    // passed starts out false, so a golden that could not be read falls through to the failure
    // path.
    GoldenDifference result;
    if (found)
        result = CompareGoldenImages(expected, actual, tolerance, &difference);
    if (found && result.passed)
        return testing::AssertionSuccess();

    const fs::path artifacts = fs::path(ArtifactFolder()) / area;
    const fs::path actualPath = artifacts / (name + ".actual.png");
    const fs::path differencePath = artifacts / (name + ".diff.png");
    WriteGoldenPNG(actualPath.string(), actual);
    // The difference image is filled only for equal sizes. Otherwise no difference file is written
    // or named, and the message gives the two sizes instead.
    const bool compared = found && expected.width == actual.width && expected.height == actual.height;
    if (compared)
        WriteGoldenPNG(differencePath.string(), difference);
    std::printf("golden: actual %s\n", actualPath.c_str());
    if (compared)
        std::printf("golden: difference %s\n", differencePath.c_str());
    testing::AssertionResult failure = testing::AssertionFailure();
    if (!found)
        failure << "no golden image " << golden << " (tools/update-goldens.sh makes it)";
    else if (!compared)
        failure << golden << " is " << expected.width << "x" << expected.height << ", the frame " << actual.width
                << "x" << actual.height;
    else
        failure << golden << " differs: " << Describe(result, tolerance);
    failure << "\n  actual: " << actualPath.string();
    if (compared)
        failure << "\n  difference: " << differencePath.string();
    // The origin of the golden comes from the sidecar as read at the start; a key it lacks is
    // shown as "?".
    const auto storedValue = [&stored](const char* key) {
        const auto at = stored.find(key);
        return at == stored.end() ? std::string("?") : at->second;
    };
    return failure << "\n  golden rendered by " << storedValue("renderer") << " (Mesa " << storedValue("mesa")
                   << "), this frame by " << source.renderer << " (Mesa " << MesaVersion(source.version) << ")";
}
