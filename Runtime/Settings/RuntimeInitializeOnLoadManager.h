#pragma once
// RuntimeInitializeOnLoadManager (class 300, manager-context slot 19): the
// tables of static script methods that run once around the player's first
// scene load, and the two scene-load callbacks that run them.
//
// The class's initialise callback adds the callbacks to the global lists the
// scene loader runs before and after it awakens a loaded scene; they act
// only for loading mode 2 (the first scene, "level0"): the "before" lists
// run after the scene's objects were read and before any is awakened, the
// "after" lists right after the last awakening.
//
// Methods are found and invoked through the script hooks below (the script
// runtime fills them); an index outside its table is reported and skipped,
// a class or method that cannot be found is skipped silently.
//
// Main thread only.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/Seam.h"

class AwakeQueue;

struct RuntimeInitializeClassInfo
{
    int32_t m_AssemblyNameIndex = 0;
    int32_t m_NamespaceIndex = 0;
    std::string m_ClassName;
    int32_t m_NumOfMethods = 0;
    int32_t m_MethodIndex = 0;
    bool m_IsTavixClass = false;

    static const char* GetTypeString() { return "ClassInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
        transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
        transfer.Align();
        transfer.Transfer(m_ClassName, "m_ClassName");
        transfer.Align();
        transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
        transfer.Transfer(m_MethodIndex, "m_MethodIndex");
        transfer.Align();
        transfer.Transfer(m_IsTavixClass, "m_IsTavixClass");
        transfer.Align();
    }
};

struct RuntimeInitializeClassMethodInfo
{
    int32_t m_ClassIndex = 0;
    std::string m_MethodName;
    int32_t m_OrderNumber = 0;

    static const char* GetTypeString() { return "ClassMethodInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ClassIndex, "m_ClassIndex");
        transfer.Transfer(m_MethodName, "m_MethodName");
        transfer.Align();
        transfer.Transfer(m_OrderNumber, "m_OrderNumber");
        transfer.Align();
    }
};

// How the callbacks reach script code (the script runtime fills them when it
// starts): find a class by assembly, namespace and name; find a method by
// name in it or its bases that can be called as listed, static and without
// parameters (a method of that name of another kind is reported and not
// called); invoke it with no target and no arguments (the invocation reports
// a thrown exception itself). Null hooks: nothing is found.
TAVIX_SEAMS(RuntimeInitializeScriptHooks,
    void* (*findClass)(const char* assemblyName, const char* namespaceName, const char* className);
    void* (*findMethod)(void* scriptClass, const char* methodName);
    void (*invokeStatic)(void* method);
)

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager, kClassRuntimeInitializeOnLoadManager)
public:
    enum { kFirstSceneLoadingMode = 2 };

    RuntimeInitializeOnLoadManager(int32_t memoryLabel, int32_t creationMode)
        : GlobalGameManager(memoryLabel, creationMode) {}

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Class initialise / clean-up callbacks: add / remove the two scene-load callbacks.
    static void InitializeClass();
    static void CleanupClass();

    // The scene-load callbacks (scene handle, awake queue, loading mode).
    static void BeforeSceneAwake(int32_t sceneHandle, AwakeQueue& awakeQueue, int32_t loadingMode);
    static void AfterSceneAwake(int32_t sceneHandle, AwakeQueue& awakeQueue, int32_t loadingMode);

    // Runs one order list (a copy: methods that change the manager cannot
    // disturb the loop).
    void ExecuteMethods(const std::vector<int32_t>& order) const;

    std::vector<std::string> m_AssemblyNames;
    std::vector<std::string> m_NamespaceNames;
    std::vector<RuntimeInitializeClassInfo> m_ClassInfos;
    std::vector<RuntimeInitializeClassMethodInfo> m_ClassMethodInfos;
    std::vector<int32_t> m_BeforeTavixMethodExecutionOrders;
    std::vector<int32_t> m_AfterTavixMethodExecutionOrders;
    std::vector<int32_t> m_BeforeMethodExecutionOrders;
    std::vector<int32_t> m_AfterMethodExecutionOrders;
};

template<class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Align();
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Align();
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Align();
    transfer.Transfer(m_BeforeTavixMethodExecutionOrders, "m_BeforeTavixMethodExecutionOrders");
    transfer.Transfer(m_AfterTavixMethodExecutionOrders, "m_AfterTavixMethodExecutionOrders");
    transfer.Transfer(m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
    transfer.Transfer(m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
    transfer.Align();
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManagerPtr();
