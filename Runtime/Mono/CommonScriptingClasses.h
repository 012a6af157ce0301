#pragma once
// The core-library classes and methods native code uses to classify script
// fields and drive coroutines, and the engine assembly's image: a record
// inside the script manager, rebuilt each time it finishes loading the
// script assemblies (null entries before that; a missing entry is logged and
// stays null).
//
// Tables of the same kind kept elsewhere (the core record, optional
// modules' own tables) hook into that rebuild: RegisterScriptingCacheCallbacks
// adds a rebuild function, run at the start of every
// BuildCommonScriptingClasses, and a clean-up function, run when the script
// runtime shuts down. Each list holds 64 entries; a 65th logs "Callback
// registration failed. Increase kMaxCallback.".
//
// Main thread.

#include "Runtime/Mono/ScriptingTypes.h"

struct CommonScriptingClasses
{
    ScriptingImage* engineImage;  // the image of the engine's managed Object class
    ScriptingClass* systemEnum;
    ScriptingClass* iEnumerator;
    ScriptingClass* systemObject;
    ScriptingClass* intPtr;
    ScriptingClass* uInt16;
    ScriptingClass* uInt32;
    ScriptingClass* int16;
    ScriptingClass* int64;
    ScriptingClass* boolean;
    ScriptingClass* multicastDelegate;
    ScriptingClass* hashtable;
    ScriptingClass* arrayList;
    ScriptingClass* dateTime;
    ScriptingClass* iDictionary;
    ScriptingClass* iList;
    ScriptingClass* byteType;
    ScriptingClass* charType;
    ScriptingClass* int32;
    ScriptingClass* string;
    ScriptingClass* single;
    ScriptingClass* floatSingleArray;  // System.Single[]
    ScriptingClass* doubleType;
    ScriptingMethod* iEnumeratorMoveNext;
    ScriptingMethod* iEnumeratorGetCurrent;
    ScriptingMethod* iDisposableDispose;
};

typedef void (*ScriptingCacheCallback)();
void RegisterScriptingCacheCallbacks(ScriptingCacheCallback rebuild, ScriptingCacheCallback cleanup);
// Removes one registration of the pair (a module going away); an absent pair is ignored.
void UnregisterScriptingCacheCallbacks(ScriptingCacheCallback rebuild, ScriptingCacheCallback cleanup);

// Runs every rebuild function in registration order, then fills the record.
void BuildCommonScriptingClasses(CommonScriptingClasses& common);
// Runs every clean-up function in registration order.
void CleanupScriptingCaches();
