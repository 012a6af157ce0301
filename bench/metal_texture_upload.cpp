// UploadTexture2D of a 512x512 RGB24 image on the Metal device (converted
// to RGBA32 and written into the stand-in's texture) against the work it
// cannot avoid, in the same run: BlitImage of the image into RGBA32 plus
// one memcpy of the result. Goal: at most 1.3 times the baseline.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
constexpr int32_t kBenchMetalSide = 512;

std::vector<uint8_t> MakeBenchMetalImage()
{
    std::vector<uint8_t> rgb(size_t(kBenchMetalSide) * kBenchMetalSide * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 7);
    return rgb;
}

void BM_MetalUploadTexture2DRGB24(benchmark::State& state)
{
    FillGraphicsCapsMetal("bench", 1024);
    GfxDeviceMetal* device = new GfxDeviceMetal(GetMetalSystemDefaultDevice());
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    const std::vector<uint8_t> rgb = MakeBenchMetalImage();
    const TextureID id = device->CreateTextureID();
    device->UploadTexture2D(id, kTexDim2D, rgb.data(), rgb.size(), kBenchMetalSide, kBenchMetalSide, kTexFormatRGB24,
                            1, 0, 0, 0);
    for (auto _ : state)
    {
        device->UploadTexture2D(id, kTexDim2D, rgb.data(), rgb.size(), kBenchMetalSide, kBenchMetalSide,
                                kTexFormatRGB24, 1, 0, 0, 0);
        benchmark::ClobberMemory();
    }
    device->DeleteTexture(id);
    SetRealGfxDevice(nullptr);
    SetGfxDevice(nullptr);
    delete device;
    MetalDrainAutoreleasePool();
}
BENCHMARK(BM_MetalUploadTexture2DRGB24);

void BM_BlitImagePlusMemcpyRGB24(benchmark::State& state)
{
    const std::vector<uint8_t> rgb = MakeBenchMetalImage();
    std::vector<uint8_t> converted(size_t(kBenchMetalSide) * kBenchMetalSide * 4 + 16);
    std::vector<uint8_t> texture(converted.size());
    const ImageReference source(kBenchMetalSide, kBenchMetalSide, kBenchMetalSide * 3, kTexFormatRGB24,
                                const_cast<uint8_t*>(rgb.data()));
    const ImageReference target(kBenchMetalSide, kBenchMetalSide, kBenchMetalSide * 4, kTexFormatRGBA32,
                                converted.data());
    for (auto _ : state)
    {
        BlitImage(target, source, 0);
        std::memcpy(texture.data(), converted.data(), size_t(kBenchMetalSide) * kBenchMetalSide * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlitImagePlusMemcpyRGB24);
}

BENCHMARK_MAIN();
