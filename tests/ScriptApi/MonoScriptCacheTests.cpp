// The script method cache on the fixture classes of LifecycleFixtures.cs:
// slots, build-time checks with their exact texts, sharing and rebuilding,
// kinds, and classes whose identities collide.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "tests/ScriptApi/ManagedTests.h"
#include "tests/Support/LogCapture.h"

namespace
{
// A cache of the fixture class, released at the end of the scope.
class CacheOf
{
public:
    // Takes the one reference that the destructor gives back. The overload below takes the class
    // itself, so a case can also pass a null class, which still yields a cache (of kind
    // kScriptKindClassNotFound).
    explicit CacheOf(const char* className) : m_Cache(GetOrCreateScriptCache(ManagedTestClass(className), nullptr)) {}
    explicit CacheOf(ScriptingClass* klass) : m_Cache(GetOrCreateScriptCache(klass, nullptr)) {}
    // Gives back the reference the constructor took. Copying is deleted because a copy would hold
    // the same pointer and release the same reference a second time.
    ~CacheOf() { m_Cache->Release(); }
    CacheOf(const CacheOf&) = delete;
    CacheOf& operator=(const CacheOf&) = delete;
    MonoScriptCache* operator->() const { return m_Cache; }
    MonoScriptCache* get() const { return m_Cache; }

    // The name of the class declaring the slot's method, "" when empty.
    std::string Declarer(int32_t slot) const
    {
        // An empty slot has a null method, which must be caught before its class is asked for.
        ScriptingMethod* method = m_Cache->GetMethod(slot).method;
        return method != nullptr ? ScriptingClassGetName(ScriptingMethodGetClass(method)) : "";
    }
    bool Has(int32_t slot) const { return !m_Cache->GetMethod(slot).IsEmpty(); }
    // The table holds the fixed slots first, then the numbered messages, so message 0 sits at
    // index kScriptMethodSlotCount.
    bool HasMessage(const MessageIdentifier& message) const { return Has(kScriptMethodSlotCount + message.messageID); }

private:
    MonoScriptCache* m_Cache;
};
}

// FullLifecycle declares a method for eleven of the fixed slots and none for the four checked
// after them. That shows both that a slot gets filled and that one without a method stays empty.
TEST(MonoScriptCache, TableHasTheFixedSlotsThenOnePerNumberedMessage)
{
    CacheOf cache("FullLifecycle");
    EXPECT_EQ(cache->GetMethodCount(), kScriptMethodSlotCount + GetMessageHandler().GetMessageCount());
    EXPECT_EQ(GetMessageHandler().GetMessageCount(), 70);
    for (int32_t slot : {kSlotUpdate, kSlotLateUpdate, kSlotFixedUpdate, kSlotAwake, kSlotStart, kSlotMain,
                         kSlotOnEnable, kSlotOnDisable, kSlotCoroutineStart, kSlotCoroutineMain, kSlotOnDestroy})
        EXPECT_EQ(cache.Declarer(slot), "FullLifecycle") << slot;
    for (int32_t slot : {kSlotOnRenderObject, kSlotOnDisableInternal, kSlotOnGUI, kSlotOnRenderImage})
        EXPECT_FALSE(cache.Has(slot)) << slot;
    // The per-frame slots carry their thunk.
    for (int32_t slot : {kSlotUpdate, kSlotLateUpdate, kSlotFixedUpdate})
        EXPECT_NE(cache->GetMethod(slot).thunk, nullptr) << slot;
    EXPECT_EQ(cache->GetScriptKind(), kScriptKindMonoBehaviour);
}

// A Start that is a coroutine goes to a slot of its own and leaves kSlotStart empty, so whoever
// calls Start has to look at both slots. Nothing is logged, unlike for an Update that is a
// coroutine.
TEST(MonoScriptCache, CoroutineStartFillsOnlyTheCoroutineSlotSilently)
{
    LogCapture log;
    CacheOf cache("CoroutineStart");
    EXPECT_TRUE(cache.Has(kSlotCoroutineStart));
    EXPECT_FALSE(cache.Has(kSlotStart));
    EXPECT_TRUE(log.Messages().empty());
}

TEST(MonoScriptCache, RejectedMethodsLogOneScriptErrorNamingClassAndMethod)
{
    // One rejected method per row: the class, the slot that must stay empty and the full log text.
    // Numbered messages need the kScriptMethodSlotCount offset; the fixed slots are used as they
    // are.
    struct Case
    {
        const char* className;
        int32_t slot;
        const char* message;
    };
    const Case cases[] = {
        {"CoroutineUpdate", kSlotUpdate, "Script error (CoroutineUpdate): Update() can not be a coroutine."},
        {"UpdateWithInt", kSlotUpdate, "Script error (UpdateWithInt): Update() can not take parameters."},
        {"TwoParameterCollision", kScriptMethodSlotCount + kOnCollisionEnter.messageID,
         "Script error: OnCollisionEnter\nThe message must have 0 or 1 parameters.\nThe message will be ignored."},
        {"RenderImageTooMany", kSlotOnRenderImage,
         "Script error (RenderImageTooMany): OnRenderImage.\nThe function must have exactly 2 parameters.\n"
         "The function will be ignored."},
    };
    for (const Case& c : cases)
    {
        // The capture has to exist before the cache, because the checks run and log while the
        // cache is built. A new one for each row keeps the messages of earlier rows out.
        LogCapture log;
        CacheOf cache(c.className);
        EXPECT_FALSE(cache.Has(c.slot)) << c.className;
        // Comparing the whole list checks the text and also that no second message follows it.
        EXPECT_EQ(log.Messages(), std::vector<std::string>{c.message}) << c.className;
    }
}

TEST(MonoScriptCache, MessageParametersAreCheckedAgainstWhatTheMessageSends)
{
    LogCapture log;
    CacheOf cache("MessageHandlers");
    // MessageHandlers mixes handlers that are accepted with two that are not. Each HasMessage
    // below looks only at the slot; the log checks after them tell why the last two slots are
    // empty.
    EXPECT_TRUE(cache.HasMessage(kOnCollisionEnter2D));
    EXPECT_TRUE(cache.HasMessage(kOnTriggerStay));      // the engine class itself
    EXPECT_TRUE(cache.HasMessage(kApplicationPause));   // pseudo class of System.Boolean
    EXPECT_TRUE(cache.HasMessage(kControllerColliderHit));  // any managed object
    EXPECT_FALSE(cache.HasMessage(kBecameVisible));
    EXPECT_FALSE(cache.HasMessage(kApplicationFocus));
    EXPECT_EQ(log.CountMessages("Script error: OnBecameVisible\nThe message may not have any parameters.\n"
                                "The message will be ignored."),
              1);
    // OnApplicationFocus does take a parameter, but of the wrong type. The expected text has
    // nothing after "of type: ", and the match includes that trailing space.
    EXPECT_EQ(log.CountMessages("Script error: OnApplicationFocus\nThis message parameter has to be of type: \n"
                                "The message will be ignored."),
              1);
    // Two messages in total, so the four accepted handlers logged nothing.
    EXPECT_EQ(log.Messages().size(), 2u);
}

TEST(MonoScriptCache, ParametersOfABaseClassOfTheExpectedOneAreAccepted)
{
    LogCapture log;
    CacheOf cache("RenderImageChecks");
    EXPECT_TRUE(cache.Has(kSlotOnRenderImage));
    EXPECT_TRUE(log.Messages().empty());
}

TEST(MonoScriptCache, TheMostDerivedMethodWins)
{
    // Update comes from the derived class, while LateUpdate still comes from the base: the choice
    // is made slot by slot, not once for the class.
    CacheOf cache("DerivedUpdate");
    EXPECT_EQ(cache.Declarer(kSlotUpdate), "DerivedUpdate");
    EXPECT_EQ(cache.Declarer(kSlotLateUpdate), "BaseUpdate");
}

TEST(MonoScriptCache, GenericMethodsAreLeftOutSilently)
{
    LogCapture log;
    CacheOf cache("GenericCallbacks");
    // Leaving out a generic method does not empty the slot when a base class has a usable one:
    // Update and LateUpdate resolve to BaseUpdate, and Update still has its thunk. The slots below
    // have no such fallback and stay empty.
    EXPECT_EQ(cache.Declarer(kSlotUpdate), "BaseUpdate");
    EXPECT_EQ(cache.Declarer(kSlotLateUpdate), "BaseUpdate");
    EXPECT_NE(cache->GetMethod(kSlotUpdate).thunk, nullptr);
    for (int32_t slot : {kSlotFixedUpdate, kSlotAwake, kSlotStart, kSlotCoroutineStart})
        EXPECT_FALSE(cache.Has(slot)) << slot;
    EXPECT_FALSE(cache.HasMessage(kOnCollisionEnter));
    EXPECT_TRUE(log.Messages().empty());
}

TEST(MonoScriptCache, KindsOfClassesThatCannotHaveInstancesLeaveTheTableEmpty)
{
    struct Case
    {
        ScriptingClass* klass;
        int32_t kind;
    };
    const Case cases[] = {
        {ManagedTestClass("AbstractScript"), kScriptKindAbstract},
        {ManagedTestClass("GenericScript`1"), kScriptKindGeneric},
        {ManagedTestClass("NotAScript"), kScriptKindNotDerived},
        {nullptr, kScriptKindClassNotFound},
        {ManagedTestClass("ScriptObjectRecorder"), kScriptKindScriptableObject},
    };
    for (const Case& c : cases)
    {
        CacheOf cache(c.klass);
        EXPECT_EQ(cache->GetScriptKind(), c.kind);
        // A count of zero is demanded only of the kinds that IsValidScriptKind refuses.
        EXPECT_EQ(cache->GetMethodCount(), IsValidScriptKind(c.kind) ? cache->GetMethodCount() : 0);
    }
    EXPECT_EQ(GetScriptKindMessage(kScriptKindAbstract, "Game.Enemy"),
              "The class named 'Game.Enemy' is abstract. The script class can't be abstract!");
    EXPECT_EQ(GetScriptKindMessage(kScriptKindGeneric, ""),
              "The class named 'Unknown' is generic. Generic MonoBehaviours are not supported!");
}

TEST(MonoScriptCache, StateMachineFlagsComeFromTheClass)
{
    CacheOf plain("StateRecorder");
    CacheOf shared("SharedStateRecorder");
    EXPECT_TRUE(plain->IsStateMachineBehaviour());
    EXPECT_FALSE(plain->IsSharedBetweenAnimators());
    EXPECT_TRUE(shared->IsStateMachineBehaviour());
    EXPECT_TRUE(shared->IsSharedBetweenAnimators());
}

TEST(MonoScriptCache, HoldersShareOneCacheAndTheNextAfterThemGetsAFreshOne)
{
    ScriptingManager& manager = GetScriptingManager();
    // Counted relative to the start, since caches held elsewhere may already be registered.
    const int32_t before = manager.GetScriptCacheCount();
    MonoScriptCache* first = GetOrCreateScriptCache(ManagedTestClass("OnlyStart"), nullptr);
    MonoScriptCache* second = GetOrCreateScriptCache(ManagedTestClass("OnlyStart"), nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetReferenceCount(), 3);  // two holders and the registry
    EXPECT_EQ(manager.GetScriptCacheCount(), before + 1);
    first->Release();
    second->Release();
    // The registry's own reference does not keep a cache alive: once both holders have released
    // theirs, the entry is gone.
    EXPECT_EQ(manager.GetScriptCacheCount(), before);

    // Built anew: its checks run (and log) again.
    LogCapture log;
    // The capture is already in place here, so the one message expected below is the rejected
    // Update of this class; OnlyStart adds none.
    CacheOf again("UpdateWithInt");
    CacheOf third("OnlyStart");
    // One holder and the registry, not the 3 seen above: this is a new cache, not the old one with
    // its count carried on.
    EXPECT_EQ(third->GetReferenceCount(), 2);
    EXPECT_EQ(log.Messages().size(), 1u);
}

TEST(MonoScriptCache, ClassesWhoseIdentitiesCollideGetCachesOfTheirOwn)
{
    // Gives every class the identity 0x5EED, whatever its name, so that two different classes meet
    // in one registry entry. The replacement is global and lasts until the nullptr call at the
    // end.
    SetScriptClassIdentityHashForTests([](const std::string&) { return 0x5EEDu; });
    ScriptingManager& manager = GetScriptingManager();
    {
        // The inner scope releases the three caches before the lookup below it, which expects the
        // identity to be free again.
        CacheOf a("CollidingA");
        CacheOf b("CollidingB");
        ASSERT_NE(a.get(), b.get());
        EXPECT_EQ(a.Declarer(kSlotUpdate), "CollidingA");
        EXPECT_EQ(b.Declarer(kSlotUpdate), "CollidingB");
        // Only the first is registered; the second's is the holder's alone.
        EXPECT_EQ(manager.FindScriptCache(0x5EED), a.get());
        // Just the holder's reference: the registry adds none for a cache it does not list, which
        // is the difference from the 2 and 3 counted in the test above.
        EXPECT_EQ(b->GetReferenceCount(), 1);
        // Another request for the second class does not get the first's.
        CacheOf b2("CollidingB");
        EXPECT_EQ(b2.Declarer(kSlotUpdate), "CollidingB");
    }
    EXPECT_EQ(manager.FindScriptCache(0x5EED), nullptr);
    SetScriptClassIdentityHashForTests(nullptr);
}
