// The text tests' helpers (TavixEngine.Tests.TextFixtures): a baked test
// font (the text suite's own, tests/TextRendering/TextTestSupport.h) and the
// font's rebuilt notification as the atlas code raises it.
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/TextRendering/TextBindings.h"
#include "tests/ScriptApi/TestInternalCalls.h"
#include "tests/TextRendering/TextTestSupport.h"

namespace
{
ScriptingObject* NewBakedFont()
{
    return GetOrCreateScriptingWrapper(NewBakedTestFont());
}

void RaiseTextureRebuilt(ScriptingObject* font)
{
    if (Font* native = dynamic_object_cast<Font>(ScriptingObjectGetCachedPtr(font)))
        native->RaiseTextureRebuilt();
}

int32_t ReleaseFinalizedGenerators()
{
    return int32_t(ReleaseTextGeneratorsFinalizedByScripts());
}
}

void RegisterTextTestCalls()
{
    ScriptingAddInternalCall("TavixEngine.Tests.TextFixtures::NewBakedFont", reinterpret_cast<const void*>(&NewBakedFont));
    ScriptingAddInternalCall("TavixEngine.Tests.TextFixtures::RaiseTextureRebuilt",
                             reinterpret_cast<const void*>(&RaiseTextureRebuilt));
    ScriptingAddInternalCall("TavixEngine.Tests.TextFixtures::ReleaseFinalizedGenerators",
                             reinterpret_cast<const void*>(&ReleaseFinalizedGenerators));
}
