#include "Runtime/Mono/MonoScriptSet.h"

#include <cstring>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Mono/MonoScript.h"

void MonoScriptSet::Insert(const MonoScript* script)
{
    if (script != nullptr)
        insert(MonoScriptRef{script->GetInstanceID()});
}

template<class Matches>
MonoScript* MonoScriptSet::Find(Matches matches)
{
    for (iterator it = begin(); it != end();)
    {
        MonoScript* script = dynamic_object_cast<MonoScript>(InstanceIDToObject(it->instanceID));
        if (script == nullptr)
        {
            // Unloaded or destroyed since it was added: dropped here.
            it = erase(it);
            continue;
        }
        if (matches(*script))
            return script;
        ++it;
    }
    return nullptr;
}

MonoScript* MonoScriptSet::FindByClassName(const char* className)
{
    if (className == nullptr)
        return nullptr;
    return Find([className](MonoScript& script) { return script.GetClassNameString() == className; });
}

MonoScript* MonoScriptSet::FindByClass(ScriptingClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    return Find([klass](MonoScript& script) { return script.GetClass() == klass; });
}
