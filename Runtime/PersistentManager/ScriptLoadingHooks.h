#pragma once
// What loading asks of the script layer about script components (class
// MonoBehaviour and its descendants) and script objects (MonoScript). The
// script layer installs the hooks at start-up; with none installed, script
// components are created without a script class and every execution order
// is 0.
//
// Main thread, at start-up and shutdown (the hooks themselves are called on
// whichever thread loads).

#include <cstdint>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Utilities/Seam.h"

class Object;

TAVIX_SEAMS(ScriptLoadingHooks,
    // The behaviour's script reference ("m_Script").
    InstanceID (*getBehaviourScript)(Object& behaviour);
    // Stores the script's instance ID as the behaviour's "m_Script" and sets
    // up its script class from the script object (null: no class).
    void (*setBehaviourScript)(Object& behaviour, InstanceID script, Object* scriptObject);
    // "m_ExecutionOrder" of a script object.
    int32_t (*getScriptExecutionOrder)(Object& script);
)
