// The built-in shaders on the tool's data: start-up loads the error and
// clear shaders from "tavix default resources", every built-in shader
// builds, and the ScriptMapper finds them by name; the built-in cube mesh
// loads by name too.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <stdlib.h>
#include <filesystem>
#include <string>

#include "Classes/Tavix/HostGraphics.h"
#include "DataFolderBuilder.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "tests/Support/ConsoleToStandardError.h"

namespace
{
// These are resource names, not the names the shaders carry: "Sprites-Default.shader" is the one
// the ScriptMapper finds as "Sprites/Default".
const char* const kBuiltinShaders[] = {"Internal-ErrorShader.shader", "Internal-Clear.shader",
                                       "Internal-BlitCopy.shader", "Internal-Colored.shader",
                                       "Sprites-Default.shader"};

// Whether the shader built with a first variant per program of its active
// subshader's passes; prints what it found.
bool CheckBuiltinShader(const char* resourceName, const Shader* shader)
{
    // A null shader and one without a parsed form leave through the same early return, so the
    // print at the end can call shader->GetName() unchecked.
    const Tessary::Shader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
    {
        std::fprintf(stderr, "%s: not built\n", resourceName);
        return false;
    }
    const Tessary::SubShader& subShader = parsed->GetSubShader(parsed->GetActiveSubShaderIndex());
    bool ok = true;
    for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
    {
        const Tessary::PassState& state = subShader.GetPass(p)->GetState();
        for (int32_t slot : {int32_t(kShaderVertex), int32_t(kShaderFragment)})
        {
            const Tessary::Program* program = state.GetProgram(slot);
            ok &= program != nullptr && program->HasUsableVariants();
            // ok never turns true again, so after a first failure the device checks are skipped,
            // and a null program never reaches GetVariant below. The null renderer stops here
            // because it creates no programs.
            if (!ok || GetGfxDevice().GetRenderer() == kGfxRendererNull)
                continue;
            // On a GL device the first variant's program exists; the vertex
            // program's text holds both stages, linked into one GL program.
            Tessary::SubProgram* first = program->GetVariant(0);
            // Gives null for a missing program as well as for one of another type, so both fail
            // the checks below.
            const auto* glsl = dynamic_cast<const GlslGpuProgramGLES*>(first->GetGpuProgram());
            ok &= glsl != nullptr && glsl->IsSupported();
            if (slot == kShaderVertex)
                ok &= glsl != nullptr && glsl->GetProgram() != 0;
        }
    }
    std::fprintf(stderr, "%s: \"%s\", %d passes%s\n", resourceName, shader->GetName(), subShader.GetPassCount(),
                 ok ? "" : ", a program without variants");
    return ok;
}

// The recording device as the null renderer (4), which runs every program
// type without creating programs.
GfxDevice* CreateRecordingDevice(GfxDeviceRenderer, int32_t level)
{
    // The requested renderer is ignored, so each factory slot set to this function yields the null
    // renderer.
    return CreateRecordingGfxDevice(kGfxRendererNull, level);
}

// The device the player starts with: the recording device, or the host's
// OpenGL ES device (Mesa) for API 2 (ES 2, a strict 2.0 context) or 3.
enum DeviceChoice
{
    kRecording,
    kOpenGLES2,
    kOpenGLES3,
};
DeviceChoice s_Device;
// The seam takes a function without arguments, so the choice travels through s_Device, which must
// be set before graphics start. The recording case answers 2 as well.
int32_t SelectedAPI() { return s_Device == kOpenGLES3 ? 3 : 2; }

// Runs in the child process of EXPECT_EXIT and never returns. The exit code tells the outcome: 0
// when all checks held, 1 when start-up failed, 2 when a check failed.
[[noreturn]] void StartAndCheckBuiltinShaders(const std::string& applicationFolder, DeviceChoice device)
{
    // Set before the runtime starts, so that console output goes to standard error, the stream
    // EXPECT_EXIT matches against.
    SetConsoleHook(&ConsoleToStandardError);
    const char* argv[] = {"tavix_player"};
    TavixInitRuntime(1, argv);
    s_Device = device;
    if (device == kRecording)
    {
        for (GfxDeviceRenderer renderer : {kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x, kGfxRendererOpenGLCore})
            SetGfxDeviceFactory(renderer, &CreateRecordingDevice);
    }
    // Changes the environment of this child only, so the ES 3 case, which has its own process,
    // does not see it. It has to be set before the OpenGL ES context is made.
    if (device == kOpenGLES2)
        setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 1);
    InstallHostGraphics();
    Seam<GfxDeviceSetupSeams>().selectedRenderingAPI = &SelectedAPI;
    int code = 1;
    const std::string dataFolder = applicationFolder + "/Data";
    if (TavixInitApplication(dataFolder.c_str(), applicationFolder.c_str()) && TavixInitGraphics())
    {
        Shader* error = GetErrorShader();
        Shader* clear = GetClearShader();
        bool ok = error != nullptr && clear != nullptr;
        // The error shader's runtime shader is the default shader.
        ok &= error != nullptr && error->GetParsedShader() == Shader::GetDefaultShader() && !error->IsSupported();
        for (const char* name : kBuiltinShaders)
        {
            const Shader* shader = GetBuiltinResourceManager().GetResource<Shader>(name);
            ok &= CheckBuiltinShader(name, shader);
            // The error shader was required to be unsupported above, so it is the one shader
            // exempt here.
            if (shader != error)
                ok &= shader != nullptr && shader->IsSupported();
        }
        ok &= clear != nullptr && clear->GetParsedShader()->GetSubShader(0).GetPassCount() == 8;
        const ScriptMapper* mapper = GetScriptMapper();
        const Shader* sprites = mapper != nullptr ? mapper->FindShader("Sprites/Default") : nullptr;
        std::fprintf(stderr, "renderer %d: Sprites/Default %s\n", int(GetGfxDevice().GetRenderer()),
                     sprites != nullptr && sprites->IsSupported() ? "found" : "missing");
        // Two null pointers would compare equal, but a missing shader has already made ok false in
        // the loop.
        ok &= sprites == GetBuiltinResourceManager().GetResource<Shader>("Sprites-Default.shader");
        const Mesh* cube = GetBuiltinResourceManager().GetResource<Mesh>("Cube.fbx");
        // The index buffer is counted in bytes at two per index, so the 36 indices the test
        // expects are 72 bytes.
        if (cube != nullptr)
            std::fprintf(stderr, "Cube.fbx: %u vertices, %u indices, extent %g\n", cube->GetVertexCount(),
                         uint32_t(cube->GetIndexBuffer().size() / 2), double(cube->GetBounds().m_Extent.x));
        ok &= cube != nullptr;
        code = ok ? 0 : 2;
    }
    // The engine shuts down before its data folder is deleted, and the exit line is printed after
    // both, so seeing it means that the clean-up came through.
    TavixCleanup();
    std::filesystem::remove_all(applicationFolder);
    std::fprintf(stderr, "player exit %d\n", code);
    std::exit(code);
}
}

TEST(BuiltinShaderStartup, StartUpLoadsTheBuiltinShadersFromTheResourcesFile)
{
    struct Case
    {
        DeviceChoice device;
        const char* renderer;
    };
    // The second value is the renderer number the child must print, which shows that the chosen
    // device was really the one in use.
    const Case cases[] = {{kRecording, "4"}, {kOpenGLES2, "8"}, {kOpenGLES3, "11"}};
    for (const Case& c : cases)
    {
        // Each case needs a new folder, because the child deletes the one it was given.
        const std::string folder = BuildApplicationFolder();
        ASSERT_FALSE(folder.empty());
        // The (.|\n)* parts let other output stand between the lines but keep their order, which
        // follows kBuiltinShaders. The cube line must come directly after the renderer line.
        EXPECT_EXIT(StartAndCheckBuiltinShaders(folder, c.device), testing::ExitedWithCode(0),
                    std::string("Internal-Clear.shader: \"Hidden/InternalClear\", 8 passes\n(.|\n)*"
                                "Sprites-Default.shader: \"Sprites/Default\", 1 passes\n(.|\n)*renderer ") +
                        c.renderer + ": Sprites/Default found\nCube.fbx: 24 vertices, 36 indices, extent 0.5\n(.|\n)*player exit 0")
            << "device " << int(c.device);
        // Covers a child that ended before its own removal; when the folder is already gone this
        // does nothing.
        std::filesystem::remove_all(folder);
    }
}
