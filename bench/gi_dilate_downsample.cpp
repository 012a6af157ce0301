// One dilation and one 2 x 2 reduction of a 512 x 512 meta pass image
// (8 x 8 charts with 4-texel gaps: 44 % covered), against a naive per-texel loop
// over the same neighbourhoods (float sums with a bounds check on every
// neighbour, a fresh buffer per step), same run.
//
// The Masked rows do what the albedo and emission updates do: they pass the
// system's chart mask, which holds one value per texel of the system's
// albedo texture while the meta pass image is rendered at twice that size,
// so the mask here is 256 x 256 and image texel (x, y) reads mask texel
// (x / 2, y / 2). Its charts are the image's (4 x 4 mask texels, 2-texel
// gaps), and every mask texel belongs to a chart: a gap's texels go to the
// nearer chart, as a packer's padding does, so the holes at a chart's edge
// fill from their own chart. The naive masked loop reads the mask at that
// scale for the texel and every neighbour. (The unmasked rows alone were
// measured before, which is not the road the engine takes with GI data.)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/MetaPass.h"

namespace
{
constexpr int32_t kDilateSize = 512;

std::vector<uint8_t> DilateBenchImage()
{
    std::vector<uint8_t> texels(size_t(kDilateSize) * kDilateSize * 4, 0);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < kDilateSize; ++y)
        for (int32_t x = 0; x < kDilateSize; ++x)
        {
            seed = seed * 1664525u + 1013904223u;
            // Blocks of 8 texels with gaps between them: holes at every chart edge.
            if ((x % 12) < 8 && (y % 12) < 8)
            {
                uint8_t* t = &texels[(size_t(y) * kDilateSize + size_t(x)) * 4];
                t[0] = uint8_t(seed >> 8);
                t[1] = uint8_t(seed >> 16);
                t[2] = uint8_t(seed >> 24);
                t[3] = 255;
            }
        }
    return texels;
}

constexpr int32_t kMaskSize = kDilateSize / 2;

// Chart of a mask row or column: 4 texels of a chart, then a 2-texel gap whose
// first texel is the chart's and second the next one's.
int32_t MaskChartIndex(int32_t m)
{
    return m / 6 + (m % 6 == 5 ? 1 : 0);
}

// The bench image's chart mask and the values it points at (kept together,
// so the mask never outlives them).
struct DilateBenchMask
{
    std::vector<uint32_t> values;
    GIChartMask mask;

    DilateBenchMask() : values(size_t(kMaskSize) * kMaskSize)
    {
        for (int32_t y = 0; y < kMaskSize; ++y)
            for (int32_t x = 0; x < kMaskSize; ++x)
                values[size_t(y) * kMaskSize + size_t(x)] = uint32_t(MaskChartIndex(y) * 64 + MaskChartIndex(x) + 1);
        mask.values = values.data();
        mask.width = kMaskSize;
        mask.height = kMaskSize;
    }
    DilateBenchMask(const DilateBenchMask&) = delete;
    DilateBenchMask& operator=(const DilateBenchMask&) = delete;
};

// Without kMasked the chart mask is unread (null): the unmasked baseline's
// loop is as it was before the masked rows came.
template <bool kMasked>
void NaiveDilateAndReduce(const std::vector<uint8_t>& image, std::vector<uint8_t>& out, const GIChartMask* mask)
{
    const int32_t w = kDilateSize, h = kDilateSize;
    const auto chartAt = [&](int32_t x, int32_t y) {
        const int32_t mx = x * mask->width / w, my = y * mask->height / h;
        return mask->values[size_t(my) * size_t(mask->width) + size_t(mx)];
    };
    std::vector<uint8_t> dilated(image.size(), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const uint8_t* t = &image[(size_t(y) * w + size_t(x)) * 4];
            uint8_t* o = &dilated[(size_t(y) * w + size_t(x)) * 4];
            if (t[3] != 0)
            {
                std::memcpy(o, t, 4);
                continue;
            }
            const uint32_t chart = kMasked ? chartAt(x, y) : 0;
            float s = 0, c[3] = {0, 0, 0};
            int n = 0;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const uint8_t* q = &image[(size_t(ny) * w + size_t(nx)) * 4];
                    if (q[3] == 0)
                        continue;
                    if (kMasked && chartAt(nx, ny) != chart)
                        continue;
                    const float a = q[3] / 255.0f;
                    for (int k = 0; k < 3; ++k)
                        c[k] += (q[k] / 255.0f) * a;
                    s += a;
                    ++n;
                }
            if (n == 0)
                continue;
            for (int k = 0; k < 3; ++k)
                o[k] = uint8_t(255.0f * c[k] / s);
            o[3] = uint8_t(255.0f * s / float(n));
        }
    out.assign(size_t(w / 2) * size_t(h / 2) * 4, 0);
    for (int32_t y = 0; y < h / 2; ++y)
        for (int32_t x = 0; x < w / 2; ++x)
            for (int k = 0; k < 4; ++k)
            {
                uint32_t sum = 0;
                for (int32_t dy = 0; dy < 2; ++dy)
                    for (int32_t dx = 0; dx < 2; ++dx)
                        sum += dilated[(size_t(2 * y + dy) * w + size_t(2 * x + dx)) * 4 + size_t(k)];
                out[(size_t(y) * (w / 2) + size_t(x)) * 4 + size_t(k)] = uint8_t(sum >> 2);
            }
}

void BM_DilateAndDownsample_512(benchmark::State& state)
{
    const std::vector<uint8_t> image = DilateBenchImage();
    std::vector<uint8_t> out(size_t(kDilateSize / 2) * (kDilateSize / 2) * 4);
    for (auto _ : state)
    {
        DilateAndDownsample(image.data(), kDilateSize, kDilateSize, 1, 1, out.data(), nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_DilateAndDownsample_512)->UseRealTime();

void BM_NaiveDilateAndReduce_512(benchmark::State& state)
{
    const std::vector<uint8_t> image = DilateBenchImage();
    std::vector<uint8_t> out;
    for (auto _ : state)
    {
        NaiveDilateAndReduce<false>(image, out, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_NaiveDilateAndReduce_512)->UseRealTime();

void BM_DilateAndDownsampleMasked_512(benchmark::State& state)
{
    const std::vector<uint8_t> image = DilateBenchImage();
    const DilateBenchMask chart;
    std::vector<uint8_t> out(size_t(kDilateSize / 2) * (kDilateSize / 2) * 4);
    for (auto _ : state)
    {
        DilateAndDownsample(image.data(), kDilateSize, kDilateSize, 1, 1, out.data(), &chart.mask);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_DilateAndDownsampleMasked_512)->UseRealTime();

void BM_NaiveDilateAndReduceMasked_512(benchmark::State& state)
{
    const std::vector<uint8_t> image = DilateBenchImage();
    const DilateBenchMask chart;
    std::vector<uint8_t> out;
    for (auto _ : state)
    {
        NaiveDilateAndReduce<true>(image, out, &chart.mask);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_NaiveDilateAndReduceMasked_512)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
