// level0 on the Metal device draws what it draws on OpenGL ES: the built-in
// shaders it uses have Metal programs, so every draw gets a pipeline (a draw
// without one is skipped and not counted) and no program reports an error.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/ScreenManagerHeadless.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Platform/Metal/MetalCommandBuffer.h"
#include "Runtime/Platform/Metal/ReplayGLES/ReplayGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "BuildPaths.h"

namespace
{
struct MetalRunRecord
{
    std::vector<uint32_t> draws;   // per frame
    std::set<std::string> pipelines;
    std::string console;
};
MetalRunRecord s_MetalRun;
void (*s_MetalRunReset)() = nullptr;
MetalRenderPassObserver s_MetalRunObserver = nullptr;

int MetalRunConsole(int32_t, const char* format, va_list args)
{
    s_MetalRun.console += VFormatString(format, args);
    return 0;
}

// The loop clears the device's statistics as its last step: read them first.
void MetalRunResetStats()
{
    s_MetalRun.draws.push_back(GetGfxDevice().GetFrameStats().GetDrawStats().drawCalls);
    if (s_MetalRunReset != nullptr)
        s_MetalRunReset();
}

void MetalRunPass(MTLCommandBuffer& buffer, size_t begin, size_t end)
{
    for (size_t i = begin; i <= end && i < buffer.commands().size(); ++i)
    {
        const std::string line = DescribeMetalCommand(buffer.commands()[i]);
        if (line.rfind("setRenderPipelineState: ", 0) == 0)
            s_MetalRun.pipelines.insert(line.substr(24));
    }
    if (s_MetalRunObserver != nullptr)
        s_MetalRunObserver(buffer, begin, end);
}

// In a child process: level0 for some frames on Metal or OpenGL ES, the
// record written to the file.
[[noreturn]] void RunLevel0ForMetalComparison(const std::string& folder, bool metal, const std::string& output)
{
    SetConsoleHook(&MetalRunConsole);
    if (!metal)
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const char* argv[] = {"tavix_player"};
    TavixInitRuntime(1, argv);
    InstallHeadlessScreenManager();
    InstallHostGraphics();
    SetHostMetalAvailable(metal);
    int code = 1;
    if (TavixInitApplication((folder + "/Data").c_str(), folder.c_str()) && TavixInitGraphics())
    {
        PlayerGfxDeviceHooks& hooks = Seam<PlayerGfxDeviceHooks>();
        s_MetalRunReset = hooks.resetFrameStats;
        hooks.resetFrameStats = &MetalRunResetStats;
        s_MetalRunObserver = GetMetalRenderPassObserver();
        SetMetalRenderPassObserver(&MetalRunPass);
        TavixLoadFirstScene();
        for (int frame = 0; frame < 4; ++frame)
            TavixPlayerLoop();
        const MetalReplayStats replay = GetMetalReplayStats();
        s_MetalRun.console += FormatString("replayed %d refused %d\n", replay.draws, replay.refusedDraws);
        code = 0;
    }
    TavixCleanup();
    std::ofstream file(output);
    file << "draws";
    for (uint32_t draws : s_MetalRun.draws)
        file << ' ' << draws;
    file << "\npipelines";
    for (const std::string& pipeline : s_MetalRun.pipelines)
        file << " [" << pipeline << "]";
    file << "\n" << s_MetalRun.console;
    file.close();
    std::fflush(nullptr);
    _exit(code);
}

// The child's record (empty when it failed): the file's text. The
// application folder holds the data set in "Data".
std::string RunLevel0Child(const std::string& folder, bool metal)
{
    const std::string output = folder + (metal ? "/metal.txt" : "/gles.txt");
    const pid_t child = fork();
    if (child == 0)
    {
        // A fresh process: a forked copy of this one would inherit the
        // graphics driver's state from earlier tests without its threads.
        setenv("TAVIX_METAL_RUN_FOLDER", folder.c_str(), 1);
        setenv("TAVIX_METAL_RUN_OUTPUT", output.c_str(), 1);
        setenv("TAVIX_METAL_RUN_DEVICE", metal ? "metal" : "gles", 1);
        execl("/proc/self/exe", "tavix_host_tests",
              "--gtest_filter=MetalPlayer.Level0DrawsEveryDrawOfTheOpenGLESRunWithoutProgramErrors",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::string();
    std::ifstream file(output);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string MetalRunLine(const std::string& record, const std::string& key)
{
    std::istringstream lines(record);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key, 0) == 0)
            return line;
    return std::string();
}
}

TEST(MetalPlayer, Level0DrawsEveryDrawOfTheOpenGLESRunWithoutProgramErrors)
{
    // The child run started by RunLevel0Child.
    if (const char* device = std::getenv("TAVIX_METAL_RUN_DEVICE"))
        RunLevel0ForMetalComparison(std::getenv("TAVIX_METAL_RUN_FOLDER"), std::string(device) == "metal",
                                    std::getenv("TAVIX_METAL_RUN_OUTPUT"));

    char pattern[] = "/tmp/tavix_metal_draws_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder(pattern);
    const std::string build = std::string("\"") + TAVIX_BUILD_PLAYER_DATA + "\" \"" + folder + "/Data\" >/dev/null";
    ASSERT_EQ(std::system(build.c_str()), 0);

    const std::string gles = RunLevel0Child(folder, false);
    const std::string metal = RunLevel0Child(folder, true);
    ASSERT_FALSE(gles.empty());
    ASSERT_FALSE(metal.empty());
    ASSERT_NE(metal.find("Initializing Metal device caps"), std::string::npos) << metal;
    // The same frames, each with its draws (and some draws at all).
    const std::string draws = MetalRunLine(gles, "draws");
    EXPECT_NE(draws.find_first_of("123456789"), std::string::npos) << gles;
    EXPECT_EQ(MetalRunLine(metal, "draws"), draws) << metal;
    // The sprites drew through their own shader, not the error shader.
    const std::string pipelines = MetalRunLine(metal, "pipelines");
    EXPECT_NE(pipelines.find("[pipeline 'Sprites/Default']"), std::string::npos) << pipelines;
    EXPECT_EQ(pipelines.find("InternalErrorShader"), std::string::npos) << pipelines;
    // The replay onto OpenGL ES found a twin for every function and drew.
    const std::string replay = MetalRunLine(metal, "replayed");
    EXPECT_NE(replay.find(" refused 0"), std::string::npos) << metal;
    EXPECT_EQ(replay.find("replayed 0 "), std::string::npos) << metal;
    for (const char* error : {"Metal:", "GpuProgram", "shader entry point", "without twin", "rror"})
        EXPECT_EQ(metal.find(error), std::string::npos) << error << "\n" << metal;
    std::filesystem::remove_all(folder);
}
