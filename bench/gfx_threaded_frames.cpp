// The threaded client's main-thread share of two frames, each beside its
// baseline in the same run, timed by the calling thread's CPU clock (the
// render thread catches up between passes, untimed):
//   - a sprite frame of 500 dynamic-VBO chunks (4 vertices of 24 bytes, 6
//     indices: GetChunk, the writes, ReleaseChunk, DrawChunk) on the OpenGL
//     ES device over Mesa: through the threaded client against the device's
//     own dynamic VBO. Goal: at most 1.1 x the direct frame.
//   - a pass (4 state sets, a program reading 8 vectors from the pass's
//     sheet, 4 draws) through the threaded client over the quiet recording
//     device: a call of its display list with the 8 vectors patched against
//     recording the pass again (64 of either per sample, a fresh vector
//     before each). Goal: at most 0.25 x the recording.
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>

#include "OpenGLESDrawSetup.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// At 500 chunks a frame writes 500 x 96 = 48,000 bytes of vertices and 500 x 12 = 6,000 bytes of
// indices.
constexpr int kFrameChunks = 500;
// Passes per timed sample: reading the thread's CPU clock costs more than
// one call of a list.
constexpr int kPassesPerSample = 64;
// Must equal the end of the last channel in SpriteFrameLayout: the colour starts at 20 and takes 4
// bytes, so a vertex ends at 24.
constexpr uint32_t kStride = 24;
constexpr uint32_t kVertexBytes = 4 * kStride;
const uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};
uint8_t s_Vertices[kVertexBytes];

// CPU time of the calling thread in seconds. Time spent blocked does not count, so a sample holds
// this thread's own work. Both readings of a sample must come from the same thread, as each thread
// has its own clock.
double FramesThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One sprite frame's chunks on a device (direct or client).
bool DrawSpriteFrame(GfxDevice& device, VertexDeclaration* declaration, const VertexChannelBindings& bindings)
{
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (int i = 0; i < kFrameChunks; ++i)
    {
        DynamicVBOChunkHandle chunk;
        // A failed GetChunk ends the frame at once: false is returned with the frame index not
        // advanced, and the caller must leave its timing loop.
        if (!vbo.GetChunk(kStride, 4, 6, kPrimitiveTriangles, &chunk))
            return false;
        std::memcpy(chunk.vertexData, s_Vertices, kVertexBytes);
        std::memcpy(chunk.indexData, kIndices, sizeof(kIndices));
        // The chunk is given back after both copies and before the draw. The counts equal those
        // asked for, since every chunk is filled whole.
        vbo.ReleaseChunk(chunk, 4, 6);
        vbo.DrawChunk(chunk, bindings, 0, declaration, nullptr);
    }
    // Reached only when all the chunks were drawn. The new index goes to the same device whose
    // dynamic VBO was just used, so direct and client frames pay for the same step.
    device.SetDynamicVBOFrameIndex(DynamicVBO::AdvanceFrame());
    return true;
}

// Position is 3 floats at 0 to 11, the texture coordinates 2 floats at 12 to 19, the colour the
// last 4 bytes at 20 to 23. Change an offset here and kStride must follow.
ChannelLayoutKey SpriteFrameLayout()
{
    ChannelLayoutKey layout;
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kChannelFormatFloat, 2};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 20, kChannelFormatColor, 4};
    return layout;
}

// The OpenGL ES device's buffer pool is the process's: one device at a
// time, so each benchmark makes and destroys its own.
void BM_DirectSpriteFrame(benchmark::State& state)
{
    bench_gles::DrawSetup setup;
    if (!setup.Create())
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    // The device and the channel bindings belong to setup, which therefore has to outlive the
    // loop.
    GfxDeviceGLES& device = *setup.device;
    VertexDeclaration* declaration = device.GetVertexDeclaration(SpriteFrameLayout());
    for (auto _ : state)
    {
        const double start = FramesThreadSeconds();
        if (!DrawSpriteFrame(device, declaration, *setup.output.channelAssigns))
        {
            state.SkipWithError("GetChunk failed");
            return;
        }
        state.SetIterationTime(FramesThreadSeconds() - start);
        // Runs after the sample is stored, so the wait for GL is not counted and the next frame
        // does not start behind this one's work.
        device.GetApi().glFinish();
    }
}
BENCHMARK(BM_DirectSpriteFrame)->Unit(benchmark::kMicrosecond)->UseManualTime();

// Factory for the client's real device. The second argument of the factory signature is ignored.
GfxDevice* CreateFramesDeviceGLES(GfxDeviceRenderer renderer, int32_t)
{
    return CreateGfxDeviceGLESBackend(renderer, 2);
}

void BM_ThreadedSpriteFrame(benchmark::State& state)
{
    // The factory has to be in place before the client is created, as that is where the client's
    // real device comes from.
    SetGfxDeviceFactory(kGfxRendererOpenGLES3x, &CreateFramesDeviceGLES);
    GfxDeviceClient* client =
        static_cast<GfxDeviceClient*>(CreateGfxDeviceClient(kGfxRendererOpenGLES3x, kGfxCreateThreaded));
    if (client == nullptr)
    {
        state.SkipWithError("no threaded client");
        return;
    }
    SetGfxDevice(client);
    // The render thread's device gets the same program and target as the
    // direct one, made while this thread holds it.
    client->AcquireThreadOwnership();
    // The cast holds because the factory above makes an OpenGL ES device.
    GfxDeviceGLES& real = *static_cast<GfxDeviceGLES*>(client->GetRealDevice());
    // Filled by the program's constructor. Its parameters are bound below and its channel bindings
    // are read by each frame, so it stays alive until the end of the function.
    GpuProgramCreationOutput output;
    GlslGpuProgramGLES* program = TAVIX_NEW(GlslGpuProgramGLES, kMemGfxDevice)(
        bench_gles::kProgramText, uint32_t(std::strlen(bench_gles::kProgramText)), output);
    const TextureID targetTexture = real.CreateTextureID();
    RenderSurfaceHandle target = real.CreateRenderColorSurface(targetTexture, 64, 64, 1, 1, kTexDim2D, 0, 0);
    GfxRenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    real.SetRenderTargets(setup);
    // Only the vertex slot is filled; the zeroed slots leave the other stages without a program,
    // and no stage is given parameter values.
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {};
    const uint8_t* values[kShaderTypeCount] = {};
    programs[kShaderVertex] = program;
    parameters[kShaderVertex] = output.parameters;
    real.SetShadersThreadable(programs, parameters, values);
    // From here on the real device belongs to the render thread again: real must not be used until
    // the ownership is taken back after the loop.
    client->ReleaseThreadOwnership();

    // Asked of the client, not of the real device, because the frames hand it to the client's
    // dynamic VBO.
    VertexDeclaration* declaration = client->GetVertexDeclaration(SpriteFrameLayout());
    for (auto _ : state)
    {
        const double start = FramesThreadSeconds();
        if (!DrawSpriteFrame(*client, declaration, *output.channelAssigns))
        {
            state.SkipWithError("GetChunk failed");
            // Leaves the loop instead of the function, so that the teardown below still runs.
            break;
        }
        // Publishing the written commands is part of the main thread's share, so it lies inside
        // the timed span.
        client->GetCurrentStream()->WriteSubmitData();
        state.SetIterationTime(FramesThreadSeconds() - start);
        // Lets the render thread catch up outside the timed span, so one frame's backlog does not
        // weigh on the next.
        client->FinishRendering();
    }

    // The objects were made directly on the real device, so they are destroyed there too, again
    // with the ownership held.
    client->AcquireThreadOwnership();
    // An empty set replaces the bound program before it is deleted, so the device is not left with
    // a deleted program as its current one.
    GpuProgram* none[kShaderTypeCount] = {};
    real.SetShadersThreadable(none, parameters, values);
    TAVIX_DELETE(program, kMemGfxDevice);
    real.DestroyRenderSurface(target);
    real.DeleteTexture(targetTexture);
    client->ReleaseThreadOwnership();
    // The global device is cleared before the client dies, so it never points at a destroyed
    // client.
    SetGfxDevice(nullptr);
    DestroyGfxDevice(client);
    SetGfxDeviceFactory(kGfxRendererOpenGLES3x, nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}
BENCHMARK(BM_ThreadedSpriteFrame)->Unit(benchmark::kMicrosecond)->UseManualTime();

// --- Display lists ------------------------------------------------------------------

class FramesListProgram : public GpuProgram
{
public:
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

// The recording device, quiet, with programs to set.
class FramesListDevice : public RecordingGfxDevice
{
public:
    FramesListDevice(GfxDeviceRenderer renderer, int32_t level) : RecordingGfxDevice(renderer, level)
    {
        // Done in the constructor, so that not even the device's first commands are logged.
        SetLogging(false);
    }
    // Ignores the source text and leaves the output untouched, which is why the pass below can use
    // a program text of just "p".
    GpuProgram* CreateGpuProgram(int32_t, const char*, uint32_t, GpuProgramCreationOutput&) override
    {
        return TAVIX_NEW(FramesListProgram, kMemGfxDevice)();
    }
    void DestroyGpuProgram(GpuProgram* program) override { TAVIX_DELETE(program, kMemGfxDevice); }
};

GfxDevice* CreateFramesListDevice(GfxDeviceRenderer renderer, int32_t level)
{
    return TAVIX_NEW(FramesListDevice, kMemGfxDevice)(renderer, level);
}

// The client, program and property sheet of one pass. Create must have returned true before Record
// or RecordList is called. The pointers start null so that the destructor can clean up after a
// Create that stopped halfway.
struct FramesListPass
{
    GfxDeviceClient* client = nullptr;
    Tessary::SubProgram* program = nullptr;
    ShaderPropertySheet sheet{kMemShader};
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    int32_t names[8] = {};

    bool Create()
    {
        SetGfxDeviceFactory(kGfxRendererOpenGLES3x, &CreateFramesListDevice);
        client = static_cast<GfxDeviceClient*>(CreateGfxDeviceClient(kGfxRendererOpenGLES3x, kGfxCreateThreaded));
        if (client == nullptr)
            return false;
        SetGfxDevice(client);
        program = TAVIX_NEW(Tessary::SubProgram, kMemShader)(3, "p", 1, "FramesList");
        if (program->GetOrCreateGpuProgram() == nullptr)
            return false;
        static const char* const vectorNames[8] = {"_V0", "_V1", "_V2", "_V3", "_V4", "_V5", "_V6", "_V7"};
        for (int32_t i = 0; i < 8; ++i)
        {
            // The vectors lie end to end, 4 floats of 4 bytes each: _V0 at 0, _V1 at 16, up to _V7
            // at 112.
            program->GetParameters().AddVectorParam(16 * i, 0, 4, vectorNames[i]);
            // The interned name is kept, so the timed loops can set a vector without looking its
            // string up again.
            names[i] = InternShaderPropertyName(vectorNames[i]);
            sheet.SetVector(names[i], Vector4f(float(i), 0, 0, 1), false);
        }
        GfxBlendState additive;
        additive.dstBlend = 1;
        blend = client->CreateBlendState(additive);
        depth = client->CreateDepthState(GfxDepthState{0, 4});
        GfxRasterState noCull;
        noCull.cullMode = kCullOff;
        raster = client->CreateRasterState(noCull);
        return true;
    }
    // The commands of one pass; RecordList calls it between BeginRecording and EndRecording. The
    // program is set with the sheet, the source of its 8 vectors.
    void Record()
    {
        client->SetBlendState(blend);
        client->SetDepthState(depth);
        client->SetRasterState(raster);
        client->SetViewport(RectInt(0, 0, 64, 64));
        Tessary::SubProgram* stages[kShaderTypeCount] = {};
        stages[kShaderVertex] = program;
        client->SetShadersMainThread(stages, nullptr, &sheet);
        for (int32_t i = 0; i < 4; ++i)
            client->DrawNullGeometry(kPrimitiveTriangles, 6, 1);
    }
    // Returns null when the recording gives no list. Otherwise the caller holds a reference and
    // must Release it while the client is still alive.
    GfxDisplayList* RecordList()
    {
        GfxDisplayList* list = nullptr;
        client->BeginRecording();
        Record();
        client->EndRecording(&list, &sheet);
        return list;
    }
    // The order matters: the render thread finishes first, as it may still be using the program;
    // then the program goes while its device exists; the client goes last.
    ~FramesListPass()
    {
        if (client != nullptr)
            client->FinishRendering();
        if (program != nullptr)
            TAVIX_DELETE(program, kMemShader);
        if (client != nullptr)
        {
            SetGfxDevice(nullptr);
            DestroyGfxDevice(client);
        }
        SetGfxDeviceFactory(kGfxRendererOpenGLES3x, nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
};

void BM_RecordingThePassAgain(benchmark::State& state)
{
    FramesListPass pass;
    if (!pass.Create())
    {
        state.SkipWithError("no threaded client");
        return;
    }
    float frame = 0.0f;
    for (auto _ : state)
    {
        const double start = FramesThreadSeconds();
        for (int i = 0; i < kPassesPerSample; ++i)
        {
            // Only the first vector changes, to 1, 2, 3 and so on; the other seven keep the values
            // from Create.
            pass.sheet.SetVector(pass.names[0], Vector4f(frame += 1.0f, 0, 0, 1), false);
            GfxDisplayList* list = pass.RecordList();
            // Releasing the list is timed as well: a pass recorded anew each time pays for its
            // list's whole life.
            list->Release();
        }
        state.SetIterationTime(FramesThreadSeconds() - start);
        pass.client->FinishRendering();
    }
    // The reported time covers 64 passes, so divide it by 64 for one; the item rate already counts
    // single passes.
    state.SetItemsProcessed(int64_t(state.iterations()) * kPassesPerSample);
}
BENCHMARK(BM_RecordingThePassAgain)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_CallingTheListWith8PatchedVectors(benchmark::State& state)
{
    FramesListPass pass;
    if (!pass.Create())
    {
        state.SkipWithError("no threaded client");
        return;
    }
    // Recorded once, before the loop, so the samples hold only the calls.
    GfxDisplayList* list = pass.RecordList();
    if (list == nullptr)
    {
        state.SkipWithError("the pass gave no list");
        return;
    }
    float frame = 0.0f;
    for (auto _ : state)
    {
        const double start = FramesThreadSeconds();
        for (int i = 0; i < kPassesPerSample; ++i)
        {
            pass.sheet.SetVector(pass.names[0], Vector4f(frame += 1.0f, 0, 0, 1), false);
            // Passes the sheet as it is now, so the value set just above reaches this call without
            // a new recording.
            list->Call(&pass.sheet);
        }
        state.SetIterationTime(FramesThreadSeconds() - start);
        pass.client->FinishRendering();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPassesPerSample);
    // Must come before pass goes out of scope, since its destructor destroys the client.
    list->Release();
}
BENCHMARK(BM_CallingTheListWith8PatchedVectors)->Unit(benchmark::kMicrosecond)->UseManualTime();
}

int main(int argc, char** argv)
{
    // Bytes 0 to 95, written before any benchmark copies them.
    for (uint32_t i = 0; i < kVertexBytes; ++i)
        s_Vertices[i] = uint8_t(i);
    // Memory comes up first and goes down last, as the other subsystems are set up and torn down
    // in between.
    InitializeMemory();
    SetConsoleHook(&bench_gles::QuietConsole);
    InitializeShaderPropertyNames();
    CreateNativeTextureMaps();
    InstallHostContextGLES();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyNativeTextureMaps();
    CleanupShaderPropertyNames();
    SetConsoleHook(nullptr);
    CleanupMemory();
    return 0;
}
