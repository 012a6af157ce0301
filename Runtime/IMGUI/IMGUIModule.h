#pragma once
// The immediate-mode GUI module's interface object: the way script
// behaviours reach the GUI passes without linking to them. Created by the
// module's start-up (with the OnGUI dispatcher and the two player-loop
// hooks: the queued events before Update, the repaint of each display
// after its cameras) and destroyed by its shut-down.
//
// Main thread.

#include <cstdint>

#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/ScriptingTypes.h"

struct ObjectGUIState;

class IMGUIModule : public IIMGUI
{
public:
    // The display mask of a script class's OnGUI: the managed
    // "GetGUITargetAttrValue"(type, "OnGUI"); 1 without it, for -1 or after
    // an exception.
    int32_t GetOnGUIDisplayMask(void* scriptClass) override;
    void AddGUIBehaviour(BehaviourListNode& node) override;
    void RemoveGUIBehaviour(BehaviourListNode& node) override;
    bool RunOnGUI(int32_t target, void* guiState, int32_t layout, int32_t skinMode, void* onGUIMethod,
                  void* instance, int32_t instanceID) override;
    void* GetGUIStyleClass() override;

    // One behaviour's OnGUI for the current event of the display, between
    // the managed BeginGUI and EndGUI; true when the event ended up used.
    // An exception is offered to EndGUIFromException and logged unless it
    // answers true.
    bool DoOnGUI(int32_t displayIndex, ObjectGUIState& objectState, int32_t useLayout, int32_t skinMode,
                 ScriptingMethod* method, ScriptingObject* instance, int32_t instanceID);
};

// Appends the module's creation, an empty callback and its shut-down.
void RegisterIMGUIModule(ModuleCallbackBlock& block);
// The module's creation and shut-down, for hosts and tests that run them
// directly.
void CreateIMGUIModule();
void DestroyIMGUIModule();
