#include "Runtime/Mono/ScriptingObjectLayouts.h"

#include <cstddef>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingFields.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// What native code reads and writes, as C++ sees it.
struct ScriptingWrapperLayout
{
    void* vtable;
    void* synchronisation;
    int32_t instanceID;
    void* cachedPtr;
};
static_assert(offsetof(ScriptingWrapperLayout, instanceID) == kScriptingWrapperInstanceIDOffset);
static_assert(offsetof(ScriptingWrapperLayout, cachedPtr) == kScriptingWrapperCachedPtrOffset);

struct ScriptingNativeHandleLayout
{
    void* vtable;
    void* synchronisation;
    void* ptr;
};
static_assert(offsetof(ScriptingNativeHandleLayout, ptr) == kScriptingNativeHandlePtrOffset);

bool CheckField(ScriptingClass* klass, const char* fieldName, int32_t expected)
{
    ScriptingField* field = ScriptingClassGetField(klass, fieldName);
    const int32_t offset = field != nullptr ? ScriptingFieldGetOffset(field) : -1;
    if (offset == expected)
        return true;
    const std::string where = field != nullptr ? FormatString("at offset %d", offset) : std::string("nowhere");
    ErrorString(FormatString("The managed class %s.%s keeps %s %s, where the engine expects offset %d: the script "
                             "assembly does not match this engine.",
                             ScriptingClassGetNamespace(klass), ScriptingClassGetName(klass), fieldName,
                             where.c_str(), expected));
    return false;
}
}

const char* const kScriptingNativeHandleClasses[][2] = {
    {"TavixEngine", "AsyncOperation"},
    {"TavixEngine", "AssetBundleCreateRequest"},
    {"TavixEngine", "AssetBundleRequest"},
    {"TavixEngine", "ResourceRequest"},
    {"TavixEngine", "Coroutine"},
    {"TavixEngine", "Gradient"},
    {"TavixEngine", "CullingGroup"},
    {"TavixEngine", "AnimationCurve"},
    {"TavixEngine", "RectOffset"},
    {"TavixEngine", "TouchScreenKeyboard"},
    {"TavixEngine", "BitStream"},
    {"TavixEngine", "WWW"},
    {"TavixEngine.Experimental.Director", "Playable"},
    {"TavixEngine.iOS", "ADBannerView"},
    {"TavixEngine.iOS", "ADInterstitialAd"},
    {"TavixEngine.iOS", "LocalNotification"},
    {"TavixEngine.iOS", "RemoteNotification"},
    {"TavixEngine.SocialPlatforms.GameCenter", "GcLeaderboard"},
    {nullptr, nullptr},
};

bool CheckScriptingWrapperLayout(ScriptingClass* klass)
{
    if (klass == nullptr)
        return true;
    const bool instanceID = CheckField(klass, "m_InstanceID", kScriptingWrapperInstanceIDOffset);
    const bool cachedPtr = CheckField(klass, "m_CachedPtr", kScriptingWrapperCachedPtrOffset);
    return instanceID && cachedPtr;
}

bool CheckScriptingNativeHandleLayout(ScriptingClass* klass)
{
    return klass == nullptr || CheckField(klass, "m_Ptr", kScriptingNativeHandlePtrOffset);
}

bool CheckScriptingObjectLayouts()
{
    ScriptingClass* object = GetCoreScriptingClasses().object;
    if (object == nullptr)
    {
        ErrorString("The script assemblies hold no class TavixEngine.Object: engine objects cannot be given to "
                    "scripts.");
        return false;
    }
    bool matches = CheckScriptingWrapperLayout(object);
    for (size_t i = 0; kScriptingNativeHandleClasses[i][0] != nullptr; ++i)
    {
        ScriptingClass* klass =
            FindScriptingClass("TavixEngine.dll", kScriptingNativeHandleClasses[i][0], kScriptingNativeHandleClasses[i][1]);
        matches = CheckScriptingNativeHandleLayout(klass) && matches;
    }
    return matches;
}
