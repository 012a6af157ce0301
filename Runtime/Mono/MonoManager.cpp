/*
 * Opens the script assemblies named in the managers file and prepares the runtime tables that
 * depend on them. AwakeFromLoad drives the work: it loads the images first, then looks up classes,
 * checks layouts and installs the log hook, all of which need a running script runtime. Names and
 * images are parallel lists, so an index means the same assembly in both.
 */
#include "Runtime/Mono/MonoManager.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectLayouts.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(MonoManager, false)

namespace
{
// A name from the managers file names a file of the Managed folder, never a
// path: no separator, no "." or "..".
bool IsPlainFileName(const std::string& name)
{
    // "Game.dll" passes, "../Game.dll" does not. A null character is refused because the path is
    // later passed as a C string, which would end there.
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name != "." &&
           name != ".." && name.find('\0') == std::string::npos;
}
}

MonoManager::MonoManager(int32_t memoryLabel, int32_t creationMode) : ScriptingManager(memoryLabel, creationMode) {}

void MonoManager::CleanupBeforeDestroy()
{
    // The hook is removed only by the context's own manager and only while it is still this one,
    // so destroying another manager or a later hook's predecessor changes nothing.
    if (GetMonoManagerPtr() == this && GetLogEntryHook() == &ExtractLogStackTrace)
        SetLogEntryHook(nullptr);
    Super::CleanupBeforeDestroy();
}

void MonoManager::LoadAssemblies()
{
    // Sized before any early return, so each name has an entry even when nothing is loaded;
    // skipped or failed names stay null and don't shift the others.
    m_AssemblyImages.assign(m_AssemblyNames.size(), nullptr);
    // Without a running runtime (the data builder, tests of other areas)
    // the manager is data only.
    MonoDomain* domain = IsScriptRuntimeRunning() ? mono_domain_get() : nullptr;
    if (domain == nullptr)
        return;
    const std::string& folder = GetScriptRuntimeManagedFolder();
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        const std::string& name = m_AssemblyNames[i];
        if (name.empty())
            continue;
        if (!IsPlainFileName(name))
        {
            ErrorString(FormatString("The script assembly name \"%s\" is not a file name of the Managed folder; the "
                                     "assembly is not loaded.",
                                     name.c_str())
                            .c_str());
            continue;
        }
        const std::string path = AppendPathName(folder, name);
        MonoAssembly* assembly = mono_domain_assembly_open(domain, path.c_str());
        if (assembly == nullptr)
        {
            ErrorString(FormatString("The script assembly \"%s\" could not be opened.", path.c_str()).c_str());
            continue;
        }
        m_AssemblyImages[i] = mono_assembly_get_image(assembly);
    }
}

void MonoManager::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    LoadAssemblies();
    if (!IsScriptRuntimeRunning())
        return;

    ScriptingInvocation registerCatcher("TavixEngine.dll", "TavixEngine", "UnhandledExceptionHandler",
                                        "RegisterUECatcher");
    // An engine assembly without this method is accepted; the catcher is then just not registered.
    if (registerCatcher.method != nullptr)
        registerCatcher.Invoke();
    // Must follow LoadAssemblies, since the classes are looked up in the loaded images.
    BuildCommonScriptingClasses(m_CommonClasses);
    m_ValidScriptingLayouts = CheckScriptingObjectLayouts();
    RebuildClassIDToScriptingClass();
    SetLogEntryHook(&ExtractLogStackTrace);
}

ScriptingImage* MonoManager::GetAssemblyImage(int32_t index) const
{
    // The sign is tested first because a negative index cast to size_t would become a huge number.
    if (index < 0 || size_t(index) >= m_AssemblyImages.size())
        return nullptr;
    return m_AssemblyImages[size_t(index)];
}

int32_t MonoManager::GetAssemblyIndexOfImage(ScriptingImage* image) const
{
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
    {
        if (m_AssemblyImages[i] == image)
            return int32_t(i);
    }
    return -1;
}

MonoManager* GetMonoManagerPtr()
{
    // The context hands out only objects of the slot's class (MonoManager).
    return static_cast<MonoManager*>(GetManagerFromContext(ManagerContext::kMonoManager));
}

MonoManager& GetMonoManager() { return *GetMonoManagerPtr(); }
