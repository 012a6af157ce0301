#include "Runtime/Player/ShellEvents.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjects.h"

namespace
{
enum ShellEventFlag : int32_t
{
    kDisplaysUpdated = 0,
    kBannerWasClicked,
    kBannerWasLoaded,
    kBannerFailedToLoad,
    kInterstitialWasLoaded,
    kInterstitialWasViewed,
    kPauseMessageTrue,
    kPauseMessageFalse,
    kShellEventFlagCount,
};

bool s_ShellEventPending[kShellEventFlagCount] = {};

// The managed callback of flags 1-6 (null while the runtime is not running).
ScriptingMethod* ShellEventCallback(int32_t flag)
{
    if (!IsScriptRuntimeRunning())
        return nullptr;
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    switch (flag)
    {
        case kDisplaysUpdated: return core.fireDisplaysUpdated;
        case kBannerWasClicked: return core.fireBannerWasClicked;
        case kBannerWasLoaded: return core.fireBannerWasLoaded;
        case kBannerFailedToLoad: return core.fireBannerFailedToLoad;
        case kInterstitialWasLoaded: return core.fireInterstitialWasLoaded;
        case kInterstitialWasViewed: return core.fireInterstitialWasViewed;
        default: return nullptr;
    }
}

void SendPauseMessage(bool paused)
{
    MessageData data;
    data.SetBool(paused);
    SendMessageToAllActiveGameObjects(kApplicationPause, data);
}

void RecreateScriptDisplayList()
{
    if (!IsScriptRuntimeRunning())
        return;
    ScriptingMethod* recreate = GetCoreScriptingClasses().recreateDisplayList;
    ScriptingClass* intPtr = GetScriptingManager().GetCommonScriptingClasses().intPtr;
    if (recreate == nullptr || intPtr == nullptr)
        return;
    const ShellDisplaySeams& shell = Seam<ShellDisplaySeams>();
    const int32_t screens = shell.getScreenCount != nullptr && shell.getScreen != nullptr ? shell.getScreenCount() : 0;
    auto available = [&shell](void* screen) {
        return shell.isDisplayAvailable != nullptr && shell.isDisplayAvailable(screen);
    };
    int32_t count = 0;
    for (int32_t i = 0; i < screens; ++i)
        count += available(shell.getScreen(i)) ? 1 : 0;
    ScriptingArray* handles = ScriptingArrayNew(intPtr, int32_t(sizeof(void*)), count);
    if (handles == nullptr)
        return;
    int32_t next = 0;
    for (int32_t i = 0; i < screens && next < count; ++i)
    {
        void* screen = shell.getScreen(i);
        if (!available(screen))
            continue;
        if (void** slot = static_cast<void**>(ScriptingArrayElementAddress(handles, next, int32_t(sizeof(void*)))))
            *slot = screen;
        ++next;
    }
    ScriptingInvocation invocation(recreate);
    invocation.Arguments().AddArray(reinterpret_cast<ScriptingObject*>(handles));
    invocation.Invoke();
}
}

void TavixUpdateDisplayList(void*)
{
    s_ShellEventPending[kDisplaysUpdated] = true;
    RecreateScriptDisplayList();
}

void TavixADBannerActionFinished(void*, void*)
{
    s_ShellEventPending[kBannerWasClicked] = true;
}

void TavixADBannerLoaded(void*, void*)
{
    s_ShellEventPending[kBannerWasLoaded] = true;
}

void TavixADBannerFailedToLoad(void*, void*)
{
    s_ShellEventPending[kBannerFailedToLoad] = true;
}

void TavixADInterstitialLoaded(void*, void*)
{
    s_ShellEventPending[kInterstitialWasLoaded] = true;
}

void TavixADInterstitialActionBegins(void*, void*)
{
    s_ShellEventPending[kInterstitialWasViewed] = true;
}

void TavixWillResignActive()
{
    s_ShellEventPending[kPauseMessageTrue] = true;
}

void TavixDidBecomeActive()
{
    s_ShellEventPending[kPauseMessageFalse] = true;
}

void TavixDispatchShellEvents()
{
    for (int32_t flag = 0; flag < kShellEventFlagCount; ++flag)
    {
        if (!s_ShellEventPending[flag])
            continue;
        // Cleared first: a callback that raises its own flag again is
        // answered next frame, not in a loop now.
        s_ShellEventPending[flag] = false;
        if (flag == kPauseMessageTrue || flag == kPauseMessageFalse)
        {
            SendPauseMessage(flag == kPauseMessageTrue);
            continue;
        }
        if (ScriptingMethod* callback = ShellEventCallback(flag))
        {
            ScriptingInvocation invocation(callback);
            invocation.Invoke();
        }
    }
}

void ClearShellEventsForTests()
{
    for (bool& pending : s_ShellEventPending)
        pending = false;
}
