#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(MonoBehaviour, false)

MonoBehaviour::MonoBehaviour(int32_t memoryLabel, int32_t creationMode)
    : Behaviour(memoryLabel, creationMode), m_ScriptCache(nullptr)
{
}

MonoBehaviour::~MonoBehaviour()
{
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
}

void MonoBehaviour::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    if (m_ScriptCache != nullptr)
    {
        MonoScriptCache* cache = m_ScriptCache;
        m_ScriptCache = nullptr;
        cache->Release();
    }
}

const char* MonoBehaviour::GetName() const
{
    if (const GameObject* go = GetGameObjectPtr())
        return go->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GameObject* go = GetGameObjectPtr())
    {
        go->SetName(name);
        return;
    }
    m_Name = name != nullptr ? name : "";
}

template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
    if constexpr (TransferFunction::kIsReading)
    {
        // A changed reference rebuilds the instance before the script's own
        // fields are read into it.
        SetScript(script.GetInstanceID(), nullptr, transfer.IsThreadedSerialization());
    }
    else if constexpr (std::is_same_v<TransferFunction, ReferenceRemap>)
    {
        if (transfer.IsWriteBack())
            SetScript(script.GetInstanceID(), nullptr);
    }
}

ScriptingClass* MonoBehaviour::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetClass() : nullptr;
}

int32_t MonoBehaviour::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetScriptKind() : kScriptKindUnknown;
}

void MonoBehaviour::SetScript(InstanceID script, ScriptingObject* instance, bool loadingThread)
{
    if (script == m_Script.GetInstanceID())
        return;
    m_Script.SetInstanceID(script);
    Object* resolved = script == kInstanceIDNone ? nullptr : InstanceIDToObjectOrLoadThreaded(script, loadingThread);
    MonoScript* scriptObject = dynamic_object_cast<MonoScript>(resolved);
    SwitchScriptClass(scriptObject != nullptr ? scriptObject->GetClass() : nullptr, instance, scriptObject);
}

void MonoBehaviour::CreateInstanceForClass(ScriptingClass* klass, ScriptingObject* instance)
{
    if (klass == nullptr)
        return;
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoScript* script = manager != nullptr ? manager->GetScripts().FindByClass(klass) : nullptr;
    if (script != nullptr)
    {
        if (IsValidScriptKind(script->GetScriptType()))
        {
            SetScript(script->GetInstanceID(), instance);
            return;
        }
        ErrorString(FormatString("Instance of %s couldn't be created. The the script class needs to derive from "
                                 "ScriptableObject.",
                                 ScriptingClassGetName(klass)));
    }
    SwitchScriptClass(klass, instance, nullptr);
}

void MonoBehaviour::SwitchScriptClass(ScriptingClass* klass, ScriptingObject* instance, MonoScript* script)
{
    const bool wasAdded = IsAddedToManager();
    if (wasAdded)
        RemoveFromManager();
    RebuildMonoInstance(klass, instance, script);
    if (wasAdded && IsAddedToManager())
        AddToManager();
}

void MonoBehaviour::ReleaseInstanceAndCache()
{
    if (GetCachedScriptingObject() != nullptr)
        SetCachedScriptingObject(nullptr);
    if (m_ScriptCache != nullptr)
    {
        MonoScriptCache* cache = m_ScriptCache;
        m_ScriptCache = nullptr;
        cache->Release();
    }
}

bool MonoBehaviour::RebuildMonoInstance(ScriptingClass* klass, ScriptingObject* instance, MonoScript* script)
{
    ReleaseInstanceAndCache();
    m_ScriptCache = GetOrCreateScriptCache(script != nullptr ? script->GetClass() : klass, this);
    if (!IsValidScriptKind(m_ScriptCache->GetScriptKind()))
        return false;

    if (instance != nullptr)
    {
        ConnectScriptingWrapper(instance, this);
        return true;
    }
    ScriptingObject* created = ScriptingObjectNew(m_ScriptCache->GetClass());
    if (created == nullptr)
    {
        if (IsWorldPlaying())
            LogMessage(FormatString("The script behaviour '%s' could not be instantiated!",
                                    GetScriptFullClassName().c_str()),
                       0, "", __LINE__, kLogScriptingWarning, GetInstanceID());
        return false;
    }
    ConnectScriptingWrapper(created, this);
    ScriptingException* exception = nullptr;
    ScriptingObjectRunConstructorWithException(created, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, ScriptingObjectGetInstanceID(created), "");
    return true;
}

MonoScript* MonoBehaviour::FindLoadedScript() const
{
    const InstanceID script = m_Script.GetInstanceID();
    if (script == kInstanceIDNone)
        return nullptr;
    ObjectMutexLock lock;
    return dynamic_object_cast<MonoScript>(FindLiveObject(script));
}

std::string MonoBehaviour::GetScriptClassName() const
{
    if (const MonoScript* script = FindLoadedScript())
        return script->GetClassNameString();
    if (ScriptingClass* klass = GetClass())
        return ScriptingClassGetName(klass);
    return std::string();
}

std::string MonoBehaviour::GetScriptFullClassName() const
{
    if (const MonoScript* script = FindLoadedScript())
        return script->GetScriptFullClassName();
    ScriptingClass* klass = GetClass();
    if (klass == nullptr)
        return std::string();
    const std::string nameSpace = ScriptingClassGetNamespace(klass);
    const char* name = ScriptingClassGetName(klass);
    return nameSpace.empty() ? std::string(name) : nameSpace + "." + name;
}

void ResetAndAwakeCreatedObject(Object& object, bool awake)
{
    object.Reset();
    object.SmartReset();
    if (awake)
        object.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}
