#pragma once
// MonoScript (class 115, base TextAsset): the asset that names a script
// class (class name, namespace, assembly file name) and the execution order
// that sorts its behaviours in the update lists. It resolves its managed
// class after loading and holds the class's script cache (MonoScriptCache).
// The script manager keeps every script asset in its set (MonoScriptSet).
//
// Stored (version 4) after the name only (no text asset fields):
// "m_ExecutionOrder" (int), "m_PropertiesHash" (Hash128), "m_ClassName",
// "m_Namespace", "m_AssemblyName" (strings) and "m_IsEditorScript" (bool).
// Stored data is untrusted: string lengths are checked against the bytes
// left, and the assembly name is a label for messages and identities,
// never a path that is opened (class lookups search the loaded assemblies).
// The versioned read also takes version 1 and older, whose
// "m_AssemblyIdentifier" gives the assembly name.
//
// Threads: a script read by a loading thread resolves its class there
// (AwakeFromLoadThreaded; the thread is attached to the runtime); the rest
// runs on the main thread.

#include <string>

#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Utilities/Hash128.h"

class MonoScriptCache;

class MonoScript : public TextAsset
{
    DECLARE_OBJECT_CLASS(MonoScript, TextAsset, kClassMonoScript)
public:
    MonoScript(int32_t memoryLabel, int32_t creationMode);
    ~MonoScript() override;

    // Releases the script cache.
    void CleanupBeforeDestroy() override;
    // Text asset's step, then the class lookup unless the mode has bit 2
    // (a read object looked its class up right after the read).
    void AwakeFromLoad(int32_t awakeMode) override;
    // Right after the read, on the reading thread: the class lookup.
    void AwakeFromLoadThreaded() override;
    bool ClassFlagQuery() const override { return true; }
    const char* GetScriptClassName() const override { return m_ClassName.c_str(); }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Sets the text through the text asset's operation, then the names and
    // flag, clears the hash and adds the script to the script manager's set.
    void Init(std::string_view scriptText, const std::string& className, const std::string& nameSpace,
              const std::string& assemblyName, bool isEditorScript);
    // Looks the class up by namespace and name in the loaded assemblies and
    // hands it to SetClass (null when not found or no runtime runs).
    void RebuildClass();
    // Releases the held cache and takes the cache of the class.
    void SetClass(ScriptingClass* klass);

    // The cache's class (null without one) and kind (-1 without one).
    ScriptingClass* GetClass() const;
    int32_t GetScriptType() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }

    const std::string& GetClassNameString() const { return m_ClassName; }
    const std::string& GetNameSpace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    // Namespace + "." + class name, or the class name in the global namespace.
    std::string GetScriptFullClassName() const;
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }
    bool IsEditorScript() const { return m_IsEditorScript; }

    // The class identity ("%s:%s:%s" of assembly, namespace, nested name).
    static std::string GetClassIdentifier(ScriptingClass* klass);

private:
    void ReleaseScriptCache();

    int32_t m_ExecutionOrder;
    Hash128 m_PropertiesHash;
    MonoScriptCache* m_ScriptCache;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    bool m_IsEditorScript;
};

// A script asset for a managed class that has none: a new run-time object
// named after the class (assembly name with ".dll" appended), in the script
// manager's set, its class resolved. Main thread.
MonoScript* CreateMonoScriptForClass(ScriptingClass* klass);
