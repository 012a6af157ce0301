#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(RuntimeInitializeOnLoadManager, false)

namespace
{
template<class Table>
bool IsValidIndex(const Table& table, int32_t index)
{
    return index >= 0 && size_t(index) < table.size();
}

void ReportBadIndex(const char* table, int32_t index)
{
    ErrorString(FormatString("The start-up method table entry %d of %s is out of range; the method is skipped.", index,
                             table).c_str());
}
}

void RuntimeInitializeOnLoadManager::InitializeClass()
{
    GlobalCallbacks::Get().sceneLoadedBeforeAwake.Register(&BeforeSceneAwake);
    GlobalCallbacks::Get().sceneLoadedAfterAwake.Register(&AfterSceneAwake);
}

void RuntimeInitializeOnLoadManager::CleanupClass()
{
    GlobalCallbacks::Get().sceneLoadedBeforeAwake.Unregister(&BeforeSceneAwake);
    GlobalCallbacks::Get().sceneLoadedAfterAwake.Unregister(&AfterSceneAwake);
}

void RuntimeInitializeOnLoadManager::BeforeSceneAwake(int32_t, AwakeQueue&, int32_t loadingMode)
{
    if (loadingMode != kFirstSceneLoadingMode)
        return;
    const RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManagerPtr();
    if (manager == nullptr)
        return;
    manager->ExecuteMethods(manager->m_BeforeTavixMethodExecutionOrders);
    // The manager may have gone while the first list ran.
    manager = GetRuntimeInitializeOnLoadManagerPtr();
    if (manager != nullptr)
        manager->ExecuteMethods(manager->m_BeforeMethodExecutionOrders);
}

void RuntimeInitializeOnLoadManager::AfterSceneAwake(int32_t, AwakeQueue&, int32_t loadingMode)
{
    if (loadingMode != kFirstSceneLoadingMode)
        return;
    const RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManagerPtr();
    if (manager == nullptr)
        return;
    manager->ExecuteMethods(manager->m_AfterTavixMethodExecutionOrders);
    manager = GetRuntimeInitializeOnLoadManagerPtr();
    if (manager != nullptr)
        manager->ExecuteMethods(manager->m_AfterMethodExecutionOrders);
}

void RuntimeInitializeOnLoadManager::ExecuteMethods(const std::vector<int32_t>& order) const
{
    // Every name is copied out before the first call: a method may change
    // the manager's tables or destroy the manager (and with it the list
    // given here), so nothing of it is read once a method has run.
    struct MethodName
    {
        std::string assembly, nameSpace, className, methodName;
    };
    std::vector<MethodName> methods;
    methods.reserve(order.size());
    for (int32_t k : order)
    {
        if (!IsValidIndex(m_ClassMethodInfos, k))
        {
            ReportBadIndex("m_ClassMethodInfos", k);
            continue;
        }
        const RuntimeInitializeClassMethodInfo& method = m_ClassMethodInfos[size_t(k)];
        if (!IsValidIndex(m_ClassInfos, method.m_ClassIndex))
        {
            ReportBadIndex("m_ClassInfos", method.m_ClassIndex);
            continue;
        }
        const RuntimeInitializeClassInfo& info = m_ClassInfos[size_t(method.m_ClassIndex)];
        if (!IsValidIndex(m_AssemblyNames, info.m_AssemblyNameIndex))
        {
            ReportBadIndex("m_AssemblyNames", info.m_AssemblyNameIndex);
            continue;
        }
        if (!IsValidIndex(m_NamespaceNames, info.m_NamespaceIndex))
        {
            ReportBadIndex("m_NamespaceNames", info.m_NamespaceIndex);
            continue;
        }
        methods.push_back(MethodName{m_AssemblyNames[size_t(info.m_AssemblyNameIndex)],
                                     m_NamespaceNames[size_t(info.m_NamespaceIndex)], info.m_ClassName,
                                     method.m_MethodName});
    }

    const RuntimeInitializeScriptHooks& hooks = Seam<RuntimeInitializeScriptHooks>();
    if (hooks.findClass == nullptr || hooks.findMethod == nullptr || hooks.invokeStatic == nullptr)
        return;
    for (const MethodName& name : methods)
    {
        void* scriptClass = hooks.findClass(name.assembly.c_str(), name.nameSpace.c_str(), name.className.c_str());
        if (scriptClass == nullptr)
            continue;
        void* scriptMethod = hooks.findMethod(scriptClass, name.methodName.c_str());
        if (scriptMethod == nullptr)
            continue;
        hooks.invokeStatic(scriptMethod);
    }
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManagerPtr()
{
    return dynamic_object_cast<RuntimeInitializeOnLoadManager>(
        GetManagerFromContext(ManagerContext::kRuntimeInitializeOnLoadManager));
}
