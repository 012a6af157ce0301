/*
 * Builds and shares, per managed class, the table that tells the engine which script methods to
 * call. GetOrCreateScriptCache hashes the class identity and looks for a registered cache; when
 * there is none for the class, Create runs Build, which classifies the class, gathers its methods
 * by name and fills the fixed slots, then the message slots. Signature mistakes are logged during
 * Build and leave the slot empty, so callers need only test the entry. When a manager exists, its
 * mutex guards the reference counts and the registry, while GetLayoutTree adds type trees later
 * without a lock.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/MurmurHash.h"

namespace
{
const uint32_t kIdentityHashSeed = 0xd00dd00d;
// Script errors of the build: error of the script-compilation kind.
const uint32_t kBuildMessageMode = kLogScriptCompileError | kLogLog;
const char kBuildMessageSource[] = "Runtime/Mono/MonoScriptCache";

uint32_t (*s_IdentityHashForTests)(const std::string&) = nullptr;
// While this is null, Build skips the scan for RPC methods.
RPCMethodCallback s_RPCMethodCallback = nullptr;

ScriptingMethodEntry CheckOnRenderImage(const ScriptingMethodEntry&, ScriptingClass*, const Object*);
ScriptingMethodEntry CheckOnSerializeNetworkView(const ScriptingMethodEntry&, ScriptingClass*, const Object*);
ScriptingMethodEntry CheckOnNetworkInstantiate(const ScriptingMethodEntry&, ScriptingClass*, const Object*);
ScriptingMethodEntry CheckOnAudioFilterRead(const ScriptingMethodEntry&, ScriptingClass*, const Object*);

// How one fixed slot is filled: the method is found by name, then judged by the checker, or by the
// common rules of FixedSlotEntry when there is none. Build skips a slot whose name is empty.
struct SlotRule
{
    const char* name;
    ScriptMethodChecker checker;
};

// Slots 21-27 are named by the animator module.
SlotRule s_Slots[kScriptMethodSlotCount] = {
    {"Update", nullptr},
    {"LateUpdate", nullptr},
    {"FixedUpdate", nullptr},
    {"Awake", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderObject", nullptr},
    {"OnEnable", nullptr},
    {"OnDisable", nullptr},
    {"OnDisableINTERNAL", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderImage", &CheckOnRenderImage},
    {"OnDrawGizmos", nullptr},
    {"OnGUI", nullptr},
    {"OnValidate", nullptr},
    {"OnSerializeNetworkView", &CheckOnSerializeNetworkView},
    {"OnNetworkInstantiate", &CheckOnNetworkInstantiate},
    {"OnDestroy", nullptr},
    {"OnAudioFilterRead", &CheckOnAudioFilterRead},
    {"OnDidApplyAnimationProperties", nullptr},
    {"", nullptr},
    {"", nullptr},
    {"", nullptr},
    {"", nullptr},
    {"", nullptr},
    {"", nullptr},
    {"", nullptr},
};

// Behaviour and manager may both be null; instance ID 0 is then logged in their place.
void LogBuildError(const std::string& message, const Object* behaviour)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    LogMessage(message.c_str(), 0, kBuildMessageSource, 0, kBuildMessageMode,
               behaviour != nullptr ? behaviour->GetInstanceID() : 0,
               manager != nullptr ? manager->GetInstanceID() : 0);
}

const char* NameOrEmpty(const char* name) { return name != nullptr ? name : ""; }

// The parameter's own class: an array parameter's is the array class (the
// audio filter's float[]), not its element class.
ScriptingClass* ParameterClass(ScriptingMethod* method, int32_t index)
{
    return ScriptingClassFromType(ScriptingMethodGetParamType(method, index));
}

ScriptingMethodEntry Checked(const ScriptingMethodEntry& method, ScriptingClass* klass, const Object* behaviour,
                             std::initializer_list<ScriptingClass*> expected)
{
    // A rejected method becomes an empty entry, which leaves the slot without a method.
    // CheckMethodParameters has logged the reason by then.
    std::vector<ScriptingClass*> classes(expected);
    if (CheckMethodParameters(method.method, klass, classes.data(), int32_t(classes.size()), behaviour))
        return method;
    return ScriptingMethodEntry();
}

ScriptingMethodEntry CheckOnRenderImage(const ScriptingMethodEntry& method, ScriptingClass* klass,
                                        const Object* behaviour)
{
    ScriptingClass* renderTexture = GetCoreScriptingClasses().renderTexture;
    return Checked(method, klass, behaviour, {renderTexture, renderTexture});
}

ScriptingMethodEntry CheckOnSerializeNetworkView(const ScriptingMethodEntry& method, ScriptingClass* klass,
                                                 const Object* behaviour)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    // One parameter selects the short form. Any other count is held against the long form, so a
    // method with none or three logs that exactly 2 parameters are needed.
    if (ScriptingMethodGetParamCount(method.method) == 1)
        return Checked(method, klass, behaviour, {core.bitStream});
    return Checked(method, klass, behaviour, {core.bitStream, core.networkMessageInfo});
}

ScriptingMethodEntry CheckOnNetworkInstantiate(const ScriptingMethodEntry& method, ScriptingClass* klass,
                                               const Object* behaviour)
{
    return Checked(method, klass, behaviour, {GetCoreScriptingClasses().networkMessageInfo});
}

ScriptingMethodEntry CheckOnAudioFilterRead(const ScriptingMethodEntry& method, ScriptingClass* klass,
                                            const Object* behaviour)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    // The float[] and int classes come from the manager; without it the slot stays empty and
    // nothing is logged.
    if (manager == nullptr)
        return ScriptingMethodEntry();
    const CommonScriptingClasses& common = manager->GetCommonScriptingClasses();
    return Checked(method, klass, behaviour, {common.floatSingleArray, common.int32});
}

// The recursion reaches the outermost class first, so names come out from the outside in: Inner
// inside Mid inside Outer gives "Outer+Mid+Inner".
void AppendNestedName(ScriptingClass* klass, std::string& name)
{
    if (ScriptingClass* outer = ScriptingClassGetDeclaringType(klass))
    {
        AppendNestedName(outer, name);
        name += '+';
    }
    name += ScriptingClassGetName(klass);
}

// The return type must be the enumerator interface itself; a class that implements it does not
// count. Without the common classes no method counts as a coroutine.
bool IsEnumeratorReturn(ScriptingMethod* method, const CommonScriptingClasses* common)
{
    return common != nullptr && common->iEnumerator != nullptr &&
           ScriptingTypeGetClass(ScriptingMethodGetReturnType(method)) == common->iEnumerator;
}

// Compares the text, not the addresses, since a slot's name and the runtime's name for a method
// are separate strings. The map borrows its key pointers, so it must not outlive the method names.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
typedef std::map<const char*, ScriptingMethod*, CStringLess> MethodsByName;

// The class's and its bases' methods, up to and including the engine's
// Object (or the root), most derived first.
void CollectMethodsUpToEngineObject(ScriptingClass* klass, std::vector<ScriptingMethod*>& methods)
{
    ScriptingClass* engineObject = GetCoreScriptingClasses().object;
    for (ScriptingClass* current = klass; current != nullptr; current = ScriptingClassGetParent(current))
    {
        // Methods are appended class by class, and MapInstanceMethods depends on this order to let
        // overrides win.
        ScriptingClassCollectMethods(current, methods);
        if (current == engineObject)
            break;
    }
}

// The instance methods by name: the most derived class wins, and within one
// class the method listed first. Generic methods (Update<T>()) are left out
// like static ones: the engine cannot call them, and a call through their
// thunk or the runtime's invoke would end the process.
MethodsByName MapInstanceMethods(const std::vector<ScriptingMethod*>& methods)
{
    MethodsByName byName;
    // Walking backwards lets the last write win: Base's Update is written first, then Derived's
    // replaces it. Overloads follow the same rule, so of Update() and Update(int) in one class
    // just the one listed first is considered, and the other is not tried if that one fails its
    // check.
    for (auto it = methods.rbegin(); it != methods.rend(); ++it)
    {
        if (ScriptingMethodIsInstance(*it) && !ScriptingMethodIsGenericDefinition(*it))
            byName[ScriptingMethodGetName(*it)] = *it;
    }
    return byName;
}

ScriptingMethod* FindByName(const MethodsByName& byName, const char* name)
{
    auto found = byName.find(name);
    return found != byName.end() ? found->second : nullptr;
}

bool IsPerFrameSlot(int32_t slot)
{
    return slot == kSlotUpdate || slot == kSlotLateUpdate || slot == kSlotFixedUpdate;
}

ScriptingMethodEntry FixedSlotEntry(int32_t slot, ScriptingMethod* method, ScriptingClass* klass,
                                    const Object* behaviour, const CommonScriptingClasses* common)
{
    ScriptingMethodEntry entry;
    entry.method = method;
    const SlotRule& rule = s_Slots[slot];
    // A slot with its own checker leaves here, so the rules below on parameters, coroutines and
    // thunks do not apply to it.
    if (rule.checker != nullptr)
        return rule.checker(entry, klass, behaviour);
    const std::string className = ScriptingClassGetName(klass);
    if (ScriptingMethodGetParamCount(method) > 0)
    {
        LogBuildError("Script error (" + className + "): " + rule.name + "() can not take parameters.", behaviour);
        return ScriptingMethodEntry();
    }
    // A Start or Main that returns an enumerator is kept in its coroutine slot, and the plain slot
    // stays empty without a message, so it is not started twice. With another return type the
    // method fills both slots. In the remaining slots, such as Update, an enumerator is an error
    // and the method is dropped.
    if (IsEnumeratorReturn(method, common))
    {
        if (slot == kSlotCoroutineStart || slot == kSlotCoroutineMain)
            return entry;
        if (slot != kSlotStart && slot != kSlotMain)
            LogBuildError("Script error (" + className + "): " + rule.name + "() can not be a coroutine.", behaviour);
        return ScriptingMethodEntry();
    }
    // Just the three per-frame slots get a thunk. Other entries carry the method alone, so callers
    // must not count on the thunk being set.
    if (IsPerFrameSlot(slot))
        entry.thunk = ScriptingMethodGetUnmanagedThunk(method);
    return entry;
}

// The message's one parameter against what the message sends.
bool AcceptsMessageArgument(ScriptingMethod* method, const MessageIdentifier& message,
                            const CommonScriptingClasses* common, const Object* behaviour)
{
    // One match is enough: the named engine class, then System.Object, which takes whatever is
    // sent, then a test on the message's class ID.
    ScriptingClass* parameter = ParameterClass(method, 0);
    const int32_t classID = message.parameterType;
    std::string typeName = NameOrEmpty(message.parameterClassName);
    bool accepted = false;
    if (message.parameterClassName != nullptr && common != nullptr && common->engineImage != nullptr &&
        parameter == ScriptingClassFromNameInImage(common->engineImage, "TavixEngine", message.parameterClassName))
        accepted = true;
    if (!accepted && common != nullptr && parameter == common->systemObject)
        accepted = true;
    // IDs from kMessageIntParameter upward need an exact match with the ID the manager gives the
    // parameter's class; without a manager this test fails.
    if (!accepted && classID >= kMessageIntParameter)
    {
        const ScriptingManager* manager = GetScriptingManagerPtr();
        accepted = manager != nullptr && classID == manager->ScriptingClassToClassID(parameter);
    }
    else if (!accepted && classID >= 0 && classID < gDerivedFromClassCount)
    {
        const ClassID engineClass = ScriptingClassToEngineClassID(parameter);
        // The sent class must derive from the declared one, not the other way round: a method
        // declared with a base class takes a derived object, while one that asks for a more
        // derived class than is sent is refused. The range test comes first so that IsDerivedFrom
        // gets IDs within the class count.
        accepted = engineClass >= 0 && engineClass < gDerivedFromClassCount && IsDerivedFrom(classID, engineClass);
        if (!accepted)
            typeName = NameOrEmpty(Object::ClassIDToString(classID));
    }
    // A managed-object message passes here whatever the method declares, even when no test above
    // matched.
    if (accepted || classID == kMessageManagedObjectParameter)
        return true;
    LogBuildError(std::string("Script error: ") + message.messageName + "\nThis message parameter has to be of type: " +
                      typeName + "\nThe message will be ignored.",
                  behaviour);
    return false;
}

ScriptingMethod* MessageSlotMethod(ScriptingMethod* method, const MessageIdentifier& message,
                                   const CommonScriptingClasses* common, const Object* behaviour)
{
    const std::string prefix = std::string("Script error: ") + message.messageName + "\n";
    const char* suffix = "The message will be ignored.";
    const int32_t parameters = ScriptingMethodGetParamCount(method);
    if (parameters >= 2)
    {
        LogBuildError(prefix + "The message must have 0 or 1 parameters.\n" + suffix, behaviour);
        return nullptr;
    }
    // A method may ignore the argument, so one without parameters suits a message that sends a
    // value as well as one that sends none.
    if (parameters == 0)
        return method;
    // Exactly one parameter is left at this point, which makes index 0 valid in
    // AcceptsMessageArgument.
    if (message.parameterType == kMessageNoParameter)
    {
        LogBuildError(prefix + "The message may not have any parameters.\n" + suffix, behaviour);
        return nullptr;
    }
    return AcceptsMessageArgument(method, message, common, behaviour) ? method : nullptr;
}
}

// Kinds without a message of their own give an empty string. An empty class name is shown as
// "Unknown" in the messages that carry a name.
std::string GetScriptKindMessage(int32_t kind, const std::string& className)
{
    const std::string name = className.empty() ? std::string("Unknown") : className;
    switch (kind)
    {
    case kScriptKindClassNotFound:
        return "The referenced script on this Behaviour is missing!";
    case kScriptKindGeneric:
        return "The class named '" + name + "' is generic. Generic MonoBehaviours are not supported!";
    case kScriptKindAbstract:
        return "The class named '" + name + "' is abstract. The script class can't be abstract!";
    case kScriptKindNotDerived:
        return "The class named '" + name + "' is not derived from MonoBehaviour or ScriptableObject!";
    default:
        return std::string();
    }
}

int32_t ComputeScriptKind(ScriptingClass* klass)
{
    if (klass == nullptr)
        return kScriptKindClassNotFound;
    // The order decides which reason is reported: a class both abstract and generic counts as
    // abstract, and the base class is looked at only after both exclusions. A core class that is
    // null is skipped, so a script derived from it ends as not derived.
    if (ScriptingClassIsAbstract(klass) || ScriptingClassIsInterface(klass))
        return kScriptKindAbstract;
    if (ScriptingClassIsGeneric(klass) || ScriptingClassIsInflated(klass))
        return kScriptKindGeneric;
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (core.monoBehaviour != nullptr && ScriptingClassHasParent(klass, core.monoBehaviour))
        return kScriptKindMonoBehaviour;
    if (core.scriptableObject != nullptr && ScriptingClassHasParent(klass, core.scriptableObject))
        return kScriptKindScriptableObject;
    return kScriptKindNotDerived;
}

// This text is the key for sharing caches. Inner nested in Outer, namespace "Game", assembly
// "Main", gives "Main:Game:Outer+Inner". A null class gives one fixed text, so failed lookups all
// share a key.
std::string GetScriptClassIdentifier(ScriptingClass* klass)
{
    if (klass == nullptr)
        return "ClassNotFound";
    // A nested class's namespace is its outermost class's.
    ScriptingClass* outermost = klass;
    while (ScriptingClass* outer = ScriptingClassGetDeclaringType(outermost))
        outermost = outer;
    std::string identifier = ScriptingClassGetAssemblyName(klass);
    identifier += ':';
    identifier += ScriptingClassGetNamespace(outermost);
    identifier += ':';
    AppendNestedName(klass, identifier);
    return identifier;
}

// A 32-bit hash can collide, so it finds a candidate only; GetOrCreateScriptCache still compares
// the class itself.
uint32_t ComputeScriptClassIdentityHash(const std::string& identifier)
{
    if (s_IdentityHashForTests != nullptr)
        return s_IdentityHashForTests(identifier);
    return MurmurHash2A(identifier.data(), identifier.size(), kIdentityHashSeed);
}

// Lets a test give two classes the same hash and so reach the collision branch of
// GetOrCreateScriptCache. Passing null brings the real hash back.
void SetScriptClassIdentityHashForTests(uint32_t (*hash)(const std::string& identifier))
{
    s_IdentityHashForTests = hash;
}

void RegisterScriptMethodSlot(int32_t slot, ScriptMethodChecker checker, const char* name)
{
    if (slot < 0 || slot >= kScriptMethodSlotCount)
    {
        ErrorString("RegisterScriptMethodSlot: the slot is out of range.");
        return;
    }
    // Build reads this table when a cache is made, so caches that already exist do not pick up a
    // later registration. The name is kept as a pointer, not copied, and must stay valid while the
    // slot is in use. A null name turns the slot off.
    s_Slots[slot] = SlotRule{name != nullptr ? name : "", checker};
}

// The callback gets method names while a cache is being built; classes cached before it was set
// are not reported afterwards.
void SetRPCMethodCallback(RPCMethodCallback callback) { s_RPCMethodCallback = callback; }

bool CheckMethodParameters(ScriptingMethod* method, ScriptingClass* klass, ScriptingClass* const* expected,
                           int32_t count, const Object* behaviour)
{
    const std::string className = ScriptingClassGetName(klass);
    const std::string methodName = ScriptingMethodGetName(method);
    // The count is settled first, so that the loop below asks only for parameters the method has.
    if (ScriptingMethodGetParamCount(method) != count)
    {
        LogBuildError("Script error (" + className + "): " + methodName + ".\nThe function must have exactly " +
                          std::to_string(count) + " parameters.\nThe function will be ignored.",
                      behaviour);
        return false;
    }
    const ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClass* systemObject = manager != nullptr ? manager->GetCommonScriptingClasses().systemObject : nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingClass* parameter = ParameterClass(method, i);
        // The test runs from the expected class to the declared one, so a method may declare a
        // base of what it is handed. A null expected class matches nothing but System.Object.
        if (parameter == systemObject ||
            (expected[i] != nullptr && parameter != nullptr && ScriptingClassIsSubclassOf(expected[i], parameter)))
            continue;
        // The first mismatch ends the check, and the message lists the whole expected signature,
        // such as "RenderTexture and RenderTexture" for OnRenderImage.
        std::string types;
        for (int32_t j = 0; j < count; ++j)
            types += (j == 0 ? "" : " and ") + std::string(expected[j] != nullptr ? ScriptingClassGetName(expected[j]) : "");
        LogBuildError("Script error(" + className + "): " + methodName +
                          ".\nThe function parameters have to be of type: " + types +
                          ".\nThe function will be ignored.",
                      behaviour);
        return false;
    }
    return true;
}

// The kind stays unknown and the method table empty until Build runs, which is why Create does
// both.
MonoScriptCache::MonoScriptCache(ScriptingClass* klass, uint32_t identityHash)
    : m_Class(klass), m_Methods(kMemDynamicArray), m_ScriptKind(kScriptKindUnknown), m_IdentityHash(identityHash)
{
}

// One kept tree per set of transfer flags, newest first.
struct MonoScriptCache::LayoutTree
{
    explicit LayoutTree(uint32_t transferFlags) : flags(transferFlags), tree(kMemTypeTree) {}
    uint32_t flags;
    TypeTree tree;
    // Set before the node is published and left alone afterwards, which lets readers walk the list
    // without a lock.
    LayoutTree* next = nullptr;
};

MonoScriptCache::~MonoScriptCache()
{
    FreeScriptFieldCommandCache(m_FieldCommands.load());
    for (LayoutTree* layout = m_LayoutTrees.load(); layout != nullptr;)
    {
        // The link is read before its node is deleted.
        LayoutTree* next = layout->next;
        TAVIX_DELETE(layout, kMemScriptManager);
        layout = next;
    }
}

// A returned tree stays valid as long as the cache, because nodes are added at the head and
// published ones are freed only in the destructor. The first behaviour to ask for a set of flags
// supplies the tree for all later ones, so the layout must depend on nothing but class and flags.
const TypeTree* MonoScriptCache::GetLayoutTree(Object& behaviour, uint32_t flags)
{
    LayoutTree* head = m_LayoutTrees.load(std::memory_order_acquire);
    for (LayoutTree* layout = head; layout != nullptr; layout = layout->next)
        if (layout->flags == flags)
            return &layout->tree;
    // No lock is held here, so two threads may build the same tree at once; the loop below keeps
    // one of them.
    LayoutTree* built = TAVIX_NEW(LayoutTree, kMemScriptManager)(flags);
    GenerateTypeTree(behaviour, built->tree, flags);
    built->next = head;
    // A failed exchange puts the current head into built->next. If the list grew from A to B then
    // A, only B is scanned, as A was searched before. The weak form can also fail with the head
    // unchanged; the scan then covers nothing and the exchange is simply repeated.
    while (!m_LayoutTrees.compare_exchange_weak(built->next, built, std::memory_order_acq_rel))
    {
        // Another thread published meanwhile: use its tree when it is for
        // the same flags.
        for (LayoutTree* layout = built->next; layout != head; layout = layout->next)
            if (layout->flags == flags)
            {
                TAVIX_DELETE(built, kMemScriptManager);
                return &layout->tree;
            }
        // Moves the limit up, so the next round scans only nodes added after this one.
        head = built->next;
    }
    return &built->tree;
}

MonoScriptCache* MonoScriptCache::Create(ScriptingClass* klass, uint32_t identityHash, const Object* behaviour)
{
    MonoScriptCache* cache = TAVIX_NEW(MonoScriptCache, kMemScriptManager)(klass, identityHash);
    cache->Build(behaviour);
    return cache;
}

void MonoScriptCache::Build(const Object* behaviour)
{
    m_ScriptKind = ComputeScriptKind(m_Class);
    // An invalid kind leaves the table empty, and GetMethod then gives its empty entry for every
    // slot.
    if (!IsValidScriptKind(m_ScriptKind))
        return;

    const ScriptingManager* manager = GetScriptingManagerPtr();
    const CommonScriptingClasses* common = manager != nullptr ? &manager->GetCommonScriptingClasses() : nullptr;
    const MessageHandler* messages = GetMessageHandlerPtr();
    const int32_t messageCount = messages != nullptr ? messages->GetMessageCount() : 0;
    // Message slots follow the fixed ones, so the message with ID 3 sits at kScriptMethodSlotCount
    // + 3. The size is settled now; a message ID added later lies outside this table and gets the
    // empty entry.
    m_Methods.resize_initialized(size_t(kScriptMethodSlotCount + messageCount), ScriptingMethodEntry());

    std::vector<ScriptingMethod*> methods;
    CollectMethodsUpToEngineObject(m_Class, methods);
    const MethodsByName byName = MapInstanceMethods(methods);

    for (int32_t slot = 0; slot < kScriptMethodSlotCount; ++slot)
    {
        const char* name = s_Slots[slot].name;
        if (name == nullptr || name[0] == '\0')
            continue;
        if (ScriptingMethod* method = FindByName(byName, name))
            m_Methods[size_t(slot)] = FixedSlotEntry(slot, method, m_Class, behaviour, common);
    }

    for (int32_t id = 0; id < messageCount; ++id)
    {
        const MessageIdentifier message = messages->MessageIDToMessageIdentifier(id);
        // A skipped message keeps its unused place, so that an ID still maps to its slot by plain
        // addition.
        if ((message.options & kMessageSendToScripts) == 0 || message.messageName == nullptr)
            continue;
        if (ScriptingMethod* method = FindByName(byName, message.messageName))
            m_Methods[size_t(kScriptMethodSlotCount + id)].method = MessageSlotMethod(method, message, common, behaviour);
    }

    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (s_RPCMethodCallback != nullptr && core.rpc != nullptr)
    {
        // Walks the full list, not the name map, so overloads and base methods hidden in the map
        // are seen too. The same name can therefore be reported more than once.
        for (ScriptingMethod* method : methods)
        {
            if (ScriptingMethodIsInstance(method) && ScriptingMethodHasAttribute(method, core.rpc))
                s_RPCMethodCallback(ScriptingMethodGetName(method));
        }
    }

    m_IsStateMachineBehaviour =
        core.stateMachineBehaviour != nullptr && ScriptingClassHasParent(m_Class, core.stateMachineBehaviour);
    m_IsSharedBetweenAnimators = core.sharedBetweenAnimatorsAttribute != nullptr &&
                                 ScriptingClassHasAttribute(m_Class, core.sharedBetweenAnimatorsAttribute);
}

const ScriptingMethodEntry& MonoScriptCache::GetMethod(int32_t slot) const
{
    // A shared empty entry allows a reference to be returned for a negative or too large slot.
    static const ScriptingMethodEntry s_Empty;
    if (slot < 0 || size_t(slot) >= m_Methods.size())
        return s_Empty;
    return m_Methods[size_t(slot)];
}

void MonoScriptCache::Retain()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
    {
        m_ReferenceCount.fetch_add(1);
        return;
    }
    // The mutex covers the count and the registry together. Otherwise one thread could find a
    // cache in the registry while another is deleting it.
    Mutex::AutoLock lock(manager->GetScriptCacheMutex());
    m_ReferenceCount.fetch_add(1);
    manager->RegisterScriptCache(this);
}

void MonoScriptCache::Release()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
    {
        // fetch_sub gives the value before the subtraction, hence the extra 1: a count of 1 yields
        // 0 and deletes the cache.
        if (m_ReferenceCount.fetch_sub(1) - 1 == 0)
            TAVIX_DELETE(this, kMemScriptManager);
        return;
    }
    Mutex::AutoLock lock(manager->GetScriptCacheMutex());
    if (m_ReferenceCount.fetch_sub(1) - 1 == 0)
    {
        // Zero is reached here by a cache that holds no registry reference, such as one made for a
        // hash collision. No member may be touched after the delete, so the function returns at
        // once.
        TAVIX_DELETE(this, kMemScriptManager);
        return;
    }
    // A registered cache still carries the registry's reference: when its last user leaves, the
    // count goes from 2 to 1, and the manager is called with the mutex still held.
    manager->ReleaseScriptCache(this);
}

MonoScriptCache* GetOrCreateScriptCache(ScriptingClass* klass, const Object* behaviour)
{
    const uint32_t hash = ComputeScriptClassIdentityHash(GetScriptClassIdentifier(klass));
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
    {
        // No registry: a cache of the caller's own.
        return MonoScriptCache::Create(klass, hash, behaviour);
    }
    // Held from the lookup to the registration, so two threads asking for the same class cannot
    // both register a cache. Retain locks this mutex again on the same thread, so it has to allow
    // nested locking.
    Mutex::AutoLock lock(manager->GetScriptCacheMutex());
    if (MonoScriptCache* found = manager->FindScriptCache(hash))
    {
        if (found->GetClass() == klass)
        {
            // The cache is shared as it stands: Build does not run again, so its errors were
            // logged once, against the behaviour that caused the first build.
            found->Retain();
            return found;
        }
        // Another class under the same hash: a cache of the caller's own,
        // never registered.
        return MonoScriptCache::Create(klass, hash, behaviour);
    }
    // Count 1 is the caller's; Retain adds the registry's and registers it.
    MonoScriptCache* cache = MonoScriptCache::Create(klass, hash, behaviour);
    // The count is now 2, and a second script of the same class raises it to 3 through the lookup
    // above.
    cache->Retain();
    return cache;
}
