// Per upload: ProceduralTexture::UploadGeneratedData of a 512x512 RGBA32
// output with its whole mip chain (same shape every time, so the device copy
// is updated in place) against Texture2D's upload of the same pixels
// (readable, so its pixels stay for the next upload), on the recording
// device with its log off, in the same run. Goal: the procedural upload at
// most 1.1 x Texture2D's.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchEngineStart.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Materials/ProceduralMaterial.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr int32_t kSide = 512;

RecordingGfxDevice& UploadBenchDevice()
{
    static RecordingGfxDevice* s_Device = nullptr;
    if (bench_engine::StartBenchEngine({true, false, &RegisterProceduralMaterialClasses}))
    {
        s_Device = new RecordingGfxDevice(kGfxRendererOpenGLES3x, 2);
        s_Device->SetLogging(false);
        SetGfxDevice(s_Device);
        GetGraphicsCaps().maxTextureSize = 4096;
    }
    return *s_Device;
}

void BM_ProceduralUploadGeneratedData(benchmark::State& state)
{
    UploadBenchDevice();
    ProceduralTexture* texture = static_cast<ProceduralTexture*>(
        Object::Produce(ProceduralTexture::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    texture->GetOutput().format = 1;
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    std::vector<uint8_t> pixels(CalculateMipMapChainSize(kSide, kSide, kTexFormatRGBA32), 0x7f);
    SubstanceGeneratedTexture record;
    record.pixels = pixels.data();
    record.width = kSide;
    record.height = kSide;
    record.mipCount = 0;
    texture->UploadGeneratedData(record);
    for (auto _ : state)
        texture->UploadGeneratedData(record);
    if (texture->GetMipmapCount() != 10 || texture->GetOutput().uploadState != kProceduralUploadGenerated)
        state.SkipWithError("the output was not uploaded with its chain");
    Object::DestroySingleObject(texture);
}
BENCHMARK(BM_ProceduralUploadGeneratedData);

void BM_Texture2DUploadTexture(benchmark::State& state)
{
    UploadBenchDevice();
    Texture2D* texture = static_cast<Texture2D*>(
        Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->SetIsReadable(true);
    if (!texture->InitTexture(kSide, kSide, kTexFormatRGBA32, kTextureCreateMipMap, 1, -1, 0))
    {
        state.SkipWithError("InitTexture failed");
        Object::DestroySingleObject(texture);
        return;
    }
    texture->UploadTexture(false);
    for (auto _ : state)
        texture->UploadTexture(false);
    if (texture->GetMipmapCount() != 10)
        state.SkipWithError("the texture has no chain");
    Object::DestroySingleObject(texture);
}
BENCHMARK(BM_Texture2DUploadTexture);
}

BENCHMARK_MAIN();
