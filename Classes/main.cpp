// Process entry of the player on Linux: a headless host shell. It starts the
// engine through its entries (runtime, application, graphics, first scene),
// drives frames from a frame timer in place of a display link, and cleans up
// when the frames are done or the game asks to quit.
//
//   tavix_player [-applicationFolder <folder>] [-frames <count>] [-screenshot <file>]
//
// The application folder defaults to the parent of the program's folder;
// the player's data set is its "Data" folder (where the build writes it).
// 60 frames run by default, one per 1/60 s. With -screenshot the last frame
// is read back from the display and written as PNG to the file (relative
// names: the current folder; ".png" is added to a name without extension).

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "Classes/Tavix/HostFolders.h"
#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/ScreenManagerHeadless.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Player/EngineServices.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"

namespace
{
std::string ProgramFolder(const char* argv0)
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    std::string path = length > 0 ? std::string(buffer, size_t(length)) : std::string(argv0);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string ParentFolder(const std::string& folder)
{
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : folder.substr(0, slash);
}

int32_t CountLiveObjects(ClassID classID)
{
    std::vector<InstanceID> ids;
    Object::FindAllDerivedObjectIDs(classID, ids, false);
    return int32_t(ids.size());
}
}

int main(int argc, char** argv)
{
    TavixInitRuntime(argc, argv);
    InstallHeadlessScreenManager();
    InstallHostGraphics();

    std::string applicationFolder = GetFirstValueForCommandLineArgument("applicationFolder");
    if (applicationFolder.empty())
        applicationFolder = ParentFolder(ProgramFolder(argv[0]));
    InstallHostFolders(applicationFolder);
    const std::string dataFolder = GetDataFolder();
    int32_t frames = 60;
    const std::string framesText = GetFirstValueForCommandLineArgument("frames");
    if (!framesText.empty())
        frames = std::max(0, std::atoi(framesText.c_str()));

    PrintConsoleMessage("Player: data folder \"%s\".\n", dataFolder.c_str());
    if (!TavixInitApplication(dataFolder.c_str(), GetApplicationFolder().c_str()))
    {
        ReportSkippedEngineSteps("Player start-up");
        PrintConsoleMessage("Player start-up failed; quitting.\n");
        TavixCleanup();
        return 1;
    }
    if (!TavixInitGraphics())
    {
        ReportSkippedEngineSteps("Player start-up");
        PrintConsoleMessage("Player graphics start-up failed; quitting.\n");
        TavixCleanup();
        return 1;
    }
    if (const MonoManager* scripts = GetMonoManagerPtr())
    {
        int32_t loaded = 0;
        for (ScriptingImage* image : scripts->GetAssemblyImages())
            loaded += image != nullptr ? 1 : 0;
        PrintConsoleMessage("Player: script runtime running, %d of %d script assemblies loaded from Managed.\n", loaded,
                            int32_t(scripts->GetAssemblyImages().size()));
    }
    TavixLoadFirstScene();
    ReportSkippedEngineSteps("Player start-up");
    PrintConsoleMessage("Player: after the first scene load: %d game objects, %d objects live.\n",
                        CountLiveObjects(kClassGameObject), CountLiveObjects(kClassObject));

    // The frame timer: one frame per 1/60 s (headless: no display to wait for).
    int32_t ran = 0;
    bool quit = false;
    while (ran < frames && !quit)
    {
        quit = TavixPlayerLoop();
        ++ran;
        if (!quit)
            ThreadSleep(1.0 / 60.0);
    }
    if (!quit)
    {
        const std::string screenshot = GetFirstValueForCommandLineArgument("screenshot");
        if (!screenshot.empty() && QueueScreenshot(screenshot))
        {
            // Clean-up waits until the screenshot thread has stored it.
            CaptureScreenshot();
            std::string path = MakeScreenshotPath(screenshot);
            char folder[PATH_MAX];
            if (!path.empty() && path[0] != '/' && getcwd(folder, sizeof(folder)) != nullptr)
                path = std::string(folder) + "/" + path;
            PrintConsoleMessage("Player: the last frame, read back from the display, goes to \"%s\".\n", path.c_str());
        }
        const TimeManager* time = GetTimeManagerPtr();
        PrintConsoleMessage("Player: ran %d frames (game time %.3f s, %d frames counted).\n", ran,
                            time != nullptr ? time->GetCurTime() : 0.0, time != nullptr ? time->GetFrameCount() : 0);
        TavixCleanup();
    }
    else
    {
        PrintConsoleMessage("Player: the game asked to quit after %d frames.\n", ran);
    }
    PrintConsoleMessage("Player shut down cleanly.\n");
    return 0;
}
