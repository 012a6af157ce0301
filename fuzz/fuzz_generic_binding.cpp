// Curve identities from any bytes bound on a fixed hierarchy, then read and
// written with fuzzed values: root -> "Body" (a sprite renderer and a script
// behaviour with float, bool, int, Transform and MonoBehaviour fields) ->
// "Arm". The animation module is created before the classes initialise, so
// the renderers' and behaviours' custom bindings are registered. Every
// binding result must be a bind kind of 0-9 or a registered custom kind.
//
// Input: records of 24 bytes: path selector (u8), attribute selector (u8),
// class selector (u16), attribute (u32), script selector (u8), custom type
// (u8), object-reference flag (u8), pad (u8), float value (f32), instance
// selector (u32), the raw path hash (u32).

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/Animation/GenericAnimationBinding.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "BuildPaths.h"

// LeakSanitizer calls this hook by its name and reads one rule per line. Leaks whose stack passes
// through the Mono library are left out of the report, while leaks from the engine's own code
// still count.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonosgen-2.0.so\n";
}

namespace
{
// Takes each console line without formatting it, so the va_list is never read and fuzzed bindings
// do not flood the output.
int DropBindingFuzzConsoleLine(int32_t, const char*, va_list)
{
    return 0;
}

// The objects of one input, made by MakeScene and given back by DestroyScene. The pointers own
// nothing by themselves. Body and arm hang below root, so only root, script and sprite are
// destroyed by name.
struct BindingFuzzScene
{
    GameObject* root;
    GameObject* body;
    GameObject* arm;
    MonoScript* script;
    Sprite* sprite;
};

// Set once at start. MakeScene uses it both for the behaviour on "Body" and for the MonoScript, so
// a binding that carries the script's instance ID names the class the component really has.
ScriptingClass* s_AnimatedFields = nullptr;

// Starts the engine once for the whole process; nothing here is undone between inputs. Any step
// that reports failure ends the process, since no binding could be exercised without the scripting
// class.
void StartBindingFuzzEngine()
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
    // As the player: the module first, so the classes register their bindings.
    CreateAnimationModule();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();
    SetConsoleHook(&DropBindingFuzzConsoleLine);
    // Filled in before InitializeScriptRuntime, so the registration function is in place when the
    // runtime starts.
    Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterAllInternalCalls;
    if (!InitializeScriptRuntime(TAVIX_FUZZ_MANAGED_FOLDER, TAVIX_FUZZ_MANAGED_FOLDER, 0, nullptr))
        std::abort();
    // The manager is produced empty instead of being read from disk, so its assembly names are set
    // by hand before it is awakened. The class lookup below needs the second assembly.
    MonoManager* manager =
        static_cast<MonoManager*>(Object::Produce(kClassMonoManager, 0, kMemManager, kCreateObjectDefault));
    manager->m_AssemblyNames = {"TavixEngine.dll", "AnimationBindingFuzz.dll"};
    manager->AwakeFromLoad(kDidLoadFromDisk);
    s_AnimatedFields = FindScriptingClass("AnimationBindingFuzz.dll", "TavixEngine.Tests", "AnimatedFields");
    if (s_AnimatedFields == nullptr)
        std::abort();
}

// Builds root -> Body -> Arm. The names and parents must match the path strings hashed in
// LLVMFuzzerTestOneInput, or the named paths would no longer belong to their targets.
BindingFuzzScene MakeScene()
{
    BindingFuzzScene scene;
    scene.root = CreateGameObjectWithComponents("Root", "Transform", nullptr);
    scene.body = CreateGameObjectWithComponents("Body", "Transform", "SpriteRenderer", nullptr);
    scene.arm = CreateGameObjectWithComponents("Arm", "Transform", nullptr);
    scene.body->GetTransform().SetParent(&scene.root->GetTransform());
    scene.arm->GetTransform().SetParent(&scene.body->GetTransform());
    AddComponent(*scene.body, kClassMonoBehaviour, s_AnimatedFields);
    scene.script = CreateMonoScriptForClass(s_AnimatedFields);
    scene.sprite =
        static_cast<Sprite*>(Object::Produce(kClassSprite, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    return scene;
}

void DestroyScene(BindingFuzzScene& scene)
{
    DestroyObjectHighLevel(scene.root, true);
    DestroyObjectHighLevel(scene.script, true);
    DestroyObjectHighLevel(scene.sprite, true);
}

// Copies instead of casting because a field may start at any address. There is no bounds check:
// the caller must have sizeof(T) bytes left, which the record loop ensures.
template<class T>
T TakeValue(const uint8_t*& p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    p += sizeof(T);
    return value;
}

// Only the hashes of these names reach a binding. Entries may be added freely, as the selector is
// reduced by the array's size, but that changes which name an existing input picks.
const char* const kAttributeNames[] = {"m_IsActive", "m_Color.a", "m_Color.r", "m_FlipX", "m_SortingLayerID",
                                       "m_Enabled", "speed", "visible", "count", "target", "partner", "m_Sprite",
                                       "m_Materials.Array.data[0]", "material._Color.a"};
const int32_t kClassIDs[] = {kClassGameObject, kClassTransform, kClassAnimator, kClassMonoBehaviour,
                             kClassSpriteRenderer, kClassRenderer, kClassComponent, kClassObject};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool s_Started = false;
    if (!s_Started)
    {
        s_Started = true;
        StartBindingFuzzEngine();
    }
    BindingFuzzScene scene = MakeScene();
    GameObject* const targets[] = {scene.root, scene.body, scene.arm};
    // Same order as targets: the hash at an index is the path from root to the object at that
    // index, with 0 for root itself.
    const uint32_t paths[] = {0, ComputeNameHash("Body"), ComputeNameHash("Body/Arm")};
    GenericBindingCache& cache = GetGenericBindingCache();
    constexpr size_t kRecord = 24;
    // A tail shorter than one record is ignored. All records share one scene, so a later binding
    // sees the values that earlier ones wrote.
    for (size_t at = 0; at + kRecord <= size; at += kRecord)
    {
        const uint8_t* p = data + at;
        const uint8_t pathSelector = TakeValue<uint8_t>(p);
        const uint8_t attributeSelector = TakeValue<uint8_t>(p);
        const uint16_t classSelector = TakeValue<uint16_t>(p);
        const uint32_t rawAttribute = TakeValue<uint32_t>(p);
        const uint8_t scriptSelector = TakeValue<uint8_t>(p);
        const uint8_t customType = TakeValue<uint8_t>(p);
        const uint8_t isPPtr = TakeValue<uint8_t>(p);
        // Skips the pad byte, which keeps the float at offset 12 of the record.
        TakeValue<uint8_t>(p);
        const float value = TakeValue<float>(p);
        const uint32_t instanceSelector = TakeValue<uint32_t>(p);
        const uint32_t rawPath = TakeValue<uint32_t>(p);

        GameObject* target = targets[pathSelector % 3];
        GenericBinding binding;
        // The top bit swaps in the raw hash but leaves the target alone: selector 4 gives Body
        // with its own path (4 % 3 = 1), while 0x82 gives Body with an arbitrary hash (130 % 3 =
        // 1).
        binding.path = pathSelector & 0x80 ? rawPath : paths[pathSelector % 3];
        binding.attribute = attributeSelector < 0xC0
                                ? ComputeNameHash(kAttributeNames[attributeSelector % std::size(kAttributeNames)])
                                : rawAttribute;
        // With the top bit set the ID runs from -64 to 32703, so negative and unknown classes are
        // tried too: 0x8000 gives -64 and 0x8041 gives 1.
        binding.classID = classSelector & 0x8000 ? int32_t(classSelector & 0x7FFF) - 64
                                                 : kClassIDs[classSelector % std::size(kClassIDs)];
        binding.script = scriptSelector & 1 ? scene.script->GetInstanceID() : int32_t(instanceSelector);
        // Values below 0x80 fold into 0-26, which includes the custom kinds 21-24 accepted below
        // (50 % 27 = 23); higher ones pass unchanged.
        binding.customType = customType & 0x80 ? customType : uint8_t(customType % 27);
        binding.isPPtrCurve = isPPtr & 1;

        BoundCurve bound;
        const int32_t result = binding.isPPtrCurve ? cache.BindPPtrCurve(binding, target->GetTransform(), bound)
                                                   : cache.BindCurve(binding, target->GetTransform(), bound);
        const uint32_t kind = bound.bindType;
        if (!(kind <= 9 || (kind >= 21 && kind <= 24)))
            std::abort();
        if (result == -1 && kind != kUnboundCurve)
            std::abort();  // refused but left bound
        // The value is written and read back even when binding was refused, so the accessors must
        // also cope with an unbound curve. The results are dropped: only a crash or a sanitizer
        // report counts here.
        if (binding.isPPtrCurve)
        {
            const InstanceID ids[] = {scene.sprite->GetInstanceID(), scene.arm->GetTransform().GetInstanceID(),
                                      scene.body->GetInstanceID(), kInstanceIDNone, int32_t(instanceSelector)};
            // Index 4 passes the selector itself as an instance ID, for example 9 (9 % 5 = 4),
            // which need not belong to any object.
            SetBoundInstanceID(bound, ids[instanceSelector % std::size(ids)]);
            GetBoundInstanceID(bound);
        }
        else
        {
            // The float comes from raw bytes, so it may be NaN, infinite or denormal.
            SetBoundFloatValue(bound, value);
            GetBoundFloatValue(bound);
        }
    }
    DestroyScene(scene);
    return 0;
}
