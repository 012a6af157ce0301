// Whole player frames on the sprite field (tavix_build_player_data --sprites
// 10000: 10,000 sprite renderers of one 64 x 64 texture and one material with
// alpha blending, one orthographic camera, the 1,024 x 768 screen), headless
// on Mesa: a frame-timer tick of the host (the player loop with its culling,
// sorting, sprite batching and draws, then the present), then glFinish, so
// that each frame's pixels are done within it. Beside it, in the same run, a
// plain OpenGL ES program on a context of its own on the same display: the
// same 10,000 quads (the field's positions, texture and shader text, the
// same blending) from one prebuilt vertex buffer, one draw a frame, into a
// framebuffer of the display surface's formats (RGBA8, depth 24 + stencil 8)
// at the data set's quality level's samples (resolved as the present does),
// then glFinish.
//
// The moving rows: a script (Managed/SpriteFrameBench.cs) writes every
// sprite's transform every frame; its baseline rewrites the whole vertex
// buffer every frame with the same offset.
//
// Real time is the frame's wall time, CPU time the main thread's;
// "process_cpu_ms" adds Mesa's rasteriser threads; "main_page_faults" counts
// the main thread's minor page faults a frame (memory mapped anew). Run it
// through tools/bench-sprite-frame.sh (pinned, LP_NUM_THREADS fixed).
#include <benchmark/benchmark.h>

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/appdomain.h>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/HostFolders.h"
#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/Tavix/ScreenManagerHeadless.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Classes/TavixAppController.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Settings/QualitySettings.h"
#include "tools/DataBuilder/PlayerDataContent.h"
#include "tools/DataBuilder/SpriteField.h"

#include "bench/InterleavedMain.h"
#include "BuildPaths.h"

namespace
{
constexpr int32_t kSpriteFrameCount = 10000;
constexpr int32_t kSpriteFrameWidth = 1024;
constexpr int32_t kSpriteFrameHeight = 768;

int SpriteFrameQuietConsole(int32_t, const char*, va_list)
{
    return 0;
}

// Minor page faults of the calling thread so far: memory a frame maps anew.
double MainThreadPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_minflt);
}

double ProcessCPUSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The offset of the moving rows' frame: the same in the script and in the
// baseline.
void SpriteFrameOffset(int32_t frame, float& x, float& y)
{
    const float phase = float(frame) * 0.05f;
    x = std::sin(phase) * 0.1f;
    y = std::cos(phase) * 0.1f;
}

// ---- The player ----

struct SpriteFramePlayer
{
    SpriteFramePlayer()
    {
        SetConsoleHook(&SpriteFrameQuietConsole);
        const char* argv[] = {"bench_sprite_frame"};
        ComputeOSVersionFlags("9.3");
        TavixInitRuntime(1, argv);
        InstallShellEntries();
        InstallHeadlessScreenManager();
        InstallHostGraphics();
        InstallHostFolders(TAVIX_SPRITE_FIELD_APP);
        HostUseFakeClock(true);
        controller.applicationDidFinishLaunching(TAVIX_SPRITE_FIELD_APP);
        controller.applicationDidBecomeActive();
        HostRunLoopRunTurn(false);  // startTavix
        SetTargetFrameRate(60);
        mover = AddMover();
        // Past the first frames' one-time work, the mover's collection of
        // the sprites among it.
        for (int frame = 0; frame < 10; ++frame)
            HostRunLoopRunTurn(false);
        glFinish();
        if (mover != nullptr)
            mover->SetEnabled(false);
    }

    // The mover script on a game object of its own, from the benchmarks'
    // assembly opened into the player's script domain.
    static MonoBehaviour* AddMover()
    {
        const std::string file = std::string(TAVIX_BENCH_MANAGED_FOLDER) + "/TavixSpriteFrameBench.dll";
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), file.c_str());
        MonoClass* klass = assembly != nullptr ? mono_class_from_name(mono_assembly_get_image(assembly),
                                                                      "TavixSpriteFrameBench", "SpriteMover")
                                               : nullptr;
        if (klass == nullptr || CreateMonoScriptForClass(klass) == nullptr)
            return nullptr;
        GameObject* gameObject = CreateGameObjectWithComponents("Sprite Mover", "Transform", nullptr);
        std::string error;
        return static_cast<MonoBehaviour*>(AddComponent(*gameObject, kClassMonoBehaviour, klass, &error));
    }

    TavixAppController controller;
    MonoBehaviour* mover = nullptr;
};

SpriteFramePlayer& GetSpriteFramePlayer()
{
    static SpriteFramePlayer* s_Player = new SpriteFramePlayer;
    return *s_Player;
}

void RunPlayerFrames(benchmark::State& state, bool moving)
{
    SpriteFramePlayer& player = GetSpriteFramePlayer();
    if (moving && player.mover == nullptr)
    {
        state.SkipWithError("the mover script could not be added");
        return;
    }
    TavixMakeContextCurrentGLES(TavixGetMainScreenContextGLES());
    if (player.mover != nullptr)
        player.mover->SetEnabled(moving);
    glFinish();
    const double processBefore = ProcessCPUSeconds();
    const double faultsBefore = MainThreadPageFaults();
    for (auto _ : state)
    {
        HostRunLoopRunTurn(false);
        glFinish();
    }
    state.counters["process_cpu_ms"] = (ProcessCPUSeconds() - processBefore) * 1e3 / double(state.iterations());
    state.counters["main_page_faults"] = (MainThreadPageFaults() - faultsBefore) / double(state.iterations());
    if (player.mover != nullptr)
        player.mover->SetEnabled(false);
}

// ---- The plain OpenGL ES program ----

const char* const kPlainQuadsVertexShader =
    "attribute vec4 _glesVertex;\n"
    "attribute vec4 _glesColor;\n"
    "attribute vec4 _glesMultiTexCoord0;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "uniform lowp vec4 _Color;\n"
    "varying lowp vec4 xlv_COLOR;\n"
    "varying mediump vec2 xlv_TEXCOORD0;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "    xlv_COLOR = _glesColor * _Color;\n"
    "    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;\n"
    "}\n";
const char* const kPlainQuadsFragmentShader =
    "precision mediump float;\n"
    "uniform sampler2D _MainTex;\n"
    "varying lowp vec4 xlv_COLOR;\n"
    "varying mediump vec2 xlv_TEXCOORD0;\n"
    "void main()\n"
    "{\n"
    "    lowp vec4 color = texture2D(_MainTex, xlv_TEXCOORD0) * xlv_COLOR;\n"
    "    color.rgb *= color.a;\n"
    "    gl_FragColor = color;\n"
    "}\n";

struct PlainQuadVertex
{
    float position[3];
    uint8_t color[4];
    float uv[2];
};

GLuint CompilePlainQuadsShader(GLenum kind, const char* text)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    return compiled ? shader : 0;
}

struct PlainQuads
{
    bool ok = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLint samples = 0;
    GLuint framebuffer = 0;
    GLuint resolved = 0;
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    std::vector<PlainQuadVertex> homes;
    std::vector<PlainQuadVertex> vertices;
    int32_t frame = 0;

    // On the player's display, so that both draw through the same driver.
    PlainQuads()
    {
        GetSpriteFramePlayer();
        TavixMakeContextCurrentGLES(TavixGetMainScreenContextGLES());
        display = eglGetCurrentDisplay();
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_ES3_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint configCount = 0;
        eglBindAPI(EGL_OPENGL_ES_API);
        if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount == 0)
            return;
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
            return;
        ok = CreateTarget() && CreateProgram() && CreateQuads();
        // Past Mesa's first-draw work (its shader compilation) on both paths.
        if (ok)
        {
            Frame(false);
            Frame(true);
        }
    }

    // The display surface's buffers: drawn into at the quality level's
    // sample count, then resolved into a single-sampled RGBA8 one (the
    // present's blit), depth and stencil dropped after each frame.
    bool CreateTarget()
    {
        samples = TavixGetAntiAliasing(0);
        if (samples <= 1)
            samples = 0;
        GLuint renderbuffers[3] = {};
        glGenRenderbuffers(3, renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, kSpriteFrameWidth, kSpriteFrameHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, kSpriteFrameWidth,
                                         kSpriteFrameHeight);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return false;
        if (samples == 0)
            return true;
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[2]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSpriteFrameWidth, kSpriteFrameHeight);
        glGenFramebuffers(1, &resolved);
        glBindFramebuffer(GL_FRAMEBUFFER, resolved);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[2]);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    bool CreateProgram()
    {
        const GLuint vertexShader = CompilePlainQuadsShader(GL_VERTEX_SHADER, kPlainQuadsVertexShader);
        const GLuint fragmentShader = CompilePlainQuadsShader(GL_FRAGMENT_SHADER, kPlainQuadsFragmentShader);
        if (vertexShader == 0 || fragmentShader == 0)
            return false;
        program = glCreateProgram();
        glAttachShader(program, vertexShader);
        glAttachShader(program, fragmentShader);
        glBindAttribLocation(program, 0, "_glesVertex");
        glBindAttribLocation(program, 1, "_glesColor");
        glBindAttribLocation(program, 2, "_glesMultiTexCoord0");
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
            return false;
        glUseProgram(program);
        // The camera's view and projection: x over [-5.12, 5.12], y over
        // [-3.84, 3.84] (the sprites lie at z = 0, in front of it).
        const float halfWidth = PlayerData::kSpriteFieldViewWidth / 2;
        const float halfHeight = PlayerData::kSpriteFieldViewHeight / 2;
        const float mvp[16] = {1 / halfWidth, 0, 0, 0, 0, 1 / halfHeight, 0, 0, 0, 0, 0.02f, 0, 0, 0, 0, 1};
        glUniformMatrix4fv(glGetUniformLocation(program, "glstate_matrix_mvp"), 1, GL_FALSE, mvp);
        glUniform4f(glGetUniformLocation(program, "_Color"), 1, 1, 1, 1);
        glUniform1i(glGetUniformLocation(program, "_MainTex"), 0);

        constexpr int32_t kSide = PlayerData::kSpriteFieldTextureSide;
        std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                PlayerData::GetSpriteFieldTexturePixel(x, y, &pixels[(size_t(y) * kSide + x) * 4]);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        return glGetError() == GL_NO_ERROR;
    }

    bool CreateQuads()
    {
        const float extent = float(PlayerData::kSpriteFieldTextureSide) / PlayerData::kSpriteFieldPixelsToUnits / 2;
        const float corners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
        std::vector<uint16_t> indices;
        for (int32_t i = 0; i < kSpriteFrameCount; ++i)
        {
            float x = 0.0f;
            float y = 0.0f;
            PlayerData::GetSpriteFieldPosition(kSpriteFrameCount, i, x, y);
            const uint16_t first = uint16_t(homes.size());
            for (const auto& corner : corners)
            {
                PlainQuadVertex vertex = {{x + corner[0] * extent, y + corner[1] * extent, 0.0f},
                                          {255, 255, 255, 255},
                                          {(corner[0] + 1.0f) / 2, (corner[1] + 1.0f) / 2}};
                homes.push_back(vertex);
            }
            for (uint16_t index : {0, 1, 2, 2, 3, 0})
                indices.push_back(uint16_t(first + index));
        }
        vertices = homes;
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        GLuint buffers[2] = {};
        glGenBuffers(2, buffers);
        vertexBuffer = buffers[0];
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(PlainQuadVertex)), vertices.data(),
                     GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                     GL_STATIC_DRAW);
        const GLsizei stride = sizeof(PlainQuadVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
        return glGetError() == GL_NO_ERROR;
    }

    void Frame(bool rewrite)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kSpriteFrameWidth, kSpriteFrameHeight);
        uint8_t background[4];
        PlayerData::GetMainCameraBackground(background);
        glClearColor(background[0] / 255.0f, background[1] / 255.0f, background[2] / 255.0f, background[3] / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        if (rewrite)
        {
            float dx = 0.0f;
            float dy = 0.0f;
            SpriteFrameOffset(++frame, dx, dy);
            for (size_t i = 0; i < vertices.size(); ++i)
            {
                vertices[i].position[0] = homes[i].position[0] + dx;
                vertices[i].position[1] = homes[i].position[1] + dy;
            }
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertices.size() * sizeof(PlainQuadVertex)),
                            vertices.data());
        }
        glDrawElements(GL_TRIANGLES, GLsizei(kSpriteFrameCount * 6), GL_UNSIGNED_SHORT, nullptr);
        const GLenum depthStencil[] = {GL_DEPTH_STENCIL_ATTACHMENT};
        if (resolved != 0)
        {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved);
            glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 1, depthStencil);
            glBlitFramebuffer(0, 0, kSpriteFrameWidth, kSpriteFrameHeight, 0, 0, kSpriteFrameWidth, kSpriteFrameHeight,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
            const GLenum color[] = {GL_COLOR_ATTACHMENT0};
            glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 1, color);
        }
        else
            glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, depthStencil);
        glFinish();
    }
};

void RunPlainQuads(benchmark::State& state, bool rewrite)
{
    static PlainQuads* s_Quads = new PlainQuads;
    if (!s_Quads->ok)
    {
        state.SkipWithError("the plain OpenGL ES program could not be set up");
        return;
    }
    eglMakeCurrent(s_Quads->display, EGL_NO_SURFACE, EGL_NO_SURFACE, s_Quads->context);
    const double processBefore = ProcessCPUSeconds();
    const double faultsBefore = MainThreadPageFaults();
    for (auto _ : state)
        s_Quads->Frame(rewrite);
    state.counters["main_page_faults"] = (MainThreadPageFaults() - faultsBefore) / double(state.iterations());
    state.counters["samples"] = s_Quads->samples;
    state.counters["process_cpu_ms"] = (ProcessCPUSeconds() - processBefore) * 1e3 / double(state.iterations());
    // Back to the player's context for its rows.
    TavixMakeContextCurrentGLES(TavixGetMainScreenContextGLES());
}

void BM_SpriteFieldFrame(benchmark::State& state) { RunPlayerFrames(state, false); }
void BM_SpriteFieldFrameMoving(benchmark::State& state) { RunPlayerFrames(state, true); }
void BM_PlainQuads_Baseline(benchmark::State& state) { RunPlainQuads(state, false); }
void BM_PlainQuadsRewritten_Baseline(benchmark::State& state) { RunPlainQuads(state, true); }
}

BENCHMARK(BM_SpriteFieldFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_PlainQuads_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_SpriteFieldFrameMoving)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_PlainQuadsRewritten_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

int main(int argc, char** argv)
{
    // The C heap keeps what it was given (Mesa's per-frame buffers): trimmed
    // and mapped anew, they cost either row page faults by the order the rows
    // happen to run in.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    RunInterleavedBenchmarks(argc, argv);
    // The engine's threads are still running: no exit-time destructors.
    std::fflush(stdout);
    _exit(0);
}
