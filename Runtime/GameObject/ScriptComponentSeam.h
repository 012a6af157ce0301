#pragma once
// What the component rules (GameObjectUtility.h) need of the script binding
// layer: script lookup, the managed attribute queries that forbid several
// instances or require other components, script behaviours' classes and the
// managed exceptions of the tag lookup.
//
// The script binding layer installs its functions when the script runtime
// starts (main thread). With none installed there are no scripts: script
// classes are never found, behaviours have no script class, and the managed
// exceptions are logged as errors instead of thrown.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/Seam.h"

class Object;
class Component;

// A managed class; opaque here.
typedef void* ScriptingClassPtr;

TAVIX_SEAMS(ScriptComponentFunctions,
    // The MonoScript (class 115) of a managed class / of a class name, or null.
    Object* (*findScriptByClass)(ScriptingClassPtr klass);
    Object* (*findScriptByClassName)(const char* className);
    // The script's managed class (null when it has none).
    ScriptingClassPtr (*getScriptClass)(Object* script);
    // 0 for a usable behaviour script; -1 not compiled, -3 file and class
    // names differ, -4 abstract, -5 interface, -6 generic, other values: does
    // not derive from MonoBehaviour.
    int32_t (*getScriptType)(Object* script);
    bool (*isEditorScript)(Object* script);

    const char* (*getClassName)(ScriptingClassPtr klass);
    const char* (*getClassNamespace)(ScriptingClassPtr klass);
    // True when the class is the base or derives from it.
    bool (*classIsSubclassOf)(ScriptingClassPtr klass, ScriptingClassPtr base);
    // The managed class registered for an engine class ID, or null.
    ScriptingClassPtr (*classForClassID)(ClassID classID);

    // The managed attribute queries (called only while the scripting manager exists):
    // the class among the type and its bases that forbids several instances,
    // or null; and the component types its required-component attributes name.
    ScriptingClassPtr (*getParentTypeDisallowingMultipleInclusion)(ScriptingClassPtr klass);
    void (*getRequiredComponents)(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& result);

    // A script behaviour (class 114): its managed instance's class (null
    // without one), its full class name, and whether its destroy hook started.
    ScriptingClassPtr (*getBehaviourScriptClass)(Component* behaviour);
    const char* (*getBehaviourScriptFullClassName)(Component* behaviour);
    bool (*isBehaviourBeingDestroyed)(Component* behaviour);
    // Gives a new behaviour its script: by MonoScript when one is given, else
    // by creating the instance for the class. The behaviour may be destroyed
    // meanwhile.
    void (*setBehaviourScript)(Component* behaviour, Object* script, ScriptingClassPtr klass);

    // Raise a managed exception into the calling script: it is set pending
    // and thrown when the internal call returns, so these return and their
    // callers return at once, changing nothing more.
    void (*raiseNullException)(const char* message);
    void (*raiseTavixException)(const char* message);
)
