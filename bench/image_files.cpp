// PNG and JPEG decoding of a 1024x1024 picture, each beside the library's
// own decode of the same bytes into a buffer of the same layout, in the same
// run:
//   - PngDecoder into ARGB32 against libpng's simplified reader into ARGB;
//   - JpegDecoder into RGB24 against libjpeg-turbo reading RGB scanlines.
// Beside them LoadImageIntoTexture of the same bytes into a 1024x1024
// Texture2D without mips of the decoded format (ARGB32, RGB24) on the
// recording device (its upload draws nothing), against the same library
// decodes.
// "x_library" is the engine's time over the library's (goal: at most 1.15).
// The PNG is written by the engine's encoder, the JPEG by libjpeg (quality
// 90); the picture is a smooth gradient with noise.

#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <png.h>

#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Image/ImageDecoder.h"
#include "Runtime/Image/ImageEncoding.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/LoadImageIntoTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// Measures decoding in pairs that communicate through two globals: a library benchmark stores its
// mean seconds per decode, and the engine benchmarks after it divide their own mean by that. The
// encoded pictures are made once, on first use, and shared by all benchmarks of the same format.
// Run does the timing for every benchmark, and main installs the graphics device that the texture
// loads need. The library benchmarks therefore have to run before the engine ones, or the ratio is
// left out.
typedef std::chrono::steady_clock Clock;
const int kSide = 1024;

// The fixed seed gives the same picture on every run. Each channel has its own slope, and the sum
// wraps at 256: channel 0 at the far corner is (1023 + 3 * 1023) / 8 = 511, stored as 255 before
// noise. With at most four channels the factor 3 - c never goes negative.
std::vector<uint8_t> MakePicture(int channels)
{
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * channels);
    std::mt19937 random(7);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (int c = 0; c < channels; ++c)
                pixels[(size_t(y) * kSide + x) * channels + c] =
                    uint8_t((x * (c + 1) + y * (3 - c)) / 8 + int(random() % 8));
    return pixels;
}

// Encoded on the first call and kept for the life of the process. Callers fetch the bytes before
// they enter Run, so encoding is never timed.
const std::vector<uint8_t>& PngBytes()
{
    static std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> pixels = MakePicture(4);
        ImageReference image(kSide, kSide, kSide * 4, kTexFormatRGBA32, pixels.data());
        dynamic_array<uint8_t> png;
        EncodeImageToPNG(image, png);
        return std::vector<uint8_t>(png.begin(), png.end());
    }();
    return bytes;
}

const std::vector<uint8_t>& JpegBytes()
{
    static std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> rgb = MakePicture(3);
        jpeg_compress_struct compress;
        jpeg_error_mgr error;
        // The standard handlers end the process on a fatal libjpeg error, so the calls below
        // return only on success.
        compress.err = jpeg_std_error(&error);
        jpeg_create_compress(&compress);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        // With a null buffer libjpeg allocates the output itself and may replace it as it grows.
        // The pointer and size are final only after jpeg_finish_compress, and the caller has to
        // free the buffer.
        jpeg_mem_dest(&compress, &buffer, &size);
        compress.image_width = kSide;
        compress.image_height = kSide;
        compress.input_components = 3;
        compress.in_color_space = JCS_RGB;
        // Reads in_color_space, so that is set first; the quality comes afterwards because the
        // defaults would overwrite it.
        jpeg_set_defaults(&compress);
        jpeg_set_quality(&compress, 90, TRUE);
        jpeg_start_compress(&compress, TRUE);
        while (compress.next_scanline < compress.image_height)
        {
            // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects
            // the next row.
            JSAMPROW row = rgb.data() + size_t(compress.next_scanline) * kSide * 3;
            jpeg_write_scanlines(&compress, &row, 1);
        }
        jpeg_finish_compress(&compress);
        jpeg_destroy_compress(&compress);
        std::vector<uint8_t> out(buffer, buffer + size);
        std::free(buffer);
        return out;
    }();
    return bytes;
}

// Zero means that the library benchmark has not run, for instance because a filter excluded it.
// The framework may call a benchmark several times while it settles the iteration count; the last
// call's mean stays.
double g_LibpngSeconds = 0.0;
double g_LibjpegSeconds = 0.0;

// Returns the mean wall-clock seconds per iteration, taken with its own clock because the ratio is
// needed inside the program. The divisor falls back to 1 if no iteration ran.
template<class Body>
double Run(benchmark::State& state, Body body)
{
    int64_t n = 0;
    const auto start = Clock::now();
    for (auto _ : state)
    {
        body();
        ++n;
    }
    // Counts 4 MiB per decode (1024 * 1024 * 4) for the three-byte formats too, so the rates
    // compare as pixel rates.
    state.SetBytesProcessed(n * int64_t(kSide) * kSide * 4);
    return std::chrono::duration<double>(Clock::now() - start).count() / double(n > 0 ? n : 1);
}

void BM_LibpngDecodeARGB(benchmark::State& state)
{
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    const std::vector<uint8_t>& png = PngBytes();
    g_LibpngSeconds = Run(state, [&] {
        png_image image;
        // The simplified reader requires a zeroed structure with its version set before the first
        // call.
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, png.data(), png.size());
        // Set between the two calls: the first fills in the file's own format, and the second
        // converts to whatever stands here.
        image.format = PNG_FORMAT_ARGB;
        // A negative stride stores the picture bottom row first, while the pointer still names the
        // start of the buffer.
        png_image_finish_read(&image, nullptr, pixels.data(), -kSide * 4, nullptr);
        png_image_free(&image);
        benchmark::DoNotOptimize(pixels.data());
    });
}

void BM_PngDecoderARGB32(benchmark::State& state)
{
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    const std::vector<uint8_t>& png = PngBytes();
    const double seconds = Run(state, [&] {
        // Made anew in each iteration, as the library's read structures are, so both sides pay for
        // their setup.
        PngDecoder decoder;
        decoder.SetMemorySource(png.data(), png.size());
        decoder.Decode(pixels.data(), kSide * 4, true, kTexFormatARGB32);
        benchmark::DoNotOptimize(pixels.data());
    });
    // A decode of 6 ms against 5 ms for the library reports 1.2.
    if (g_LibpngSeconds > 0.0)
        state.counters["x_library"] = seconds / g_LibpngSeconds;
}

void BM_LibjpegDecodeRGB(benchmark::State& state)
{
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 3);
    const std::vector<uint8_t>& jpeg = JpegBytes();
    g_LibjpegSeconds = Run(state, [&] {
        jpeg_decompress_struct decompress;
        jpeg_error_mgr error;
        decompress.err = jpeg_std_error(&error);
        jpeg_create_decompress(&decompress);
        jpeg_mem_src(&decompress, jpeg.data(), jpeg.size());
        jpeg_read_header(&decompress, TRUE);
        // jpeg_read_header chooses a default output space, so the override belongs after it and
        // before jpeg_start_decompress.
        decompress.out_color_space = JCS_RGB;
        jpeg_start_decompress(&decompress);
        while (decompress.output_scanline < decompress.output_height)
        {
            // Stores the rows bottom up: scanline 0 goes to row 1023 and scanline 1023 to row 0.
            JSAMPROW row = pixels.data() + size_t(kSide - 1 - decompress.output_scanline) * kSide * 3;
            jpeg_read_scanlines(&decompress, &row, 1);
        }
        jpeg_finish_decompress(&decompress);
        jpeg_destroy_decompress(&decompress);
        benchmark::DoNotOptimize(pixels.data());
    });
}

void BM_JpegDecoderRGB24(benchmark::State& state)
{
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 3);
    const std::vector<uint8_t>& jpeg = JpegBytes();
    const double seconds = Run(state, [&] {
        JpegDecoder decoder;
        decoder.SetMemorySource(jpeg.data(), jpeg.size());
        decoder.Decode(pixels.data(), kSide * 3, true, kTexFormatRGB24);
        benchmark::DoNotOptimize(pixels.data());
    });
    if (g_LibjpegSeconds > 0.0)
        state.counters["x_library"] = seconds / g_LibjpegSeconds;
}

// The texture keeps its size and format from one load to the next, as a
// script reloading a picture of the same kind would.
void LoadIntoTexture(benchmark::State& state, const std::vector<uint8_t>& bytes, int32_t format,
                     double librarySeconds)
{
    Texture2D* texture = static_cast<Texture2D*>(
        Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (!texture->InitTexture(kSide, kSide, format, 0, 1, 1, 0))
    {
        state.SkipWithError("texture initialisation failed");
        // The early return has to release the texture itself, as the release at the end is not
        // reached.
        Object::DestroySingleObject(texture);
        return;
    }
    bool loaded = true;
    const double seconds = Run(state, [&] {
        // The load stands left of the &&, so it runs in every iteration even after a failure, and
        // one failure keeps loaded false.
        loaded = LoadImageIntoTexture(*texture, bytes.data(), bytes.size(), false, false) && loaded;
    });
    // Checked outside the timed loop. A texture of another width or format would mean different
    // work from the library's, so no ratio is reported.
    if (!loaded || texture->GetDataWidth() != kSide || texture->GetTextureFormat() != format)
        state.SkipWithError("the picture did not load");
    else if (librarySeconds > 0.0)
        state.counters["x_library"] = seconds / librarySeconds;
    Object::DestroySingleObject(texture);
}

void BM_LoadImageIntoTexturePNG(benchmark::State& state)
{
    // The library's time is read at this call and passed by value, so it must already have been
    // measured.
    LoadIntoTexture(state, PngBytes(), kTexFormatARGB32, g_LibpngSeconds);
}

void BM_LoadImageIntoTextureJPEG(benchmark::State& state)
{
    LoadIntoTexture(state, JpegBytes(), kTexFormatRGB24, g_LibjpegSeconds);
}
}

// Benchmarks run in the order of registration here: each library decode comes ahead of the two
// engine benchmarks that divide by its time.
BENCHMARK(BM_LibpngDecodeARGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecoderARGB32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadImageIntoTexturePNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegDecodeRGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecoderRGB24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadImageIntoTextureJPEG)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    bench_engine::StartBenchEngine({.quietConsole = true, .managers = false});
    GetGraphicsCaps().maxTextureSize = 4096;
    // Lives on main's stack, so the global device pointer is cleared before main returns.
    RecordingGfxDevice device(kGfxRendererOpenGLES3x, 2);
    device.SetLogging(false);
    SetGfxDevice(&device);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetGfxDevice(nullptr);
    SetConsoleHook(nullptr);
    return 0;
}
