// Decoding of 1024x1024 compressed levels into RGBA32, as a device lacking
// the format does at every upload, each beside its baseline in the same run:
//   - memcpy of the 4 MiB result (the ceiling): "x_memcpy" is the decode's
//     time over memcpy's (goal for ETC2 RGB: at most 12);
//   - PVRTC 4 bpp against the ETC2 RGB decode of the same size:
//     "x_etc2" is its time over ETC2's (goal: at most 2);
//   - ASTC 6x6 through DecompressNativeTextureFormat against a direct
//     astcenc_decompress_image call on a ready context: "vs_direct" is the
//     direct call's time over the wrapper's (goal: at least 0.9).
// The levels hold random blocks (ETC2: every mode; PVRTC: both modulation
// modes), ASTC a picture encoded by astcenc.

#include <benchmark/benchmark.h>

#include <astcenc.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "bench/EngineMemoryMain.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
typedef std::chrono::steady_clock Clock;

const int32_t kSide = 1024;
const int32_t kPixels = kSide * kSide;

double g_MemcpySeconds = 0;
double g_ETC2Seconds = 0;
double g_DirectASTCSeconds = 0;

std::vector<uint8_t> RandomBytes(size_t count)
{
    std::mt19937 rng(1);
    std::vector<uint8_t> v(count);
    for (uint8_t& b : v)
        b = uint8_t(rng());
    return v;
}

template<class Body>
double Run(benchmark::State& state, Body body)
{
    const auto start = Clock::now();
    int64_t n = 0;
    for (auto _ : state)
    {
        body();
        benchmark::ClobberMemory();
        ++n;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count() / double(n > 0 ? n : 1);
    state.SetItemsProcessed(state.iterations() * kPixels);
    if (g_MemcpySeconds > 0)
        state.counters["x_memcpy"] = seconds / g_MemcpySeconds;
    return seconds;
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> src = RandomBytes(size_t(kPixels) * 4), dst(src.size());
    g_MemcpySeconds = 0;
    g_MemcpySeconds = Run(state, [&] { std::memcpy(dst.data(), src.data(), src.size()); });
}

void BM_DecodeETC2(benchmark::State& state)
{
    const std::vector<uint8_t> level = RandomBytes(CalculateImageSize(kSide, kSide, kTexFormatETC2_RGB));
    std::vector<uint8_t> dst(size_t(kPixels) * 4);
    g_ETC2Seconds = Run(state, [&] {
        DecompressNativeTextureFormat(kTexFormatETC2_RGB, kSide, kSide, level.data(), level.size(), kSide, kSide,
                                      dst.data());
    });
}

void BM_DecodePVRTC(benchmark::State& state)
{
    const std::vector<uint8_t> level = RandomBytes(CalculateImageSize(kSide, kSide, kTexFormatPVRTC_RGBA4));
    std::vector<uint8_t> dst(size_t(kPixels) * 4);
    const double seconds = Run(state, [&] {
        DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA4, kSide, kSide, level.data(), level.size(), kSide, kSide,
                                      dst.data());
    });
    if (g_ETC2Seconds > 0)
        state.counters["x_etc2"] = seconds / g_ETC2Seconds;
}

// A 6x6-block ASTC level of a smooth picture, and a ready decoding context.
struct ASTCLevel
{
    std::vector<uint8_t> blocks;
    astcenc_context* context = nullptr;

    ASTCLevel()
    {
        std::vector<uint8_t> picture(size_t(kPixels) * 4);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
            {
                uint8_t* p = &picture[(size_t(y) * kSide + x) * 4];
                p[0] = uint8_t(x / 4);
                p[1] = uint8_t(y / 4);
                p[2] = uint8_t((x ^ y) & 0xFF);
                p[3] = uint8_t(255 - (x + y) / 8);
            }
        astcenc_config config;
        astcenc_config_init(ASTCENC_PRF_LDR, 6, 6, 1, ASTCENC_PRE_FASTEST, 0, &config);
        astcenc_context_alloc(&config, 1, &context);
        const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
        void* slice = picture.data();
        astcenc_image image = {unsigned(kSide), unsigned(kSide), 1, ASTCENC_TYPE_U8, &slice};
        blocks.resize(CalculateImageSize(kSide, kSide, kTexFormatASTC_RGBA_6x6));
        astcenc_compress_image(context, &image, &identity, blocks.data(), blocks.size(), 0);
    }
    ~ASTCLevel() { astcenc_context_free(context); }
};

ASTCLevel& GetASTCLevel()
{
    static ASTCLevel level;
    return level;
}

void BM_DecodeASTCDirect(benchmark::State& state)
{
    ASTCLevel& level = GetASTCLevel();
    std::vector<uint8_t> dst(size_t(kPixels) * 4);
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    void* slice = dst.data();
    astcenc_image image = {unsigned(kSide), unsigned(kSide), 1, ASTCENC_TYPE_U8, &slice};
    g_DirectASTCSeconds = Run(state, [&] {
        astcenc_decompress_reset(level.context);
        astcenc_decompress_image(level.context, level.blocks.data(), level.blocks.size(), &image, &identity, 0);
    });
}

void BM_DecodeASTC(benchmark::State& state)
{
    ASTCLevel& level = GetASTCLevel();
    std::vector<uint8_t> dst(size_t(kPixels) * 4);
    const double seconds = Run(state, [&] {
        DecompressNativeTextureFormat(kTexFormatASTC_RGBA_6x6, kSide, kSide, level.blocks.data(), level.blocks.size(),
                                      kSide, kSide, dst.data());
    });
    if (g_DirectASTCSeconds > 0)
        state.counters["vs_direct"] = g_DirectASTCSeconds / seconds;
}
}

BENCHMARK(BM_Memcpy)->Name("memcpy_4MiB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeETC2)->Name("decode/ETC2_RGB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePVRTC)->Name("decode/PVRTC_4bpp")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeASTCDirect)->Name("astcenc_direct/ASTC_6x6")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeASTC)->Name("decode/ASTC_6x6")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarksWithEngineMemory(argc, argv); }
