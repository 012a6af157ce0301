// DrawBuffers of 500 sprites on the Metal device with one pipeline (the key
// built and looked up in the pipeline cache each draw) against the same loop with
// the pipeline lookup replaced by a pointer compare, in the same run; each
// iteration is one frame of the stand-in (started, 500 draws, committed).
// Goal: at most 1.3 times the baseline.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Shaders/GpuProgramParameters.h"

namespace
{
// Times frames of 500 sprite draws in two loops that share one kind of scene. BenchMetalScene
// creates the device, programs, buffers and colour surface; an iteration calls StartFrame, moves
// the world matrix and draws for each sprite, then calls EndFrame to commit. The first benchmark
// goes through DrawBuffers, the second fetches its pipeline before timing and talks to the encoder
// itself. The scene installs its device globally, so only one scene may be alive at a time, and
// each benchmark builds its own.
const char kBenchDrawSource[] = "vertex float4 xlatMtlMain(float4 p [[attribute(0)]]) { return p; }";
constexpr int kBenchSprites = 500;

// Owns the device and what is created from it. The raw pointers are released by hand in the
// destructor, so a new resource needs a matching line there, ahead of the device's own deletion.
struct BenchMetalScene
{
    GfxDeviceMetal* device = nullptr;
    GpuProgramMetal* vertex = nullptr;
    GpuProgramMetal* fragment = nullptr;
    GpuProgramParameters parameters;
    std::vector<uint8_t> values;
    VertexDeclaration* declaration = nullptr;
    VertexStreamSource stream;
    GfxBuffer* indices = nullptr;
    VertexChannelBindings bindings;
    RenderSurfaceBase* color = nullptr;
    MTLTexture* colorTexture = nullptr;

    BenchMetalScene()
    {
        FillGraphicsCapsMetal("bench", 1024);
        device = new GfxDeviceMetal(GetMetalSystemDefaultDevice());
        SetGfxDevice(device);
        SetRealGfxDevice(device);
        GpuProgramSource source;
        source.data = kBenchDrawSource;
        // The size leaves out the terminating zero of the array.
        source.size = sizeof(kBenchDrawSource) - 1;
        vertex = new GpuProgramMetal(23, source);
        fragment = new GpuProgramMetal(24, source);
        parameters.AddConstantBuffer("Globals", 128);
        parameters.AddMatrixParam(0, kMetalValueFloat, "glstate_matrix_mvp", 4, 4, 0);
        parameters.MakeReady();
        const int32_t words[] = {-1, -1, 0, -1};
        // Copies the 16 bytes out of the local array, because StartFrame passes values.data() to
        // the device long after this constructor has returned.
        values.assign(reinterpret_cast<const uint8_t*>(words), reinterpret_cast<const uint8_t*>(words) + sizeof(words));
        // Position covers bytes 0 to 11, colour 12 to 15 and the texture coordinate 16 to 23,
        // which makes the stride of 24. That number is repeated in the vertex allocation, the
        // hand-built pipeline key and the buffer offset of the second benchmark, so they must
        // change together.
        ChannelLayoutKey layout{};
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
        layout.channels[kShaderChannelTexCoord0] = {0, 16, kChannelFormatFloat, 2};
        declaration = device->GetVertexDeclaration(layout);
        stream.buffer = device->CreateVertexBuffer();
        stream.stride = 24;
        // 500 sprites of four vertices take 48,000 bytes. They are all zero, so every quad
        // collapses to a point.
        const std::vector<uint8_t> vertices(4 * kBenchSprites * 24, 0);
        device->UpdateBuffer(stream.buffer, kGfxBufferUsageStatic, 0, vertices.size(), vertices.data(), 0);
        indices = device->CreateIndexBuffer();
        // One quad's indices serve all the sprites; the base vertex in Range selects the vertices.
        const std::vector<uint16_t> quad = {0, 1, 2, 2, 3, 0};
        device->UpdateBuffer(indices, kGfxBufferUsageStatic, 0, quad.size() * 2, quad.data(), 0);
        bindings.Bind(kShaderChannelVertex, 12);
        bindings.Bind(kShaderChannelColor, 13);
        bindings.Bind(kShaderChannelTexCoord0, 14);
        MTLTextureDescriptor* descriptor = new MTLTextureDescriptor();
        descriptor->width = 64;
        descriptor->height = 32;
        descriptor->pixelFormat = MTLPixelFormatBGRA8Unorm;
        colorTexture = GetMetalSystemDefaultDevice()->newTextureWithDescriptor(descriptor);
        // The descriptor is needed only while the texture is created, so the reference from new is
        // given back here.
        descriptor->release();
        // Repeats the descriptor's 64 by 32 size; the pixel format in the next call has to match
        // the descriptor too.
        const MetalSurfaceDesc desc = {64, 32, 1, 1, 1};
        color = MetalFillRenderSurface(nullptr, true, kTexDim2D, 0, MTLPixelFormatBGRA8Unorm, 0, desc);
        // The surface was filled without being given the texture, so it is attached here, before
        // the first StartFrame renders to it.
        AsMetalSurface(color)->texture = colorTexture;
    }
    // Everything made from the device goes while the device still exists. The two global pointers
    // are cleared before the delete so that neither is left pointing at a freed device, and the
    // autorelease pool is drained last.
    ~BenchMetalScene()
    {
        device->DestroyRenderSurfacePlatform(color);
        device->DeallocRenderSurface(color);
        device->DeleteBuffer(stream.buffer);
        device->DeleteBuffer(indices);
        device->DestroyGpuProgram(vertex);
        device->DestroyGpuProgram(fragment);
        delete vertex;
        delete fragment;
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        delete device;
        MetalDrainAutoreleasePool();
    }
    // The three tables are indexed by shader type, with the first entry left null. The shaders are
    // set again in every frame, after the device has started it.
    void StartFrame()
    {
        device->StartFrame(color, nullptr);
        GpuProgram* programs[kShaderTypeCount] = {nullptr, vertex, fragment};
        const GpuProgramParameters* records[kShaderTypeCount] = {nullptr, &parameters, &parameters};
        const uint8_t* buffers[kShaderTypeCount] = {nullptr, values.data(), values.data()};
        device->SetShadersThreadable(programs, records, buffers);
    }
    // Metal does not allow a command buffer to be committed while an encoder on it is still open,
    // so the pass ends first. A null result from PrepareCommitFrame means no commit. Draining the
    // pool each frame keeps autoreleased objects from piling up over the iterations.
    void EndFrame()
    {
        device->EndRenderPass();
        if (MTLCommandBuffer* buffer = device->PrepareCommitFrame())
            buffer->commit();
        MetalDrainAutoreleasePool();
    }
    // Sprite 3 gets base vertex 12 and so uses vertices 12 to 15; the last sprite, 499, ends at
    // vertex 1999, the last in the buffer.
    DrawBuffersRange Range(int sprite) const
    {
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        range.indexCount = 6;
        range.baseVertex = sprite * 4;
        range.vertexCount = 4;
        return range;
    }
};

void BM_MetalDrawBuffers500Sprites(benchmark::State& state)
{
    BenchMetalScene scene;
    Matrix4x4f world;
    world.SetIdentity();
    for (auto _ : state)
    {
        scene.StartFrame();
        for (int sprite = 0; sprite < kBenchSprites; ++sprite)
        {
            // The matrix differs from the previous draw's every time, also from sprite 499 to
            // sprite 0 of the next frame, so no draw repeats the constants before it.
            world[12] = float(sprite);
            scene.device->SetWorldMatrix(world);
            const DrawBuffersRange range = scene.Range(sprite);
            scene.device->DrawBuffers(scene.indices, &scene.stream, 1, &range, 1, scene.declaration, scene.bindings);
        }
        scene.EndFrame();
    }
}
BENCHMARK(BM_MetalDrawBuffers500Sprites);

// The same draws with the pipeline taken once and compared by pointer: what
// DrawBuffers does per draw once its pipeline is found.
void BM_MetalDrawLoopPointerCompare500Sprites(benchmark::State& state)
{
    BenchMetalScene scene;
    Matrix4x4f world;
    world.SetIdentity();
    // Filled by hand from the scene's own programs, layout, stride and colour format, and looked
    // up once before timing starts.
    MetalPipelineKey key;
    key.vertexProgram = scene.vertex;
    key.fragmentProgram = scene.fragment;
    key.declaration = static_cast<const VertexDeclarationMetal*>(scene.declaration);
    key.bindings = scene.bindings;
    key.strides[0] = 24;
    key.colorFormats[0] = MTLPixelFormatBGRA8Unorm;
    key.sampleCount = 1;
    MTLRenderPipelineState* pipeline = scene.device->GetStateCaches().GetPipelineState(key, 1);
    // Fetched once, which holds because nothing in the loop updates either buffer.
    MTLBuffer* indexBuffer = GetMetalCurrentBuffer(scene.indices);
    MTLBuffer* vertexBuffer = GetMetalCurrentBuffer(scene.stream.buffer);
    for (auto _ : state)
    {
        scene.StartFrame();
        // Reset each frame because a new encoder starts with no pipeline set. A frame therefore
        // sets it once and only compares for the other 499 draws.
        MTLRenderPipelineState* last = nullptr;
        for (int sprite = 0; sprite < kBenchSprites; ++sprite)
        {
            world[12] = float(sprite);
            scene.device->SetWorldMatrix(world);
            const DrawBuffersRange range = scene.Range(sprite);
            scene.device->BeforeDrawCall();
            // Read after BeforeDrawCall on every draw, so the encoder used is the one that call
            // leaves current.
            MTLRenderCommandEncoder* encoder = GetMetalBackendState().encoder.Get();
            if (pipeline != last)
            {
                last = pipeline;
                encoder->setRenderPipelineState(pipeline);
            }
            // The draw below takes no base vertex, so it becomes a byte offset: sprite 2 has base
            // vertex 8 and starts at byte 192.
            encoder->setVertexBuffer(vertexBuffer, uint64_t(range.baseVertex) * 24, 1);
            encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, range.indexCount, MTLIndexTypeUInt16, indexBuffer,
                                           range.firstIndexByte, 1);
            // Six indices make the two triangles counted here.
            scene.device->GetFrameStats().GetDrawStats().AddDraw(2, range.vertexCount);
        }
        scene.EndFrame();
    }
}
BENCHMARK(BM_MetalDrawLoopPointerCompare500Sprites);
}

BENCHMARK_MAIN();
