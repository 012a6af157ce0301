/*
 * Keeps one static table of managed text classes, filled on first use once the script runtime
 * runs. That first use also registers the build and clean-up callbacks, which refill and empty the
 * same table afterwards.
 */
#include "Runtime/TextRendering/TextScriptingClasses.h"

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingLookup.h"

namespace
{
TextScriptingClasses s_Classes = {};
bool s_Built = false;
bool s_Registered = false;

const char kAssembly[] = "TavixEngine.dll";
const char kNamespace[] = "TavixEngine";

void BuildClasses()
{
    s_Classes.characterInfo = FindOptionalScriptingClass(kAssembly, kNamespace, "CharacterInfo");
    s_Classes.invokeTextureRebuilt = FindScriptingMethodOrError(kAssembly, kNamespace, "Font", "InvokeTextureRebuilt_Internal");
    s_Classes.invokeTextureRebuiltFound = s_Classes.invokeTextureRebuilt != nullptr;
    s_Classes.textGenerator = FindOptionalScriptingClass(kAssembly, kNamespace, "TextGenerator");
    s_Classes.uiCharInfo = FindOptionalScriptingClass(kAssembly, kNamespace, "UICharInfo");
    s_Classes.uiLineInfo = FindOptionalScriptingClass(kAssembly, kNamespace, "UILineInfo");
    s_Classes.uiVertex = FindOptionalScriptingClass(kAssembly, kNamespace, "UIVertex");
    s_Built = true;
}

void CleanupClasses()
{
    // Nulls every pointer; clearing s_Built as well lets the next getter call look them up again.
    s_Classes = TextScriptingClasses();
    s_Built = false;
}
}

// The reference stays valid for the whole process, but the pointers in it change when the table is
// rebuilt, so read them afresh.
const TextScriptingClasses& GetTextScriptingClasses()
{
    if (!s_Built && IsScriptRuntimeRunning())
    {
        RegisterTextScriptingClasses();
        BuildClasses();
    }
    return s_Classes;
}

void RegisterTextScriptingClasses()
{
    if (s_Registered)
        return;
    // CleanupClasses leaves this flag set, so later rebuilds don't register the callbacks twice.
    s_Registered = true;
    RegisterScriptingCacheCallbacks(&BuildClasses, &CleanupClasses);
}
