/*
 * Ties a script asset's stored names to a managed class and the cache built for it. The names
 * arrive through Transfer or Init; an awake step then calls RebuildClass, which looks the class up
 * and hands it to SetClass to swap the held cache. GetClass and GetScriptType answer from that
 * cache, so before the first SetClass they give null and the unknown kind. The asset owns one
 * counted reference, given back on cleanup, destruction or a change of class.
 */
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Serialize/TransferHash128.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/PathNameUtility.h"

IMPLEMENT_OBJECT_CLASS(MonoScript, false)

namespace
{
// The meta flag of the script asset's stored fields.
const uint32_t kScriptFieldMetaFlag = 0x10;
}

MonoScript::MonoScript(int32_t memoryLabel, int32_t creationMode)
    : TextAsset(memoryLabel, creationMode), m_ExecutionOrder(0), m_ScriptCache(nullptr), m_IsEditorScript(false)
{
}

MonoScript::~MonoScript() { ReleaseScriptCache(); }

void MonoScript::ReleaseScriptCache()
{
    if (m_ScriptCache != nullptr)
    {
        // The member is cleared before Release, since Release may delete the cache. A second call,
        // as when the destructor follows CleanupBeforeDestroy, then finds null and does nothing.
        MonoScriptCache* cache = m_ScriptCache;
        m_ScriptCache = nullptr;
        cache->Release();
    }
}

void MonoScript::CleanupBeforeDestroy()
{
    ReleaseScriptCache();
    Super::CleanupBeforeDestroy();
}

void MonoScript::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    if ((awakeMode & 2) == 0)
        RebuildClass();
}

void MonoScript::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    RebuildClass();
}

template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // Only the name of the base classes is stored: never the script text.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kScriptFieldMetaFlag);
    TransferWrapped<Hash128Field>(transfer, m_PropertiesHash, "m_PropertiesHash", kScriptFieldMetaFlag);
    transfer.Transfer(m_ClassName, "m_ClassName", kScriptFieldMetaFlag);
    transfer.Transfer(m_Namespace, "m_Namespace", kScriptFieldMetaFlag);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kScriptFieldMetaFlag);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kHideInEditorMask);

    if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
    {
        // Versions 2 and later keep the assembly name read above. An older identifier "CSharp"
        // becomes "Assembly - CSharp.dll", while the two special identifiers map to the engine's
        // own assemblies and also replace the namespace.
        if (transfer.IsStoredVersionAtMost(1))
        {
            transfer.Transfer(m_AssemblyName, "m_AssemblyIdentifier");
            if (m_AssemblyName == "Tavix Engine Special")
            {
                m_AssemblyName = "TavixEngine.dll";
                m_Namespace = "TavixEngine";
            }
            else if (m_AssemblyName == "Tavix Editor Special")
            {
                m_AssemblyName = "TavixEditor.dll";
                m_Namespace = "TavixEditor";
            }
            else
            {
                m_AssemblyName = "Assembly - " + m_AssemblyName + ".dll";
            }
        }
    }
}

// The class and cache stay as they were until RebuildClass runs, so an awake step has to follow.
void MonoScript::Init(std::string_view scriptText, const std::string& className, const std::string& nameSpace,
                      const std::string& assemblyName, bool isEditorScript)
{
    SetScriptText(scriptText);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash = Hash128();
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->GetScripts().Insert(this);
}

void MonoScript::RebuildClass()
{
    // The assembly name takes no part in the search.
    ScriptingClass* klass = IsScriptRuntimeRunning()
                                ? FindScriptingClass(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str())
                                : nullptr;
    // A failed lookup still goes to SetClass, so the script gets a cache for the null class, and
    // GetScriptType gives the class-not-found kind instead of the unknown one.
    SetClass(klass);
}

void MonoScript::SetClass(ScriptingClass* klass)
{
    ReleaseScriptCache();
    // The returned cache already counts this script's reference, so no Retain is needed.
    m_ScriptCache = GetOrCreateScriptCache(klass, this);
}

ScriptingClass* MonoScript::GetClass() const { return m_ScriptCache != nullptr ? m_ScriptCache->GetClass() : nullptr; }

int32_t MonoScript::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetScriptKind() : kScriptKindUnknown;
}

std::string MonoScript::GetScriptFullClassName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    return m_Namespace + "." + m_ClassName;
}

std::string MonoScript::GetClassIdentifier(ScriptingClass* klass) { return GetScriptClassIdentifier(klass); }

MonoScript* CreateMonoScriptForClass(ScriptingClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    MonoScript* script =
        static_cast<MonoScript*>(Object::Produce(kClassMonoScript, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (script == nullptr)
        return nullptr;
    script->Reset();
    // Init has to come before the awake step, whose lookup uses the names set here. An assembly
    // "Game" is stored as "Game.dll".
    script->Init("", ScriptingClassGetName(klass), ScriptingClassGetNamespace(klass),
                 AppendPathNameExtension(ScriptingClassGetAssemblyName(klass), "dll"), false);
    script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}
