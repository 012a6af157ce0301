#pragma once
// MonoManager (class 116, base GlobalGameManager, manager-context slot 5):
// the script manager. Read from "globalgamemanagers", it opens the script
// assemblies it lists, hands the engine assembly's unhandled-exception
// catcher to the runtime, looks up the classes native code calls by name,
// checks the managed object layouts native code relies on, builds the class
// tables (ScriptingManager.h) and installs the log's stack-trace hook, which
// it removes again when destroyed.
//
// Assembly names are plain file names inside the data folder's "Managed"
// folder (InitializeScriptRuntime); a name with a path separator or a ".."
// component is refused with an error, like an assembly that cannot be
// opened: its image stays null and class lookups skip it. An empty name
// keeps its entry null silently.
//
// Serialized (version 2): "m_Scripts" (set of PPtr<MonoScript>) and
// "m_AssemblyNames" (vector of string) after the manager's own fields.
//
// Main thread.

#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Serialize/SerializeTraits.h"

class MonoManager : public ScriptingManager
{
    DECLARE_OBJECT_CLASS(MonoManager, GlobalGameManager, kClassMonoManager)
public:
    MonoManager(int32_t memoryLabel, int32_t creationMode);

    void AwakeFromLoad(int32_t awakeMode) override;
    // The context's script manager removes the log hook as it goes.
    void CleanupBeforeDestroy() override;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // The image at the index (null outside the list).
    ScriptingImage* GetAssemblyImage(int32_t index) const;
    // The index of the image in the list, -1 when absent.
    int32_t GetAssemblyIndexOfImage(ScriptingImage* image) const;
    const std::vector<ScriptingImage*>& GetAssemblyImages() const { return m_AssemblyImages; }
    // False when the loaded assemblies' wrapper or native-handle layouts do
    // not match the engine's (ScriptingObjectLayouts.h): start-up stops.
    bool HasValidScriptingLayouts() const { return m_ValidScriptingLayouts; }

    std::vector<std::string> m_AssemblyNames;

private:
    void LoadAssemblies();

    std::vector<ScriptingImage*> m_AssemblyImages;
    bool m_ValidScriptingLayouts = true;
};

template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Scripts, "m_Scripts");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

// The script manager of slot 5; GetMonoManager expects it to exist.
MonoManager* GetMonoManagerPtr();
MonoManager& GetMonoManager();
