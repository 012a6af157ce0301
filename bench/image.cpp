// Pixel conversion and scaling of a 2048x2048 image, each beside its
// baselines in the same run:
//   - memcpy of the 16 MiB ARGB32 image (the ceiling every row converter is
//     held against: "vs_memcpy" is memcpy's time over the row's own, so 0.5
//     means half memcpy's speed);
//   - ARGB32 <-> RGB565 (direct converters) and RGB565 -> BGRA32 (two steps
//     through ARGB32) through BlitImageWithMode, each against a plain
//     per-pixel loop of the same conversion ("vs_plain": the loop's time
//     over the row's own);
//   - a 2x bilinear downscale of ARGB32 against a plain per-channel loop.
// The plain loops are built with the default -O2 of the engine's code; the
// image area also turns on g++'s dynamic vectorizer cost model.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
typedef std::chrono::steady_clock Clock;

const int32_t kSide = 2048;
const int32_t kPixels = kSide * kSide;

double g_MemcpySeconds = 0;
double g_PlainSeconds[4] = {};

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
        state.counters["vs_memcpy"] = g_MemcpySeconds / seconds;
    return seconds;
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> src = RandomBytes(size_t(kPixels) * 4), dst(src.size());
    g_MemcpySeconds = 0;
    g_MemcpySeconds = Run(state, [&] { std::memcpy(dst.data(), src.data(), src.size()); });
}

// Plain per-pixel loops: one pixel's bytes at a time.
void PlainARGB32ToRGB565(const uint8_t* src, uint8_t* dst)
{
    for (int32_t i = 0; i < kPixels; ++i)
    {
        const uint8_t* p = src + i * 4;
        const uint16_t w = uint16_t(((p[1] >> 3) << 11) | ((p[2] >> 2) << 5) | (p[3] >> 3));
        dst[i * 2] = uint8_t(w);
        dst[i * 2 + 1] = uint8_t(w >> 8);
    }
}
void PlainRGB565ToARGB32(const uint8_t* src, uint8_t* dst)
{
    for (int32_t i = 0; i < kPixels; ++i)
    {
        const uint32_t w = uint32_t(src[i * 2]) | (uint32_t(src[i * 2 + 1]) << 8);
        const uint32_t r = w >> 11, g = (w >> 5) & 63, b = w & 31;
        uint8_t* p = dst + i * 4;
        p[0] = 255;
        p[1] = uint8_t((r << 3) | (r >> 2));
        p[2] = uint8_t((g << 2) | (g >> 4));
        p[3] = uint8_t((b << 3) | (b >> 2));
    }
}
void PlainRGB565ToBGRA32(const uint8_t* src, uint8_t* dst)
{
    for (int32_t i = 0; i < kPixels; ++i)
    {
        const uint32_t w = uint32_t(src[i * 2]) | (uint32_t(src[i * 2 + 1]) << 8);
        const uint32_t r = w >> 11, g = (w >> 5) & 63, b = w & 31;
        uint8_t* p = dst + i * 4;
        p[0] = uint8_t((b << 3) | (b >> 2));
        p[1] = uint8_t((g << 2) | (g >> 4));
        p[2] = uint8_t((r << 3) | (r >> 2));
        p[3] = 255;
    }
}
void PlainHalveARGB32(const uint8_t* src, uint8_t* dst)
{
    // The bilinear formula channel by channel: 16.16 positions (shrinking:
    // step s/d, start step/2 - 0.5), 8-bit weights, horizontal then vertical.
    const int32_t half = kSide / 2;
    const uint32_t step = (uint32_t(kSide) << 16) / uint32_t(half);
    const uint32_t start = step / 2 - 32768;
    uint32_t y = start;
    for (int32_t dy = 0; dy < half; ++dy, y += step)
    {
        const uint8_t* upper = src + size_t(y >> 16) * kSide * 4;
        const uint8_t* lower = upper + kSide * 4;
        const uint32_t v = (y >> 8) & 255;
        uint32_t x = start;
        for (int32_t dx = 0; dx < half; ++dx, x += step)
        {
            const uint32_t column = (x >> 16) * 4;
            const uint32_t h = (x >> 8) & 255;
            for (int32_t c = 0; c < 4; ++c)
            {
                const uint32_t top = (upper[column + c] * (256 - h) + upper[column + 4 + c] * h) >> 8;
                const uint32_t bottom = (lower[column + c] * (256 - h) + lower[column + 4 + c] * h) >> 8;
                dst[(size_t(dy) * half + dx) * 4 + c] = uint8_t((top * (256 - v) + bottom * v) >> 8);
            }
        }
    }
}

struct Pair
{
    int32_t src, dst;
    int32_t dstSide;
    void (*plain)(const uint8_t*, uint8_t*);
};
const Pair kPairs[] = {
    {kTexFormatARGB32, kTexFormatRGB565, kSide, &PlainARGB32ToRGB565},
    {kTexFormatRGB565, kTexFormatARGB32, kSide, &PlainRGB565ToARGB32},
    {kTexFormatRGB565, kTexFormatBGRA32, kSide, &PlainRGB565ToBGRA32},
    {kTexFormatARGB32, kTexFormatARGB32, kSide / 2, &PlainHalveARGB32},
};

void BM_Plain(benchmark::State& state)
{
    const Pair& p = kPairs[state.range(0)];
    std::vector<uint8_t> src = RandomBytes(size_t(kPixels) * GetBytesPerPixel(p.src));
    std::vector<uint8_t> dst(size_t(p.dstSide) * p.dstSide * GetBytesPerPixel(p.dst));
    g_PlainSeconds[state.range(0)] = Run(state, [&] { p.plain(src.data(), dst.data()); });
}

void BM_Blit(benchmark::State& state)
{
    const Pair& p = kPairs[state.range(0)];
    std::vector<uint8_t> src = RandomBytes(size_t(kPixels) * GetBytesPerPixel(p.src));
    std::vector<uint8_t> dst(size_t(p.dstSide) * p.dstSide * GetBytesPerPixel(p.dst));
    const ImageReference srcView(kSide, kSide, kSide * GetBytesPerPixel(p.src), p.src, src.data());
    const ImageReference dstView(p.dstSide, p.dstSide, p.dstSide * GetBytesPerPixel(p.dst), p.dst, dst.data());
    const int32_t mode = p.dstSide == kSide ? kBlitCopy : kBlitBilinearScale;
    const double seconds = Run(state, [&] { BlitImageWithMode(srcView, dstView, mode); });
    if (g_PlainSeconds[state.range(0)] > 0)
        state.counters["vs_plain"] = g_PlainSeconds[state.range(0)] / seconds;
}

const char* const kNames[] = {"ARGB32_to_RGB565", "RGB565_to_ARGB32", "RGB565_to_BGRA32_two_step",
                              "ARGB32_bilinear_half"};

void Register()
{
    benchmark::RegisterBenchmark("memcpy_16MiB", BM_Memcpy)->Unit(benchmark::kMillisecond);
    for (int i = 0; i < 4; ++i)
    {
        benchmark::RegisterBenchmark((std::string("plain/") + kNames[i]).c_str(), BM_Plain)->Arg(i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("blit/") + kNames[i]).c_str(), BM_Blit)->Arg(i)->Unit(benchmark::kMillisecond);
    }
}
}

int main(int argc, char** argv)
{
    InitializeMemory(); // as the player does
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
