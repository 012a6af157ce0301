// The immediate-mode GUI end to end: the player program, headless at 128x96
// on OpenGL ES 2, on the tool's data set with the golden scripts' assembly,
// whose start-up method adds a behaviour drawing GUI.Button "Go" and, once
// it was pressed, a GUI.ModalWindow over the lower half (default skin,
// built-in font). The input file taps the button's centre twice: the first
// tap is a press, logged once at the frame of the release, and opens the
// window; the second reaches nothing, the modal window turning the press
// into Ignore for what lies below it. The last frame, after the second tap,
// is compared with its golden.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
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

const char* const kGUIGoldenAssembly = "TavixGoldenScripts.dll";
const char* const kGUIGoldenArguments[] = {"-headless", "-frames", "75", "-deviceProfile", "screen=128x96"};
// Points of the main view, top-left: the button (10, 10, 100, 30) at its
// centre, at 0.5 s and 1.0 s, each lifted a tenth of a second later.
const char kGUIGoldenTaps[] = "at 0.5 touch down 0 60 25\n"
                              "at 0.6 touch up 0 60 25\n"
                              "at 1.0 touch down 0 60 25\n"
                              "at 1.1 touch up 0 60 25\n";

template<class T>
T* FindGUIGoldenObject()
{
    std::vector<InstanceID> ids;
    Object::FindAllDerivedObjectIDs(T::GetClassIDStatic(), ids, true);
    return ids.empty() ? nullptr : dynamic_object_cast<T>(FindLiveObject(ids.front()));
}

// The tool's data set with the golden scripts in the script manager's list
// and GUIStartup.AddModalButton among the start-up methods; in a child
// process, so the builder's objects stay out of this one.
bool BuildGUIGoldenDataSet(const std::string& dataFolder)
{
    const pid_t child = fork();
    if (child == 0)
    {
        bool ok = mkdir(dataFolder.c_str(), 0755) == 0;
        if (ok)
        {
            PlayerDataBuilder builder;
            ok = PlayerData::AddPlayerData(builder);
            RuntimeInitializeOnLoadManager* methods = FindGUIGoldenObject<RuntimeInitializeOnLoadManager>();
            MonoManager* scripts = FindGUIGoldenObject<MonoManager>();
            ok = ok && methods != nullptr && scripts != nullptr;
            if (ok)
            {
                scripts->m_AssemblyNames.push_back(kGUIGoldenAssembly);
                methods->m_AssemblyNames = {kGUIGoldenAssembly};
                methods->m_NamespaceNames = {"TavixGoldenScripts"};
                methods->m_ClassInfos = {{0, 0, "GUIStartup", 1, 0, false}};
                methods->m_ClassMethodInfos = {{0, "AddModalButton", 0}};
                methods->m_AfterMethodExecutionOrders = {0};
                std::error_code error;
                ok = builder.WriteAll(dataFolder) && PlayerData::WriteApplicationInfo(builder, dataFolder) &&
                     PlayerData::WriteLaunchImage(dataFolder) &&
                     PlayerData::CopyScriptAssemblies(TAVIX_ASSEMBLY_FOLDER, dataFolder) &&
                     fs::copy_file(TAVIX_GOLDEN_SCRIPTS_ASSEMBLY,
                                   fs::path(dataFolder) / PlayerData::kManagedFolder / kGUIGoldenAssembly, error);
            }
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct GUIGoldenShot
{
    int status = -1;
    std::string output;
    GoldenImage image;
};

GUIGoldenShot RunGUIGoldenPlayer(const fs::path& folder)
{
    const fs::path shot = folder / "shot.png";
    const fs::path outputFile = folder / "output.txt";
    const fs::path input = folder / "taps.txt";
    std::ofstream(input) << kGUIGoldenTaps;
    std::vector<std::string> command = {TAVIX_PLAYER_PROGRAM, "-applicationFolder", folder.string()};
    command.insert(command.end(), std::begin(kGUIGoldenArguments), std::end(kGUIGoldenArguments));
    command.insert(command.end(), {"-input", input.string(), "-screenshot", shot.string()});
    const pid_t child = fork();
    if (child == 0)
    {
        const int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
        SetGoldenPlayerEnvironment(folder);
        putenv(const_cast<char*>(TAVIX_PLAYER_LEAK_OPTIONS));
        // Mesa answers a request for ES 2 with its newest context unless told.
        putenv(const_cast<char*>("MESA_GLES_VERSION_OVERRIDE=2.0"));
        std::vector<char*> argv;
        for (std::string& argument : command)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    GUIGoldenShot run;
    waitpid(child, &run.status, 0);
    std::ifstream in(outputFile);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    ReadGoldenPNG(shot.string(), run.image);
    return run;
}

std::string GUIGoldenOutputLine(const std::string& output, const std::string& label)
{
    const size_t at = output.find(label);
    if (at == std::string::npos)
        return "";
    const size_t begin = at + label.size();
    return output.substr(begin, output.find('\n', begin) - begin);
}

// The frames of the script's "<what> at frame N" lines, in order.
std::vector<int> GUIGoldenFrames(const std::string& output, const std::string& what)
{
    std::vector<int> frames;
    const std::regex line("GUI golden: " + what + " at frame ([0-9]+)");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
        frames.push_back(std::stoi((*it)[1].str()));
    return frames;
}
} // namespace

TEST(GUIPlayerGolden, AButtonTapOpensAModalWindowThatTakesTheNextTap)
{
    char pattern[] = "/tmp/tavix_gui_golden_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    ASSERT_TRUE(BuildGUIGoldenDataSet((folder / "Data").string()));
    ASSERT_TRUE(PrepareGoldenPlayerFolders(folder));
    const GUIGoldenShot run = RunGUIGoldenPlayer(folder);
    fs::remove_all(folder);
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    EXPECT_EQ(run.output.find("Exception"), std::string::npos) << run.output;
    EXPECT_EQ("", GoldenGLErrorLines(run.output));
    ASSERT_NE(run.output.find("Creating OpenGL ES 2.0 graphics device"), std::string::npos) << run.output;

    const std::vector<int> presses = GUIGoldenFrames(run.output, "press");
    const std::vector<int> releases = GUIGoldenFrames(run.output, "release");
    ASSERT_EQ(releases.size(), 2u) << run.output;
    ASSERT_EQ(presses.size(), 1u) << "the second tap lies below the modal window\n" << run.output;
    EXPECT_EQ(presses[0], releases[0]) << run.output;

    std::string command = "MESA_GLES_VERSION_OVERRIDE=2.0 tools/run.sh";
    for (const char* argument : kGUIGoldenArguments)
        command += std::string(" ") + argument;
    const GoldenSource source{GUIGoldenOutputLine(run.output, "Renderer: "),
                              GUIGoldenOutputLine(run.output, "Version:  "),
                              command + " -input <two taps at (60, 25)> -screenshot <file> (data set with "
                                        "TavixGoldenScripts.dll, tests/golden/GUIPlayerGoldenTests.cpp)"};
    ASSERT_TRUE(GoldenRendererIsLlvmpipe(source)) << run.output;
    ASSERT_EQ(128, run.image.width) << run.output;
    EXPECT_TRUE(MatchesGolden("imgui", "modal_window", run.image, source));
}
