// The player's whole road on a scene file: the input's bytes become
// "level0" beside the data builder's other files, and every input starts
// the engine, loads "level0" as the first scene through the persistent
// manager and the scene-load path, runs three frames and shuts down through
// the player's clean-up passes, all inside the one fuzzing process.
//
// The other files (and the script assemblies) are written once per process
// by the data-building tool. The script runtime cannot start twice in a
// process: the target starts it once, and each road uses it as it is.

#include <stdlib.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/Tavix/HostGraphics.h"
#include "Classes/Tavix/ScreenManagerIPhone.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "tools/DataBuilder/PlayerDataContent.h"
#include "BuildPaths.h"

// The script runtime keeps what it allocates for the life of the process;
// only the engine's own allocations are leak-checked.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonosgen-2.0.so\n";
}
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

namespace
{
// Corrupt input logs on nearly every run; printing it would dominate.
int DropConsoleLine(int32_t, const char*, va_list)
{
    return 0;
}

// Frames advance by a fixed 1/60 s, so a run does the same work every time.
double s_Now = 0.0;
double FakeClock()
{
    return s_Now;
}

std::string s_Folder;

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(s_Folder, ignored);
}

// The data set as the data-building tool writes it, in a fresh folder, or
// empty on failure.
std::string BuildDataFolder()
{
    char pattern[] = "/tmp/tavix_scene_fuzz_XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr)
        return std::string();
    const std::string command = std::string("\"") + TAVIX_BUILD_PLAYER_DATA + "\" \"" + folder + "\" >/dev/null";
    if (std::system(command.c_str()) != 0)
        return std::string();
    return folder;
}

bool WriteScene(const uint8_t* data, size_t size)
{
    const std::string path = s_Folder + "/" + PlayerData::kFirstSceneFile;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

// The player's road on the folder's "level0", as the player's main runs it;
// the number of game objects live after the scene load (-1 when start-up
// failed).
int32_t RunPlayerRoad()
{
    const char* argv[] = {"tavix_player"};
    TavixInitRuntime(1, argv);
    ResetScreenState();
    InstallIPhoneScreenManager();
    // What the game's view reports once launch made it.
    TavixUpdateScreenSize(1024, 768, kLandscapeLeft);
    InstallHostGraphics();
    SetConsoleHook(&DropConsoleLine);
    s_Now = 10.0;
    SetTimeSinceStartupSource(&FakeClock);
    int32_t gameObjects = -1;
    if (TavixInitApplication(s_Folder.c_str(), "/tmp") && TavixInitGraphics())
    {
        TavixLoadFirstScene();
        // The scene's game objects, leaving out the engine's own hidden ones
        // (hide flags 61, e.g. the renderers' identity transform's).
        std::vector<InstanceID> ids;
        Object::FindAllDerivedObjectIDs(kClassGameObject, ids, false);
        gameObjects = 0;
        for (InstanceID id : ids)
        {
            const Object* object = InstanceIDToObject(id);
            if (object != nullptr && object->GetHideFlags() != 61)
                ++gameObjects;
        }
        for (int frame = 0; frame < 3; ++frame)
        {
            s_Now += 1.0 / 60.0;
            if (TavixPlayerLoop())
                break;
        }
    }
    TavixCleanup();
    SetTimeSinceStartupSource(nullptr);
    return gameObjects;
}

// Once per process: the data set; the script runtime, which cannot start
// twice in a process and so stays up for every road; and two runs on the
// builder's own scene, which must each load its game objects (else every
// input would stop before the scene and test nothing).
void PrepareDataFolder()
{
    s_Folder = BuildDataFolder();
    if (s_Folder.empty())
    {
        std::fprintf(stderr, "fuzz_scene_load: the data builder failed\n");
        std::abort();
    }
    std::atexit(&RemoveFolder);
    const std::string managed = s_Folder + "/" + PlayerData::kManagedFolder;
    const char* argv[] = {"tavix_player"};
    Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterAllInternalCalls;
    if (!InitializeScriptRuntime(managed.c_str(), managed.c_str(), 1, argv))
    {
        std::fprintf(stderr, "fuzz_scene_load: the script runtime could not start\n");
        std::abort();
    }
    const int32_t expected = int32_t(PlayerData::GetFirstSceneObjects().size());
    for (int run = 0; run < 2; ++run)
    {
        const int32_t loaded = RunPlayerRoad();
        if (loaded != expected)
        {
            std::fprintf(stderr, "fuzz_scene_load: run %d on the builder's scene loads %d game objects, not %d\n",
                         run + 1, loaded, expected);
            std::abort();
        }
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (s_Folder.empty())
        PrepareDataFolder();
    if (WriteScene(data, size))
        RunPlayerRoad();
    return 0;
}
