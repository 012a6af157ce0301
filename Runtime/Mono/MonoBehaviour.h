#pragma once
// MonoBehaviour (class 114, base Behaviour): the engine object that carries
// one managed script instance, either as a component of a game object or,
// without one, as the native side of a script object (a class deriving
// from ScriptableObject).
//
// The managed instance is the object's cached scripting object: the script
// instance and the managed wrapper of the engine object are one object.
// The script class comes from the MonoScript that "m_Script" names, or
// directly from a managed class when there is no script asset.
//
// This build holds the script reference, the name used without a game
// object, the script cache and the instance, and stores "m_Script" and
// "m_Name" after the behaviour's fields. The behaviour joins no manager
// and receives no calls: the lifecycle comes with the behaviour's own code.
//
// Threads: main thread, except that a loading thread (attached to the
// runtime) sets up and reads behaviours it produces.

#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/Mono/ScriptingTypes.h"

class MonoScript;
class MonoScriptCache;

class MonoBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour, kClassMonoBehaviour)
public:
    MonoBehaviour(int32_t memoryLabel, int32_t creationMode);
    ~MonoBehaviour() override;

    // Releases the script cache.
    void CleanupBeforeDestroy() override;
    // The game object's name, else the behaviour's own.
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool IsScriptObjectQuery() const override { return true; }
    void AddToManager() override {}
    void RemoveFromManager() override {}

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // ---- Script identity and instance ----
    // The same reference again changes nothing; another one is stored and
    // resolved (on a loading thread through the persistent manager's
    // threaded load), and its script's class (null when the reference is
    // empty, does not resolve, names no script or the script has no class)
    // becomes the behaviour's class, with the given instance or a new one.
    void SetScript(InstanceID script, ScriptingObject* instance, bool loadingThread = false);
    // For a class without a script reference: the script asset of the class
    // when the script manager's set holds one of kind 0 or 1 (SetScript),
    // else the class itself, m_Script unchanged.
    void CreateInstanceForClass(ScriptingClass* klass, ScriptingObject* instance);
    // Drops the current instance and cache, takes the cache of the class
    // (the script's class when a script is given), and, for a class that
    // can have instances, connects the given instance or creates one and runs
    // its parameterless constructor. True when an instance now exists.
    bool RebuildMonoInstance(ScriptingClass* klass, ScriptingObject* instance, MonoScript* script);

    ScriptingObject* GetInstance() const { return static_cast<ScriptingObject*>(GetCachedScriptingObject()); }
    InstanceID GetScriptReference() const { return m_Script.GetInstanceID(); }
    // Stored without resolving or rebuilding (the loader's wiring).
    void SetScriptReferenceInternal(InstanceID script) { m_Script.SetInstanceID(script); }
    // The cache's class (null without one) and kind (-1 without one).
    ScriptingClass* GetClass() const;
    int32_t GetScriptType() const;
    // The in-memory script's class name, else the cached class's, else "".
    std::string GetScriptClassName() const;
    // The same with its namespace ("Namespace.Class", or "Class").
    std::string GetScriptFullClassName() const;

private:
    void SwitchScriptClass(ScriptingClass* klass, ScriptingObject* instance, MonoScript* script);
    void ReleaseInstanceAndCache();
    // The script of m_Script when it is in memory (never loads).
    MonoScript* FindLoadedScript() const;

    PPtr<MonoScript> m_Script;
    std::string m_Name;
    MonoScriptCache* m_ScriptCache;
};

// A script object made from code: Reset, SmartReset and, when asked,
// AwakeFromLoad with the created-from-code mode.
void ResetAndAwakeCreatedObject(Object& object, bool awake);
