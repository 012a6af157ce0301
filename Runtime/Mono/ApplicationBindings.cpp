// The native side of TavixEngine.Application: play state, platform, the data
// and persistent data folders, the engine release and the target frame rate.
#include "Runtime/Mono/ApplicationBindings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

namespace
{
// The player platform this engine reports (the player's GetRuntimePlatform).
const int32_t kApplicationPlatform = 8;
}

ScriptingBool Application_get_isPlaying()
{
    return IsWorldPlaying();
}

ScriptingBool Application_get_isEditor()
{
    return false;
}

int32_t Application_get_platform()
{
    return kApplicationPlatform;
}

ScriptingString* Application_get_dataPath()
{
    return ScriptingStringNew(GetDataFolder().c_str());
}

// The shell's documents folder, created when missing; "" when there is none
// or it cannot be created.
ScriptingString* Application_get_persistentDataPath()
{
    return ScriptingStringNew(GetPersistentDataFolder().c_str());
}

ScriptingString* Application_get_tavixVersion()
{
    return ScriptingStringNew(kSerializedFileEngineVersion);
}

void Application_set_targetFrameRate(int32_t value)
{
    if (Seam<ApplicationSeams>().setTargetFrameRate != nullptr)
        Seam<ApplicationSeams>().setTargetFrameRate(value);
}
