// A C# script drives pixels: the player program (the run command's options
// at 128x128) on the tool's data set with one script assembly more, whose
// start-up method adds a behaviour once level0 is awake; in its first update
// the behaviour turns "Checker" blue through SpriteRenderer.color and stops
// "Checker Flipped" drawing through Renderer.enabled. The frame the main
// camera renders through the player loop is compared with its golden (the
// run has folders and preferences of its own, GoldenPlayerRun.h).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "tests/golden/GoldenImage.h"
#include "tests/golden/GoldenPlayerRun.h"
#include "tools/DataBuilder/LaunchImage.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"
#include "tools/DataBuilder/PlayerDataContent.h"
#include "BuildPaths.h"

namespace
{
namespace fs = std::filesystem;

const char* const kScriptAssembly = "TavixGoldenScripts.dll";

template<class T>
T* FindScriptGoldenObject()
{
    std::vector<InstanceID> ids;
    Object::FindAllDerivedObjectIDs(T::GetClassIDStatic(), ids, true);
    return ids.empty() ? nullptr : dynamic_object_cast<T>(FindLiveObject(ids.front()));
}

// The tool's data set, with the script assembly in the script manager's
// list and its start-up method after the first scene's awakening, written
// into dataFolder. In a child process: the builder's objects stay out of
// this one.
bool BuildScriptedDataSet(const std::string& dataFolder)
{
    const pid_t child = fork();
    if (child == 0)
    {
        bool ok = mkdir(dataFolder.c_str(), 0755) == 0;
        if (ok)
        {
            PlayerDataBuilder builder;
            ok = PlayerData::AddPlayerData(builder);
            RuntimeInitializeOnLoadManager* methods = FindScriptGoldenObject<RuntimeInitializeOnLoadManager>();
            MonoManager* scripts = FindScriptGoldenObject<MonoManager>();
            ok = ok && methods != nullptr && scripts != nullptr;
            if (ok)
            {
                scripts->m_AssemblyNames.push_back(kScriptAssembly);
                methods->m_AssemblyNames = {kScriptAssembly};
                methods->m_NamespaceNames = {"TavixGoldenScripts"};
                methods->m_ClassInfos = {{0, 0, "Startup", 1, 0, false}};
                methods->m_ClassMethodInfos = {{0, "AddPainter", 0}};
                methods->m_AfterMethodExecutionOrders = {0};
                std::error_code error;
                ok = builder.WriteAll(dataFolder) && PlayerData::WriteApplicationInfo(builder, dataFolder) &&
                     PlayerData::WriteLaunchImage(dataFolder) &&
                     PlayerData::CopyScriptAssemblies(TAVIX_ASSEMBLY_FOLDER, dataFolder) &&
                     fs::copy_file(TAVIX_GOLDEN_SCRIPTS_ASSEMBLY,
                                   fs::path(dataFolder) / PlayerData::kManagedFolder / kScriptAssembly, error);
            }
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The player with the run command's options on the application folder;
// its output and screenshot.
struct ScriptedShot
{
    int status = -1;
    std::string output;
    GoldenImage image;
};

ScriptedShot RunScriptedPlayer(const fs::path& folder)
{
    const fs::path shot = folder / "shot.png";
    const fs::path outputFile = folder / "output.txt";
    std::vector<std::string> command = {TAVIX_PLAYER_PROGRAM, "-applicationFolder", folder.string(), "-headless",
                                        "-frames", "60", "-deviceProfile", "screen=128x128", "-screenshot",
                                        shot.string()};
    const pid_t child = fork();
    if (child == 0)
    {
        const int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
        SetGoldenPlayerEnvironment(folder);
        putenv(const_cast<char*>(TAVIX_PLAYER_LEAK_OPTIONS));
        std::vector<char*> argv;
        for (std::string& argument : command)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ScriptedShot run;
    waitpid(child, &run.status, 0);
    std::ifstream in(outputFile);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    ReadGoldenPNG(shot.string(), run.image);
    return run;
}

// The value after "<label>" on its line of the player's output.
std::string ScriptedOutputLine(const std::string& output, const std::string& label)
{
    const size_t at = output.find(label);
    if (at == std::string::npos)
        return "";
    const size_t begin = at + label.size();
    return output.substr(begin, output.find('\n', begin) - begin);
}
} // namespace

TEST(ScriptGolden, AScriptTurnsOneSpriteBlueAndHidesAnother)
{
    char pattern[] = "/tmp/tavix_script_golden_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    ASSERT_TRUE(BuildScriptedDataSet((folder / "Data").string()));
    ASSERT_TRUE(PrepareGoldenPlayerFolders(folder));
    const ScriptedShot run = RunScriptedPlayer(folder);
    fs::remove_all(folder);
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    EXPECT_EQ(run.output.find("Exception"), std::string::npos) << run.output;
    EXPECT_EQ("", GoldenGLErrorLines(run.output));
    const GoldenSource source{ScriptedOutputLine(run.output, "Renderer: "), ScriptedOutputLine(run.output, "Version:  "),
                              "tools/run.sh -headless -frames 60 -deviceProfile screen=128x128 -screenshot <file> "
                              "(data set with TavixGoldenScripts.dll, tests/golden/ScriptGoldenTests.cpp)"};
    ASSERT_TRUE(GoldenRendererIsLlvmpipe(source)) << run.output;
    ASSERT_EQ(128, run.image.width) << run.output;
    EXPECT_TRUE(MatchesGolden("scripted", "sprite_painter", run.image, source));
    // The script's changes show: the frame is not level0's own.
    GoldenImage level0;
    ASSERT_TRUE(ReadGoldenPNG(std::string(TAVIX_GOLDEN_SOURCE_DIR) + "/player/level0.png", level0));
    EXPECT_FALSE(CompareGoldenImages(level0, run.image, GoldenTolerance()).passed);
}
