// The OpenGL ES device's redundant binds against the GL calls they save, on
// Mesa (the host's headless EGL context), in the same run: rounds of
// rebinding unchanged blend, depth, stencil and raster state objects and
// UniformCacheGLES::Set4 of an unchanged vector, against the GL calls those
// binds issue when every field changes (colour mask, blending on, factors,
// equations; depth test, function, mask; stencil test, functions,
// operations, mask; culling, cull face, polygon offset; the uniform), sent
// straight to Mesa's entry points. Goal: the device's rounds at most 0.1 x
// the raw calls.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "Classes/Tavix/ContextGLES.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

namespace
{
// Compares rebinding unchanged state through the GL ES device with sending the equivalent GL calls
// directly. BoundDevice creates the device, program and state objects and binds them all once, so
// that the timed rebinds find nothing changed. Both benchmarks reach it through s_Bound, which
// main sets only while they run. Setup and teardown order in main matters: memory, property names
// and the host context come before the device, and the device goes before names and memory are
// cleaned up.
constexpr int kRounds = 1000;

// Drops each console message, so engine logging does not mix with the benchmark's report.
int QuietConsole(int32_t, const char*, va_list) { return 0; }

// One source for both stages, split by the VERTEX and FRAGMENT defines. Both stages use _Tint,
// which keeps the uniform active after linking; an unused one could be removed and would have no
// location.
const char* const kProgramText = "precision mediump float;\nuniform vec4 _Tint;\n"
                                 "#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                                 "void main() { gl_Position = _glesVertex * _Tint; }\n#endif\n"
                                 "#ifdef FRAGMENT\nvoid main() { gl_FragColor = _Tint; }\n#endif\n";

// The device on the host's context, a program in use and the state objects
// every round binds again.
struct BoundDevice
{
    GfxDeviceGLES* device = nullptr;
    GpuProgramCreationOutput output;
    GlslGpuProgramGLES* program = nullptr;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceStencilState* stencil = nullptr;
    const DeviceRasterState* raster = nullptr;
    // -1 means not found, the same value GL uses for a missing uniform, and makes Create report
    // failure.
    int32_t tintLocation = -1;
    float tint[4] = {0.5f, 0.25f, 1.0f, 1.0f};

    // May return false with only some members set; the destructor copes with that, so the caller
    // has nothing to undo.
    bool Create()
    {
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLESBackend(kGfxRendererOpenGLES3x, 2));
        if (device == nullptr)
            return false;
        SetGfxDevice(device);
        program = TAVIX_NEW(GlslGpuProgramGLES, kMemGfxDevice)(kProgramText, uint32_t(std::strlen(kProgramText)),
                                                                output);
        if (!program->IsSupported())
            return false;
        // glUniform calls act on the program in use, so this has to come before the first Set4 in
        // BindAll.
        device->GetDeviceState().SetProgram(program->GetProgram(), false, 0);
        const GpuProgramParameters::ValueParameter* value =
            output.parameters->FindValueParam(InternShaderPropertyName("_Tint"), nullptr);
        tintLocation = value != nullptr ? value->index : -1;

        // These states and the raw calls in BM_GLCallsOfAFullRebind describe the same setup, for
        // instance front-face culling and a depth bias of 2 against glPolygonOffset(0, 2). A
        // change on one side needs the same change on the other.
        GfxBlendState blendState;
        blendState.srcBlend = 5;
        blendState.dstBlend = 10;
        blendState.renderTargetWriteMask = 14;
        blend = device->CreateBlendState(blendState);
        GfxDepthState depthState;
        depth = device->CreateDepthState(depthState);
        GfxStencilState stencilState;
        stencilState.stencilEnable = 1;
        stencil = device->CreateStencilState(stencilState);
        GfxRasterState rasterState;
        rasterState.cullMode = kCullFront;
        rasterState.depthBias = 2;
        raster = device->CreateRasterState(rasterState);
        // The first bind is the one that really reaches GL. Doing it here leaves only redundant
        // binds for the timed rounds.
        BindAll();
        return tintLocation >= 0;
    }

    void BindAll()
    {
        device->SetBlendState(blend);
        device->SetDepthState(depth);
        device->SetStencilState(stencil, 1);
        device->SetRasterState(raster);
        program->GetUniformCache().Set4(false, tintLocation, tint);
    }

    // The program goes while its device still exists, and the global device pointer is cleared
    // before the device it points to is destroyed.
    ~BoundDevice()
    {
        if (program != nullptr)
            DestroyGpuProgram(program);
        if (device != nullptr)
        {
            SetGfxDevice(nullptr);
            DestroyGfxDevice(device);
        }
    }
};

// Benchmark functions receive only the state, so the device reaches them through this pointer. It
// does not own the object, which lives on main's stack.
BoundDevice* s_Bound = nullptr;

void BM_GLCallsOfAFullRebind(benchmark::State& state)
{
    ApiGLES& api = s_Bound->device->GetApi();
    const float* tint = s_Bound->tint;
    const GLint location = s_Bound->tintLocation;
    for (auto _ : state)
    {
        for (int i = 0; i < kRounds; ++i)
        {
            // These calls go past the device's record of what is set. Because they repeat the
            // values already bound, that record still agrees with the context when the device's
            // own benchmark runs.
            api.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
            api.glEnable(GL_BLEND);
            api.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
            api.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
            api.glEnable(GL_DEPTH_TEST);
            api.glDepthFunc(GL_LEQUAL);
            api.glDepthMask(GL_TRUE);
            api.glEnable(GL_STENCIL_TEST);
            api.glStencilFuncSeparate(GL_FRONT, GL_ALWAYS, 1, 0xFF);
            api.glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_KEEP);
            api.glStencilFuncSeparate(GL_BACK, GL_ALWAYS, 1, 0xFF);
            api.glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_KEEP);
            api.glStencilMask(0xFF);
            api.glCullFace(GL_FRONT);
            api.glEnable(GL_CULL_FACE);
            api.glPolygonOffset(0.0f, 2.0f);
            api.glEnable(GL_POLYGON_OFFSET_FILL);
            api.glUniform4fv(location, 1, tint);
        }
    }
    // One item is a whole round, 18 GL calls here and five binds in the device benchmark, so the
    // two rates compare directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * kRounds);
}
BENCHMARK(BM_GLCallsOfAFullRebind)->Unit(benchmark::kMicrosecond);

void BM_DeviceRebindOfUnchangedState(benchmark::State& state)
{
    BoundDevice& bound = *s_Bound;
    for (auto _ : state)
    {
        for (int i = 0; i < kRounds; ++i)
        {
            bound.BindAll();
            // Makes the compiler assume memory has changed, so it cannot carry cached values from
            // one round to the next and shorten the work.
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRounds);
}
BENCHMARK(BM_DeviceRebindOfUnchangedState)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    InitializeMemory();
    SetConsoleHook(&QuietConsole);
    InitializeShaderPropertyNames();
    InstallHostContextGLES();
    int result = 0;
    {
        // The inner block makes the destructor run before the cleanup calls below, which take away
        // the names and memory that the device was made with.
        BoundDevice bound;
        if (bound.Create())
        {
            s_Bound = &bound;
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            s_Bound = nullptr;
        }
        else
        {
            std::fprintf(stderr, "No OpenGL ES device (Mesa's EGL surfaceless platform)\n");
            // Recorded instead of returned at once, so a host without a device still goes through
            // the cleanup and then exits with a failure code.
            result = 1;
        }
    }
    CleanupShaderPropertyNames();
    SetConsoleHook(nullptr);
    CleanupMemory();
    return result;
}
