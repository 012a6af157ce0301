/*
 * Connects the player loop and script behaviours to the OnGUI dispatcher, and runs one behaviour's
 * OnGUI call inside the managed BeginGUI and EndGUI. Creation makes the module object and the
 * dispatcher and sets two player-loop hooks; the hooks look the dispatcher up at each call and do
 * nothing when there is none. Destruction undoes this in an order that leaves no published pointer
 * to a deleted object. During a pass a behaviour's call comes back through RunOnGUI to DoOnGUI,
 * which works on the display's shared GUIState and reports whether the event ended up used.
 */
#include "Runtime/IMGUI/IMGUIModule.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GameObject/BehaviourManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IMGUIScriptingMethods.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Mono/ObjectGUIState.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace
{
// Owned here: set by CreateIMGUIModule and deleted by DestroyIMGUIModule. Null means not created,
// which makes a second creation do nothing.
IMGUIModule* s_IMGUIModule = nullptr;

void ProcessQueuedGUIEvents()
{
    if (OnGUIDispatcher* dispatcher = GetOnGUIDispatcher())
        dispatcher->ProcessQueuedEvents();
}

void RepaintGUIDisplay(int32_t displayIndex)
{
    if (OnGUIDispatcher* dispatcher = GetOnGUIDispatcher())
        dispatcher->RepaintDisplay(displayIndex);
}

void EmptyIMGUIModuleCallback() {}
}

void CreateIMGUIModule()
{
    if (s_IMGUIModule != nullptr)
        return;
    s_IMGUIModule = TAVIX_NEW(IMGUIModule, kMemUtility)();
    SetOnGUIDispatcher(TAVIX_NEW(OnGUIDispatcher, kMemUtility)());
    SetIIMGUI(s_IMGUIModule);
    GetPlayerLoopHooks().IMGUIProcessEvents = &ProcessQueuedGUIEvents;
    GetPlayerLoopHooks().IMGUIRenderDisplay = &RepaintGUIDisplay;
}

void DestroyIMGUIModule()
{
    // The hooks are cleared only while they still point at this module's functions, so a hook set
    // by other code survives the shut-down.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    if (hooks.IMGUIProcessEvents == &ProcessQueuedGUIEvents)
        hooks.IMGUIProcessEvents = nullptr;
    if (hooks.IMGUIRenderDisplay == &RepaintGUIDisplay)
        hooks.IMGUIRenderDisplay = nullptr;
    if (OnGUIDispatcher* dispatcher = GetOnGUIDispatcher())
    {
        // Unpublished before the delete, so code that runs during the destructor finds null
        // instead of a half-destroyed dispatcher.
        SetOnGUIDispatcher(nullptr);
        TAVIX_DELETE(dispatcher, kMemUtility);
    }
    if (s_IMGUIModule != nullptr)
    {
        if (GetIIMGUI() == s_IMGUIModule)
            SetIIMGUI(nullptr);
        TAVIX_DELETE(s_IMGUIModule, kMemUtility);
    }
    s_IMGUIModule = nullptr;
}

void RegisterIMGUIModule(ModuleCallbackBlock& block)
{
    block.AddCreation(&CreateIMGUIModule);
    block.AddPerModule(&EmptyIMGUIModuleCallback);
    block.AddCleanup(&DestroyIMGUIModule);
}

// Bit n of the mask stands for display n: 1 selects display 0 alone, and 4 selects display 2. The
// dispatcher tests the mask with 1 << display.
int32_t IMGUIModule::GetOnGUIDisplayMask(void* scriptClass)
{
    const IMGUIScriptingMethods& methods = GetIMGUIScriptingMethods();
    ScriptingClass* klass = static_cast<ScriptingClass*>(scriptClass);
    if (methods.getGUITargetAttrValue == nullptr || klass == nullptr)
        return 1;
    ScriptingInvocation invocation(methods.getGUITargetAttrValue);
    invocation.Arguments().AddObject(reinterpret_cast<ScriptingObject*>(ScriptingClassGetSystemType(klass)));
    invocation.Arguments().AddString("OnGUI");
    ScriptingException* exception = nullptr;
    const int32_t mask = invocation.InvokeReturningInt(&exception);
    // -1 has every bit set and would match all displays, so it is turned into 1, as is the result
    // of a call that threw.
    return exception != nullptr || mask == -1 ? 1 : mask;
}

void IMGUIModule::AddGUIBehaviour(BehaviourListNode& node)
{
    if (OnGUIDispatcher* dispatcher = GetOnGUIDispatcher())
        dispatcher->AddBehaviour(node);
}

void IMGUIModule::RemoveGUIBehaviour(BehaviourListNode& node)
{
    // The node unlinks itself, so this needs no dispatcher.
    node.RemoveFromList();
}

void* IMGUIModule::GetGUIStyleClass()
{
    return GetIMGUIScriptingMethods().styleClass;
}

bool IMGUIModule::RunOnGUI(int32_t target, void* guiState, int32_t layout, int32_t skinMode, void* onGUIMethod,
                           void* instance, int32_t instanceID)
{
    // The untyped pointers come through the module interface and are cast without a check, so the
    // caller must pass exactly the types named in the casts below.
    if (guiState == nullptr)
        return false;
    return DoOnGUI(target, *static_cast<ObjectGUIState*>(guiState), layout, skinMode,
                   static_cast<ScriptingMethod*>(onGUIMethod), static_cast<ScriptingObject*>(instance), instanceID);
}

bool IMGUIModule::DoOnGUI(int32_t displayIndex, ObjectGUIState& objectState, int32_t useLayout, int32_t skinMode,
                          ScriptingMethod* method, ScriptingObject* instance, int32_t instanceID)
{
    GUIState* state = GetGUIState(displayIndex);
    if (state == nullptr || method == nullptr)
        return false;
    state->m_Clip.Begin(state->GetEvent());
    state->BeginOnGUI(objectState);
    const IMGUIScriptingMethods& methods = GetIMGUIScriptingMethods();
    if (methods.beginGUI != nullptr)
    {
        ScriptingInvocation begin(methods.beginGUI);
        // All three arguments are integers, so a wrong order would not be caught here; it must
        // match the managed BeginGUI.
        begin.Arguments().AddInt(skinMode);
        begin.Arguments().AddInt(instanceID);
        begin.Arguments().AddInt(useLayout);
        begin.Invoke();
    }
    ScriptingInvocationNoArgs onGUI(method);
    onGUI.object = instance;
    onGUI.objectInstanceID = instanceID;
    // Logging is left to EndGUIAfterException, because the managed side may accept the exception
    // as a regular way out of OnGUI.
    onGUI.logException = false;
    ScriptingException* exception = nullptr;
    onGUI.Invoke(&exception);
    if (exception != nullptr)
    {
        const bool exited = EndGUIAfterException(exception, instanceID);
        // The script may have thrown with clips of its own still open, so the whole clip stack is
        // cleared instead of ending just the one begun above. EndGUI is not called on this path,
        // but EndOnGUI still balances BeginOnGUI.
        state->m_Clip.Clear();
        state->EndOnGUI();
        // After an exception the managed side did not accept, the event is reported as not used,
        // even if its type says kUsed.
        return exited && state->GetEvent().type == InputEvent::kUsed;
    }
    if (methods.endGUI != nullptr)
    {
        ScriptingInvocation end(methods.endGUI);
        end.Arguments().AddInt(useLayout);
        end.Invoke();
    }
    state->EndOnGUI();
    state->m_Clip.End(state->GetEvent());
    return state->GetEvent().type == InputEvent::kUsed;
}
