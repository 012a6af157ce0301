// MonoBehaviour: starting and stopping coroutines (the record is Coroutine.h's).
#include <string>

#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/WebRequest/WWW.h"

// Links the record at the tail, so a walk from m_FirstCoroutine meets coroutines in the order they
// were added. The record must not be in a list already, since its old links are overwritten.
void MonoBehaviour::AppendCoroutine(Coroutine* coroutine)
{
    coroutine->m_Owner = this;
    coroutine->m_Previous = m_LastCoroutine;
    coroutine->m_Next = nullptr;
    if (m_LastCoroutine != nullptr)
        m_LastCoroutine->m_Next = coroutine;
    else
        m_FirstCoroutine = coroutine;
    m_LastCoroutine = coroutine;
}

void MonoBehaviour::RemoveCoroutine(Coroutine* coroutine)
{
    // A record of another behaviour, or one already removed (m_Owner null), is left alone, so a
    // second removal does nothing.
    if (coroutine->m_Owner != this)
        return;
    // A missing neighbour means the record is the head or the tail, so the list's own pointer
    // moves instead. With A, B, C, removing A makes B the head and sets B's m_Previous to null.
    if (coroutine->m_Previous != nullptr)
        coroutine->m_Previous->m_Next = coroutine->m_Next;
    else
        m_FirstCoroutine = coroutine->m_Next;
    if (coroutine->m_Next != nullptr)
        coroutine->m_Next->m_Previous = coroutine->m_Previous;
    else
        m_LastCoroutine = coroutine->m_Previous;
    coroutine->m_Previous = coroutine->m_Next = nullptr;
    coroutine->m_Owner = nullptr;
}

// Runs the enumerator as a coroutine of this behaviour. startingMethod may be null, as from
// StartCoroutineFromScript, and the log text then has no name. The result is null when the
// coroutine couldn't start or when nothing else held the record after the first run.
Coroutine* MonoBehaviour::StartCoroutineManaged(ScriptingObject* enumerator, ScriptingMethod* startingMethod)
{
    ReleaseCoroutinesFinalizedByScripts();
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonScriptingClasses();
    // Both methods are looked up on the enumerator itself, since the common classes hold only the
    // interface's declarations.
    ScriptingMethod* moveNext =
        enumerator != nullptr ? ScriptingObjectGetVirtualMethod(enumerator, common.iEnumeratorMoveNext) : nullptr;
    ScriptingMethod* current =
        enumerator != nullptr ? ScriptingObjectGetVirtualMethod(enumerator, common.iEnumeratorGetCurrent) : nullptr;
    if (moveNext == nullptr || current == nullptr)
    {
        const std::string text = startingMethod != nullptr
                                     ? FormatString("Coroutine '%s' couldn't be started!",
                                                    ScriptingMethodGetName(startingMethod))
                                     : std::string("Coroutine couldn't be started!");
        LogMessage(text, 0, "", __LINE__, kLogLog, GetInstanceID());
        return nullptr;
    }
    Coroutine* coroutine = Coroutine::Create(this, enumerator, startingMethod, moveNext, current);
    Coroutine::Run(coroutine);
    // Read while this call still has its own reference, because Release may free the record. A
    // count of 1 is this reference alone, so the pointer would dangle and null is returned; 2 or
    // more means another holder keeps the record.
    const int32_t count = coroutine->m_RefCount;
    Coroutine::Release(coroutine);
    return count < 2 ? nullptr : coroutine;
}

ScriptingObject* MonoBehaviour::StartCoroutineFromScript(ScriptingObject* enumerator)
{
    // StartCoroutineManaged doesn't repeat this test, so a coroutine begun from a message's result
    // doesn't go through it.
    const GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
    {
        ErrorStringObject(FormatString("Coroutine couldn't be started because the the game object '%s' is inactive!",
                                       GetName())
                              .c_str(),
                          GetInstanceID());
        return nullptr;
    }
    return CreateManagedCoroutine(StartCoroutineManaged(enumerator, nullptr));
}

ScriptingObject* MonoBehaviour::StartCoroutineByName(const char* name, ScriptingObject* value)
{
    const GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
    {
        ErrorStringObject(
            FormatString("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name,
                         GetName())
                .c_str(),
            GetInstanceID());
        return nullptr;
    }
    ScriptingMethod* method = FindMethod(name);
    if (method == nullptr)
    {
        ErrorStringObject(FormatString("Coroutine '%s' couldn't be started!", name).c_str(), GetInstanceID());
        return nullptr;
    }
    // The method is called at once whatever it returns; without an IEnumerator result the record
    // passed on is null.
    return CreateManagedCoroutine(InvokeMethodOrCoroutine(method, value));
}

Coroutine* MonoBehaviour::StartCoroutineIfEnumerator(ScriptingMethod* method, ScriptingObject* result)
{
    if (result == nullptr || method == nullptr)
        return nullptr;
    ScriptingClass* enumeratorClass = GetScriptingManager().GetCommonScriptingClasses().iEnumerator;
    // The declared return type decides, not the class of the result: a method declared to return
    // object starts no coroutine even if it hands back an enumerator.
    if (ScriptingTypeGetClass(ScriptingMethodGetReturnType(method)) != enumeratorClass)
        return nullptr;
    return StartCoroutineManaged(result, method);
}

void MonoBehaviour::StopCoroutineByName(const char* name)
{
    // Pending continuations are cancelled first; the list is then searched for a matching record
    // that is still linked.
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed(GetInstanceID(), &Coroutine::ContinueCoroutine, &Coroutine::MatchesName,
                                   const_cast<char*>(name));
    for (Coroutine* coroutine = m_FirstCoroutine; coroutine != nullptr; coroutine = coroutine->m_Next)
    {
        if (Coroutine::MatchesName(coroutine, const_cast<char*>(name)))
        {
            // Cleanup may unlink or free the record, so the walk must not go on to its m_Next; it
            // ends at the first match.
            Coroutine::CleanupCoroutine(coroutine);
            return;
        }
    }
}

void MonoBehaviour::StopCoroutineByEnumerator(ScriptingObject* enumerator)
{
    if (enumerator == nullptr)
        return;
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed(GetInstanceID(), &Coroutine::ContinueCoroutine, &Coroutine::MatchesEnumerator,
                                   enumerator);
    for (Coroutine* coroutine = m_FirstCoroutine; coroutine != nullptr; coroutine = coroutine->m_Next)
    {
        // Compared by identity, so the caller must pass the very enumerator object that was
        // started.
        if (coroutine->m_Enumerator == enumerator)
        {
            Coroutine::CleanupCoroutine(coroutine);
            return;
        }
    }
}

void MonoBehaviour::StopCoroutine(Coroutine* coroutine)
{
    // A finished record (its handle outlives it) has nothing left to stop.
    if (coroutine == nullptr || coroutine->m_Finished)
        return;
    // Held across the cancel, which may drop the last other reference.
    ++coroutine->m_RefCount;
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed(GetInstanceID(), &Coroutine::ContinueCoroutine, &Coroutine::MatchesRecord,
                                   coroutine);
    Coroutine::CleanupCoroutine(coroutine);
    // The record may be gone after this, so it must stay the last use of the pointer.
    Coroutine::Release(coroutine);
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_FirstCoroutine == nullptr)
        return;
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelAllCallDelayed(GetInstanceID(), &Coroutine::ContinueCoroutine, WWW::GetCallWhenDonePoll());
    // Starts again from the head each round instead of following m_Next, since cleanup may take
    // the record away. The loop ends because cleanup unlinks the head.
    while (m_FirstCoroutine != nullptr)
        Coroutine::CleanupCoroutine(m_FirstCoroutine);
}
