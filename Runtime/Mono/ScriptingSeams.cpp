#include "Runtime/Mono/ScriptingSeams.h"

#include <string>
#include <vector>

#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/ScriptComponentSeam.h"
#include "Runtime/Mono/AttributeHelper.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/RuntimeInitializeScriptHooks.h"
#include "Runtime/Mono/ScriptFieldBinaryRead.h"
#include "Runtime/Mono/ScriptFieldBinaryWrite.h"
#include "Runtime/Mono/ScriptFieldRemap.h"
#include "Runtime/Mono/ScriptFieldTypeTree.h"
#include "Runtime/Mono/ScriptFieldVersionedRead.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/PersistentManager/ScriptLoadingHooks.h"
#include "Runtime/Preload/PreloadManagerHooks.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Transform/RectTransform.h"

namespace
{
ScriptingClass* Managed(ScriptingClassPtr klass) { return static_cast<ScriptingClass*>(klass); }

MonoScriptSet* Scripts()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetScripts() : nullptr;
}

// ---- Component rules ----

Object* FindScriptByClass(ScriptingClassPtr klass)
{
    MonoScriptSet* scripts = Scripts();
    return scripts != nullptr ? scripts->FindByClass(Managed(klass)) : nullptr;
}

Object* FindScriptByClassName(const char* className)
{
    MonoScriptSet* scripts = Scripts();
    return scripts != nullptr ? scripts->FindByClassName(className) : nullptr;
}

ScriptingClassPtr GetScriptClass(Object* script)
{
    const MonoScript* asset = dynamic_object_cast<MonoScript>(script);
    return asset != nullptr ? asset->GetClass() : nullptr;
}

int32_t GetScriptType(Object* script)
{
    const MonoScript* asset = dynamic_object_cast<MonoScript>(script);
    return asset != nullptr ? asset->GetScriptType() : kScriptKindClassNotFound;
}

bool IsEditorScript(Object* script)
{
    const MonoScript* asset = dynamic_object_cast<MonoScript>(script);
    return asset != nullptr && asset->IsEditorScript();
}

const char* GetClassName(ScriptingClassPtr klass) { return ScriptingClassGetName(Managed(klass)); }
const char* GetClassNamespace(ScriptingClassPtr klass) { return ScriptingClassGetNamespace(Managed(klass)); }
bool ClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return ScriptingClassIsSubclassOf(Managed(klass), Managed(base));
}
ScriptingClassPtr ClassForClassID(ClassID classID) { return GetScriptingClassForClassID(classID); }

ScriptingClassPtr GetBehaviourScriptClass(Component* component)
{
    const MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(component);
    return behaviour != nullptr ? ScriptingObjectGetClass(behaviour->GetInstance()) : nullptr;
}

const char* GetBehaviourScriptFullClassName(Component* component)
{
    // The caller copies the text before it asks again on this thread.
    thread_local std::string name;
    const MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(component);
    name = behaviour != nullptr ? behaviour->GetScriptFullClassName() : std::string();
    return name.c_str();
}

ScriptingClassPtr GetSingleInstanceClass(ScriptingClassPtr klass)
{
    return GetParentTypeDisallowingMultipleInclusion(Managed(klass));
}

// Null entries (a single attribute's unused slots) are passed on; the rules
// skip them.
void GetRequiredComponents(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& result)
{
    result.clear();
    ScriptingArray* types = GetRequiredComponentsOfClass(Managed(klass));
    for (int32_t i = 0; i < ScriptingArrayLength(types); ++i)
    {
        ScriptingObject* type = ScriptingArrayGetObjectElement(types, i);
        result.push_back(ScriptingClassFromSystemType(reinterpret_cast<ScriptingSystemType*>(type)));
    }
}

void SetBehaviourScript(Component* component, Object* script, ScriptingClassPtr klass)
{
    MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(component);
    if (behaviour == nullptr)
        return;
    if (script != nullptr)
        behaviour->SetScript(script->GetInstanceID(), nullptr);
    else
        behaviour->CreateInstanceForClass(Managed(klass), nullptr);
}

bool IsBehaviourBeingDestroyed(Component* component)
{
    const MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(component);
    return behaviour != nullptr && behaviour->IsDestroying();
}

void CopyBehaviourScript(Object& clone, Object& source)
{
    MonoBehaviour* copy = dynamic_object_cast<MonoBehaviour>(&clone);
    const MonoBehaviour* original = dynamic_object_cast<MonoBehaviour>(&source);
    if (copy != nullptr && original != nullptr)
        copy->CopyScriptFrom(*original);
}

void RaiseNull(const char* message) { RaiseNullException("%s", message); }
void RaiseTavix(const char* message) { RaiseTavixException("%s", message); }

const ScriptComponentFunctions kComponentFunctions = {
    &FindScriptByClass,
    &FindScriptByClassName,
    &GetScriptClass,
    &GetScriptType,
    &IsEditorScript,
    &GetClassName,
    &GetClassNamespace,
    &ClassIsSubclassOf,
    &ClassForClassID,
    &GetSingleInstanceClass,
    &GetRequiredComponents,
    &GetBehaviourScriptClass,
    &GetBehaviourScriptFullClassName,
    &IsBehaviourBeingDestroyed,
    &SetBehaviourScript,
    &RaiseNull,
    &RaiseTavix,
};

// ---- Loading ----

InstanceID GetBehaviourScript(Object& object)
{
    const MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(&object);
    return behaviour != nullptr ? behaviour->GetScriptReference() : kInstanceIDNone;
}

// On the loading thread, before the behaviour's data is read: the stored
// reference, then the script's class and instance at once.
void SetLoadedBehaviourScript(Object& object, InstanceID script, Object* scriptObject)
{
    MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(&object);
    if (behaviour == nullptr)
        return;
    behaviour->SetScriptReferenceInternal(script);
    MonoScript* asset = dynamic_object_cast<MonoScript>(scriptObject);
    // A script not in memory yet is resolved when the behaviour's data,
    // which names it again, is read.
    if (asset == nullptr && script != kInstanceIDNone && scriptObject == nullptr)
        return;
    behaviour->RebuildMonoInstance(nullptr, nullptr, asset);
}

// For the reader's layout-mismatch message: the behaviour's script class,
// or null when it has none.
const char* GetScriptClassNameOfBehaviour(Object& object)
{
    thread_local std::string name;
    const MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(&object);
    name = behaviour != nullptr ? behaviour->GetScriptFullClassName() : std::string();
    return name.empty() ? nullptr : name.c_str();
}

// A behaviour produced before its script was in memory has only the
// reference; it takes the class now, as its read would first thing, so that
// its layout can be compared before the read.
const TypeTree* GetScriptLayoutTree(Object& object, uint32_t flags, bool threaded)
{
    MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(&object);
    if (behaviour == nullptr)
        return nullptr;
    if (behaviour->IsScriptUnresolved())
        behaviour->SetScript(behaviour->GetScriptReference(), nullptr, threaded);
    MonoScriptCache* cache = behaviour->GetScriptCache();
    if (behaviour->GetInstance() == nullptr || cache == nullptr)
        return nullptr;
    return cache->GetLayoutTree(*behaviour, flags);
}

int32_t GetScriptExecutionOrder(Object& script)
{
    const MonoScript* asset = dynamic_object_cast<MonoScript>(&script);
    return asset != nullptr ? asset->GetExecutionOrder() : 0;
}

const ScriptLoadingHooks kLoadingHooks = {&GetBehaviourScript, &SetLoadedBehaviourScript, &GetScriptExecutionOrder};

// ---- Layout ----

// The managed RectTransform re-applies what drives the transform's layout
// (its static SendReapplyDrivenProperties, with the transform's wrapper);
// only while a scripting manager exists.
void ReapplyDrivenProperties(RectTransform& transform)
{
    ScriptingMethod* method = GetCoreScriptingClasses().sendReapplyDrivenProperties;
    if (method == nullptr || GetScriptingManagerPtr() == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.Arguments().AddObject(GetOrCreateScriptingWrapper(&transform));
    invocation.Invoke();
}

// ---- Preload thread ----

void* GetScriptDomain() { return ScriptingGetDomain(); }
void AttachThreadToDomain(void* domain)
{
    if (domain != nullptr)
        ScriptingThreadAttach(static_cast<ScriptingDomain*>(domain));
}
void DetachThreadFromScripting()
{
    if (ScriptingThread* thread = ScriptingThreadCurrent())
        ScriptingThreadDetach(thread);
}
}

void InstallScriptingSeams()
{
    Seam<ScriptComponentFunctions>() = kComponentFunctions;
    Seam<ScriptLoadingHooks>() = kLoadingHooks;
    SetCloneScriptPreparation(&CopyBehaviourScript);
    Seam<SerializedFileSeams>().scriptClassNameOfBehaviour = &GetScriptClassNameOfBehaviour;
    Seam<SerializedFileSeams>().scriptLayoutTree = &GetScriptLayoutTree;
    Seam<ScriptFieldTransferSeams>().binaryRead = &TransferScriptFieldsBinaryRead;
    Seam<ScriptFieldTransferSeams>().binaryWrite = &TransferScriptFieldsBinaryWrite;
    Seam<ScriptFieldTransferSeams>().binaryReadSwapped = &TransferScriptFieldsBinaryReadSwapped;
    Seam<ScriptFieldTransferSeams>().referenceRemap = &TransferScriptFieldsReferenceRemap;
    Seam<ScriptFieldTransferSeams>().typeTreeGenerate = &TransferScriptFieldsTypeTree;
    Seam<ScriptFieldTransferSeams>().versionedRead = &TransferScriptFieldsVersionedRead;
    PreloadManagerHooks& preload = Seam<PreloadManagerHooks>();
    preload.getScriptDomain = &GetScriptDomain;
    preload.attachThreadToDomain = &AttachThreadToDomain;
    preload.detachThreadFromScripting = &DetachThreadFromScripting;
    Seam<RectTransformSeams>().reapplyDrivenProperties = &ReapplyDrivenProperties;
    InstallRuntimeInitializeScriptHooks();
}

void UninstallScriptingSeams()
{
    Seam<ScriptComponentFunctions>() = ScriptComponentFunctions{};
    Seam<ScriptLoadingHooks>() = ScriptLoadingHooks{};
    SetCloneScriptPreparation(nullptr);
    Seam<SerializedFileSeams>().scriptClassNameOfBehaviour = nullptr;
    Seam<SerializedFileSeams>().scriptLayoutTree = nullptr;
    Seam<ScriptFieldTransferSeams>().binaryRead = nullptr;
    Seam<ScriptFieldTransferSeams>().binaryWrite = nullptr;
    Seam<ScriptFieldTransferSeams>().binaryReadSwapped = nullptr;
    Seam<ScriptFieldTransferSeams>().referenceRemap = nullptr;
    Seam<ScriptFieldTransferSeams>().typeTreeGenerate = nullptr;
    Seam<ScriptFieldTransferSeams>().versionedRead = nullptr;
    PreloadManagerHooks& preload = Seam<PreloadManagerHooks>();
    preload.getScriptDomain = nullptr;
    preload.attachThreadToDomain = nullptr;
    preload.detachThreadFromScripting = nullptr;
    Seam<RectTransformSeams>().reapplyDrivenProperties = nullptr;
    UninstallRuntimeInitializeScriptHooks();
}
