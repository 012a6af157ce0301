// A clip's "m_Events" from any bytes (the binary or the byte-swapped read),
// then fired over a fuzzed span on a game object with script handlers of
// every parameter kind (tests/ScriptApi/Support/AnimationEventFixtures.cs:
// none, float, int, string, enumeration, Transform, AnimationEvent, two
// parameters, one that throws, one that destroys, a coroutine, one that
// empties the clip's list while it is fired).
//
// Input: a flag byte (bit 0 plays backward, bit 1 reads byte-swapped, bit 2
// deactivates the game object, bit 3 passes animator state and clip
// information), the previous and the current time (floats), then the array.

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorInfo.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "BuildPaths.h"

// LeakSanitizer calls this hook by name at run time. Leaks with a frame in the Mono library are
// ignored, while leaks from engine code alone are still reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonosgen-2.0.so\n";
}

namespace
{
// Looked up once in StartEventFuzzEngine, which aborts if one is missing, so the code run per
// input uses them without a null check.
ScriptingClass* s_Probe = nullptr;
ScriptingClass* s_OtherProbe = nullptr;
ScriptingClass* s_EventLog = nullptr;

int DropEventFuzzConsoleLine(int32_t, const char*, va_list)
{
    return 0;
}

// The clip being fired: its handler empties it whatever ID the event carries.
InstanceID s_FiredClip = kInstanceIDNone;

// Scripts reach this as Probe.ClearClipEvents while FireAnimationEvents is still running, so the
// list can become empty in the middle of a firing. The argument is ignored. A clip that is no
// longer live is not found, and nothing happens.
void ClearFiredClipEvents(int32_t)
{
    if (AnimationClip* clip = dynamic_object_cast<AnimationClip>(FindLiveObject(s_FiredClip)))
        clip->GetEvents().clear();
}

// The order matters: memory comes before anything that allocates, class registration before
// initialisation, and the script runtime before the manager that loads the assemblies.
void StartEventFuzzEngine()
{
    SetCurrentThreadAsMain();
    InitializeMemory();
    ExecuteRuntimeInitializations();
    InitializeFieldRenames();
    RegisterBasicTypeConversions();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();
    SetConsoleHook(&DropEventFuzzConsoleLine);
    Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterAllInternalCalls;
    if (!InitializeScriptRuntime(TAVIX_FUZZ_MANAGED_FOLDER, TAVIX_FUZZ_MANAGED_FOLDER, 0, nullptr))
        std::abort();
    // Bound before any Probe handler can run, since a managed call to an unbound internal call
    // would throw instead of clearing the list.
    ScriptingAddInternalCall("TavixEngine.Tests.Probe::ClearClipEvents",
                             reinterpret_cast<const void*>(&ClearFiredClipEvents));
    MonoManager* manager =
        static_cast<MonoManager*>(Object::Produce(kClassMonoManager, 0, kMemManager, kCreateObjectDefault));
    // The names are filled in by hand because this manager is not read from stored data;
    // AwakeFromLoad follows, and only then are the classes looked up.
    manager->m_AssemblyNames = {"TavixEngine.dll", "TavixEngine.Tests.dll"};
    manager->AwakeFromLoad(kDidLoadFromDisk);
    s_Probe = FindScriptingClass("TavixEngine.Tests.dll", "TavixEngine.Tests", "Probe");
    s_OtherProbe = FindScriptingClass("TavixEngine.Tests.dll", "TavixEngine.Tests", "OtherProbe");
    s_EventLog = FindScriptingClass("TavixEngine.Tests.dll", "TavixEngine.Tests", "EventLog");
    if (s_Probe == nullptr || s_OtherProbe == nullptr || s_EventLog == nullptr)
        std::abort();
}

// Acts as the root object of the transfer so that the input is read as the event array alone,
// without the clip's other fields. The pointer refers to the clip's own list, so the events land
// directly in the clip.
struct EventsFuzzRoot
{
    AnimationClip::Events* events;
    static const char* GetTypeString() { return "AnimationClip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(*events, "m_Events", 1);
    }
};

// Kind is BinaryRead or BinaryReadSwapped; both take the same steps here.
template<class Kind>
void ReadEvents(AnimationClip& clip, const uint8_t* data, size_t size)
{
    static const uint8_t kEmpty = 0;
    // An input used up by the header leaves no bytes, so a single zero byte takes their place and
    // the reader always has a block of at least one byte.
    if (size == 0)
    {
        data = &kEmpty;
        size = 1;
    }
    // The block list takes non-const pointers; the cast is for that signature, as the bytes are
    // only read.
    uint8_t* block = const_cast<uint8_t*>(data);
    MemoryCacherReadBlocks source(&block, size, size);
    Kind transfer(0, kMemSerialization);
    transfer.GetCachedReader().InitRead(source, 0, size);
    EventsFuzzRoot root{&clip.GetEvents()};
    TransferRoot(transfer, root, "AnimationClip");
    transfer.GetCachedReader().End();
}

// Takes a value from the front of the input and advances. A short input fills only the first bytes
// and the rest stay zero: with 3 bytes in all, the flags take one, the previous time gets two and
// the current time is 0. Even an empty input therefore runs a full firing.
template<class T>
T TakeEventFuzzValue(const uint8_t*& p, size_t& left)
{
    T value{};
    const size_t n = left < sizeof(T) ? left : sizeof(T);
    if (n == 0)
        return value;
    std::memcpy(&value, p, n);
    p += n;
    left -= n;
    return value;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Starts the engine on the first input only; it then stays up for the whole process.
    static const bool s_Started = (StartEventFuzzEngine(), true);
    (void)s_Started;
    const uint8_t* p = data;
    size_t left = size;
    const uint8_t flags = TakeEventFuzzValue<uint8_t>(p, left);
    const float previous = TakeEventFuzzValue<float>(p, left);
    const float current = TakeEventFuzzValue<float>(p, left);

    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (flags & 2)
        ReadEvents<BinaryReadSwapped>(*clip, p, left);
    else
        ReadEvents<BinaryRead>(*clip, p, left);

    GameObject* go = CreateGameObjectWithComponents("Probe", "Transform", nullptr);
    // Two different script classes sit on the same object, so an event can meet handlers on more
    // than one component.
    AddComponent(*go, kClassMonoBehaviour, s_Probe);
    AddComponent(*go, kClassMonoBehaviour, s_OtherProbe);
    if (flags & 4)
        go->SetActive(false);
    AnimatorStateInfo state;
    state.fullPathHash = 5;
    AnimatorClipInfo clipInfo{clip->GetInstanceID(), 1.0f};
    const bool context = (flags & 8) != 0;
    // Saved before firing, because a handler may destroy objects and the clip must not be
    // dereferenced afterwards just to learn its ID.
    const InstanceID clipID = clip->GetInstanceID();
    // Has to be set before the call below, since ClearFiredClipEvents reads it from inside that
    // call.
    s_FiredClip = clipID;
    // The times go in as raw floats, so NaN, infinity and a current time before the previous one
    // all reach the firing code. State and clip information are passed together or not at all.
    clip->FireAnimationEvents(go->GetTransform(), context ? &state : nullptr, context ? &clipInfo : nullptr,
                              (flags & 1) != 0, previous, current);

    ScriptingInvocation take(s_EventLog, "Take");
    take.Invoke();
    DestroyObjectHighLevel(go, true);
    // The pointer is only compared, not followed: the clip is destroyed here only if its ID still
    // leads to the same object.
    if (FindLiveObject(clipID) == clip)
        Object::DestroySingleObject(clip);
    return 0;
}
