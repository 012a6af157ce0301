// GPU skinning through transform feedback on Mesa against CPU skinning of
// the same 10,000 vertices (4 bones a vertex, position, normal and tangent:
// 40-byte vertices, 64 bones), in the same run. The GPU rows update the pose
// buffer and run one flushed skin request, one row for each way of carrying
// the bones (the device's limits forced); the CPU rows run the vector kernel
// alone and the kernel with the upload of its output into the vertex buffer
// that the GPU path writes itself. Every row ends with glFinish, so the
// GPU's work (and the upload's) is in it, and with the buffer pool's frame
// step, as a frame of the device ends (buffers a frame used are not written
// again until the GPU is done with them). The figure asked for is the ratio
// of the GPU rows to the CPU row with the upload.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "OpenGLESDrawSetup.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"
#include "Runtime/Math/Simd/MatrixKernels.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
constexpr int32_t kVertices = 10000;
constexpr int32_t kStride = 40;
constexpr int32_t kBones = 64;

using bench_gles::DrawSetup;

struct SkinData
{
    explicit SkinData(GfxDeviceGLES& device) : device(device)
    {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        palette.resize(kBones);
        for (Matrix4x4f& m : palette)
        {
            for (float& f : m.m_Data)
                f = value(rng);
            m.m_Data[3] = m.m_Data[7] = m.m_Data[11] = 0.0f;
            m.m_Data[15] = 1.0f;
        }
        vertices.resize(size_t(kVertices) * kStride / 4);
        for (float& f : vertices)
            f = value(rng);
        influences.resize(kVertices);
        for (BoneInfluence4& influence : influences)
            for (int k = 0; k < 4; ++k)
            {
                influence.weight[k] = 0.25f;
                influence.boneIndex[k] = int32_t(rng() % kBones);
            }
        output.resize(vertices.size());
        source = device.CreateVertexBuffer();
        device.UpdateBuffer(source, 0, 0, vertices.size() * 4, vertices.data(), 0);
        influenceBuffer = device.CreateVertexBuffer();
        device.UpdateBuffer(influenceBuffer, 0, 0, influences.size() * sizeof(BoneInfluence4), influences.data(), 0);
        gpuOutput = device.CreateVertexBuffer();
        device.UpdateBuffer(gpuOutput, 3, 0, output.size() * 4, nullptr, 0);
        cpuOutput = device.CreateVertexBuffer();
        device.UpdateBuffer(cpuOutput, 2, 0, output.size() * 4, nullptr, 0);
    }
    ~SkinData()
    {
        device.DeleteBuffer(source);
        device.DeleteBuffer(influenceBuffer);
        device.DeleteBuffer(gpuOutput);
        device.DeleteBuffer(cpuOutput);
    }
    GfxDeviceGLES& device;
    std::vector<Matrix4x4f> palette;
    std::vector<float> vertices;
    std::vector<BoneInfluence4> influences;
    std::vector<float> output;
    GfxBuffer* source = nullptr;
    GfxBuffer* influenceBuffer = nullptr;
    GfxBuffer* gpuOutput = nullptr;
    GfxBuffer* cpuOutput = nullptr;
};

DrawSetup* s_Setup = nullptr;
SkinData* s_Data = nullptr;

void RunGPU(benchmark::State& state, TFMethodKind method)
{
    GfxDeviceGLES& device = *s_Setup->device;
    GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    const GraphicsCapsGLES saved = gles;
    if (method != kTFMethodUniform)
        gles.maxVertexUniformComponents = 0;
    if (method == kTFMethodTexture)
        gles.hasUniformBufferSkinning = false;
    GPUSkinPoseBuffer* pose = device.CreateGPUSkinPoseBuffer();
    VertexStreamSource stream;
    stream.buffer = s_Data->source;
    stream.stride = kStride;
    const uint32_t mask = TransformFeedbackSkinning::kSkinPosition | TransformFeedbackSkinning::kSkinNormal |
                          TransformFeedbackSkinning::kSkinTangent;
    for (auto _ : state)
    {
        device.UpdateSkinPoseBuffer(pose, s_Data->palette.data(), kBones);
        device.SkinOnGPU(stream, s_Data->influenceBuffer, pose, s_Data->gpuOutput, kVertices, 4, mask, true);
        device.GetApi().glFinish();
        BufferManagerGLES::Get().AdvanceFrame();  // an iteration is a frame
    }
    if (static_cast<TransformFeedbackSkinPoseBuffer*>(pose)->GetMethod()->GetKind() != method)
        state.SkipWithError("the forced method was not chosen");
    device.DeleteGPUSkinPoseBuffer(pose);
    gles = saved;
}

void BM_SkinOnGPUUniformArray(benchmark::State& state) { RunGPU(state, kTFMethodUniform); }
void BM_SkinOnGPUUniformBuffer(benchmark::State& state) { RunGPU(state, kTFMethodUniformBuffer); }
void BM_SkinOnGPUTexture(benchmark::State& state) { RunGPU(state, kTFMethodTexture); }
BENCHMARK(BM_SkinOnGPUUniformArray)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinOnGPUUniformBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinOnGPUTexture)->Unit(benchmark::kMicrosecond);

const SkinVertexLayout kLayout = {kStride, kStride, 12, 24};

void BM_SkinOnCPUAndUpload(benchmark::State& state)
{
    GfxDeviceGLES& device = *s_Setup->device;
    const SkinVerticesFunc kernel = GetSkinVerticesKernel(4, true, true);
    const float* begin = s_Data->vertices.data();
    const float* end = begin + s_Data->vertices.size();
    const size_t bytes = s_Data->output.size() * 4;
    for (auto _ : state)
    {
        if (void* mapped = device.BeginBufferWrite(s_Data->cpuOutput, 0, bytes))
        {
            kernel(s_Data->palette.data(), begin, end, s_Data->influences.data(), mapped, kLayout);
            device.EndBufferWrite(s_Data->cpuOutput, bytes);
        }
        device.GetApi().glFinish();
        BufferManagerGLES::Get().AdvanceFrame();
    }
}
BENCHMARK(BM_SkinOnCPUAndUpload)->Unit(benchmark::kMicrosecond);

void BM_SkinOnCPUKernelOnly(benchmark::State& state)
{
    const SkinVerticesFunc kernel = GetSkinVerticesKernel(4, true, true);
    const float* begin = s_Data->vertices.data();
    const float* end = begin + s_Data->vertices.size();
    for (auto _ : state)
    {
        kernel(s_Data->palette.data(), begin, end, s_Data->influences.data(), s_Data->output.data(), kLayout);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SkinOnCPUKernelOnly)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    const int result = bench_gles::RunWithDrawSetup([&](bench_gles::DrawSetup& setup) {
        s_Setup = &setup;
        {
            SkinData data(*setup.device);
            s_Data = &data;
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            s_Data = nullptr;
        }
        TransformFeedbackSkinning::ReleasePrograms();
        s_Setup = nullptr;
    });
    return result;
}
