/*
 * Keeps two process-wide callback lists and fills the record of core-library classes and methods.
 * A build first runs the rebuild callbacks, so tables kept elsewhere are renewed, then clears the
 * record and looks up its entries one by one. Clean-up only runs the other list and leaves the
 * record to its owner.
 */
#include "Runtime/Mono/CommonScriptingClasses.h"

#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Utilities/CallbackArray.h"

namespace
{
// Zero-initialised static storage: empty before any static initialiser runs.
CallbackArray<ScriptingCacheCallback> s_RebuildCallbacks;
CallbackArray<ScriptingCacheCallback> s_CleanupCallbacks;

const char kCoreLibrary[] = "mscorlib.dll";

ScriptingClass* CoreLibraryClass(const char* nameSpace, const char* className)
{
    return FindScriptingClassOrError(kCoreLibrary, nameSpace, className);
}
}

void RegisterScriptingCacheCallbacks(ScriptingCacheCallback rebuild, ScriptingCacheCallback cleanup)
{
    s_RebuildCallbacks.Register(rebuild);
    s_CleanupCallbacks.Register(cleanup);
}

void UnregisterScriptingCacheCallbacks(ScriptingCacheCallback rebuild, ScriptingCacheCallback cleanup)
{
    s_RebuildCallbacks.Unregister(rebuild);
    s_CleanupCallbacks.Unregister(cleanup);
}

void CleanupScriptingCaches() { s_CleanupCallbacks.Invoke(); }

void BuildCommonScriptingClasses(CommonScriptingClasses& common)
{
    // Must come before the core record is read below: once BuildCoreScriptingClasses is
    // registered, it replaces that record here, and the engine image would otherwise come from the
    // old one.
    s_RebuildCallbacks.Invoke();
    // Clears what an earlier load left, so no old pointer stays in the record while the lookups
    // run.
    common = CommonScriptingClasses();
    // If no core record exists yet, this call builds it and registers its callbacks, after the
    // rebuild list has already run, so it is not built twice in this pass.
    common.engineImage = ScriptingClassGetImage(GetCoreScriptingClasses().object);

    common.iEnumerator = CoreLibraryClass("System.Collections", "IEnumerator");
    common.systemObject = CoreLibraryClass("System", "Object");
    common.string = CoreLibraryClass("System", "String");
    common.int32 = CoreLibraryClass("System", "Int32");
    common.single = CoreLibraryClass("System", "Single");
    common.doubleType = CoreLibraryClass("System", "Double");
    common.byteType = CoreLibraryClass("System", "Byte");
    common.charType = CoreLibraryClass("System", "Char");
    common.intPtr = CoreLibraryClass("System", "IntPtr");
    common.uInt16 = CoreLibraryClass("System", "UInt16");
    common.uInt32 = CoreLibraryClass("System", "UInt32");
    common.int16 = CoreLibraryClass("System", "Int16");
    common.int64 = CoreLibraryClass("System", "Int64");
    common.boolean = CoreLibraryClass("System", "Boolean");
    common.multicastDelegate = CoreLibraryClass("System", "MulticastDelegate");
    common.hashtable = CoreLibraryClass("System.Collections", "Hashtable");
    common.arrayList = CoreLibraryClass("System.Collections", "ArrayList");
    common.iList = CoreLibraryClass("System.Collections", "IList");
    common.iDictionary = CoreLibraryClass("System.Collections", "IDictionary");
    common.dateTime = CoreLibraryClass("System", "DateTime");
    common.iEnumeratorMoveNext = FindScriptingMethodOrError(kCoreLibrary, "System.Collections", "IEnumerator", "MoveNext");
    common.iEnumeratorGetCurrent =
        FindScriptingMethodOrError(kCoreLibrary, "System.Collections", "IEnumerator", "get_Current");
    common.iDisposableDispose = FindScriptingMethodOrError(kCoreLibrary, "System", "IDisposable", "Dispose");
    common.systemEnum = CoreLibraryClass("System", "Enum");
    // Derived from the single entry, so it must follow that lookup; rank 1 gives System.Single[].
    common.floatSingleArray = ScriptingClassGetArrayClass(common.single, 1);
}
