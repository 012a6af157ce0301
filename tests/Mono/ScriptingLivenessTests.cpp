/*
 * Checks the walk that finds which engine objects managed code still refers to. The tests build
 * managed object graphs whose wrappers carry known instance IDs, run a walk from begin through
 * statics or roots to end, and compare the IDs reported with those expected. The first tests drive
 * the ScriptingLiveness functions directly, the later ones go through the hooks the garbage
 * collector uses. The results gather in statics, because the callbacks are plain functions, so
 * they have to be cleared before each walk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Runtime/GarbageCollector/GarbageCollectorScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingFields.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLiveness.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "tests/Mono/MonoTestSupport.h"

namespace
{
// Eight wrappers with instance IDs 101..108 handed to Roots.Build; the
// eighth is left reachable only from the node TakeLoose returns.
struct Graph
{
    ScriptingObject* loose = nullptr;
};

Graph BuildGraph()
{
    ScriptingClass* wrapped = TestClass("Wrapped");
    ScriptingArray* objects = ScriptingArrayNew(TestClass("Object", "TavixEngine"), 8, 8);
    for (int32_t i = 0; i < 8; ++i)
    {
        ScriptingObject* wrapper = ScriptingObjectNew(wrapped);
        // The IDs follow the array index: element 0 gets 101 and element 7 gets 108, the one only
        // the loose node reaches.
        ScriptingObjectSetInstanceID(wrapper, 101 + i);
        ScriptingArraySetObjectElement(objects, i, wrapper);
    }
    ScriptingInvocation build(TestClass("Roots"), "Build");
    build.Arguments().AddArray(objects);
    build.Invoke();
    EXPECT_EQ(build.exception, nullptr);
    // Has to follow Build, which makes the node that is taken here. Once it is taken, a walk from
    // the statics no longer finds 108.
    ScriptingInvocation take(TestClass("Roots"), "TakeLoose");
    Graph graph;
    graph.loose = take.Invoke();
    return graph;
}

std::set<InstanceID> s_Reported;
int s_Batches;
// The limit of 3 is the batch size the tests pass to ScriptingLivenessBegin. An insert that finds
// the ID already present returns false, so an object reported twice fails here, even across
// batches.
void Collect(ScriptingObject** objects, int32_t count, void*)
{
    ++s_Batches;
    EXPECT_LE(count, 3);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_TRUE(s_Reported.insert(ScriptingObjectGetInstanceID(objects[i])).second) << "reported twice";
}
}

TEST(ScriptingLiveness, ReportsEngineWrappersReachableFromStaticsAndRoots)
{
    Graph graph = BuildGraph();
    ASSERT_NE(graph.loose, nullptr);
    ScriptingClass* engineObject = TestClass("Object", "TavixEngine");
    // Everything the statics reach, through cycles, struct fields, arrays of
    // objects and of structs, a static struct and a generic list.
    const std::set<InstanceID> expected = {101, 102, 103, 104, 105, 106, 107};
    for (bool withRoot : {false, true})
    {
        s_Reported.clear();
        s_Batches = 0;
        // Static so that the lambdas can change it without a capture, which lets them convert to
        // plain function pointers. An initializer would run only in the first round, hence the
        // separate assignment.
        static int s_World;
        s_World = 0;
        ScriptingLivenessState* state =
            ScriptingLivenessBegin(engineObject, 3, &Collect, nullptr, [] { s_World += 1; }, [] { s_World += 10; });
        // 1 means the first callback ran once during begin and the second not yet. After the end
        // 11 is 1 + 10, so each ran exactly once over the walk.
        EXPECT_EQ(s_World, 1);
        ScriptingLivenessFromStatics(state);
        // A null root is accepted and adds nothing.
        ScriptingLivenessFromRoot(nullptr, state);
        // A root adds what only it reaches; nothing is reported twice.
        if (withRoot)
            ScriptingLivenessFromRoot(graph.loose, state);
        ScriptingLivenessEnd(state);
        EXPECT_EQ(s_World, 11);

        // The statics of the whole process are walked, so wrappers that do not belong to this
        // graph may be reported too. Only IDs from 101 to 199 are compared.
        std::set<InstanceID> ours;
        for (InstanceID id : s_Reported)
        {
            if (id > 100 && id < 200)
                ours.insert(id);
        }
        std::set<InstanceID> wanted = expected;
        if (withRoot)
            wanted.insert(108);
        EXPECT_EQ(ours, wanted) << (withRoot ? "with the root" : "statics only");
        // At least seven objects in batches of at most three need three calls: 3 + 3 + 1.
        EXPECT_GE(s_Batches, 3);
    }
}

// Statics the script assemblies' own classes do not declare: a closed
// generic class's and the core library's.
TEST(ScriptingLiveness, StaticsOfClosedGenericAndCoreLibraryClassesAreWalked)
{
    ScriptingClass* wrapped = TestClass("Wrapped");
    ScriptingClass* engineObject = TestClass("Object", "TavixEngine");
    ScriptingArray* objects = ScriptingArrayNew(engineObject, 8, 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        ScriptingObject* wrapper = ScriptingObjectNew(wrapped);
        // 301 and 302 lie outside the range the test above compares, so the two graphs cannot be
        // mixed up.
        ScriptingObjectSetInstanceID(wrapper, 301 + i);
        ScriptingArraySetObjectElement(objects, i, wrapper);
    }
    ScriptingInvocation build(TestClass("OtherRoots"), "Build");
    build.Arguments().AddArray(objects);
    build.Invoke();
    ASSERT_EQ(build.exception, nullptr);

    s_Reported.clear();
    // Both world callbacks may be null; the walk then runs without them.
    ScriptingLivenessState* state = ScriptingLivenessBegin(engineObject, 3, &Collect, nullptr, nullptr, nullptr);
    ScriptingLivenessFromStatics(state);
    ScriptingLivenessEnd(state);
    EXPECT_EQ(s_Reported.count(301), 1u) << "Cell<int>.held";
    EXPECT_EQ(s_Reported.count(302), 1u) << "the console's writer";

    // Statics outlive the test in this one process, so what Build stored is cleared again for the
    // tests that follow.
    ScriptingInvocation clear(TestClass("OtherRoots"), "Clear");
    clear.Invoke();
}

namespace
{
// One walk of the collector's hooks: the instance IDs it reported.
template<class Visit>
std::set<InstanceID> ReportedBy(const GarbageCollectorScriptingHooks& hooks, Visit visit)
{
    // Static for the same reason as above: the callback has no capture. It is emptied on entry and
    // returned by value, so a result stays valid after the next walk. A set hides repeated IDs, so
    // this helper does not notice an object reported twice.
    static std::set<InstanceID> s_IDs;
    s_IDs.clear();
    void* walk = hooks.livenessBegin(
        16,
        [](const InstanceID* ids, int32_t count, void*) {
            for (int32_t i = 0; i < count; ++i)
                s_IDs.insert(ids[i]);
        },
        nullptr);
    EXPECT_NE(walk, nullptr);
    if (walk != nullptr)
    {
        visit(walk);
        hooks.livenessEnd(walk);
    }
    return s_IDs;
}
}

TEST(ScriptingLiveness, TheCollectorsHooksReportInstanceIDs)
{
    // The returned loose node is ignored and never passed as a root, which is why 108 must not be
    // reported.
    BuildGraph();
    const GarbageCollectorScriptingHooks* hooks = &Seam<GarbageCollectorScriptingHooks>();
    ASSERT_NE(hooks->livenessBegin, nullptr);
    const std::set<InstanceID> reported = ReportedBy(*hooks, [&](void* walk) { hooks->livenessFromStatics(walk); });
    for (InstanceID id : {101, 102, 103, 104, 105, 106, 107})
        EXPECT_EQ(reported.count(id), 1u) << id;
    EXPECT_EQ(reported.count(108), 0u);
}

TEST(ScriptingLiveness, ABehavioursInstanceAndScriptAreReported)
{
    const GarbageCollectorScriptingHooks* hooks = &Seam<GarbageCollectorScriptingHooks>();
    ASSERT_NE(hooks->livenessFromBehaviour, nullptr);
    MonoScript* script = CreateMonoScriptForClass(TestClass("Recorder"));
    Object* target = Object::Produce(kClassTextAsset, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    Object* behaviour = Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    // The script has to be set before the instance is asked for, as it decides which managed class
    // the behaviour gets.
    static_cast<MonoBehaviour*>(behaviour)->SetScript(script->GetInstanceID(), nullptr);
    ScriptingObject* instance = static_cast<MonoBehaviour*>(behaviour)->GetInstance();
    ASSERT_NE(instance, nullptr);
    ScriptingField* field = ScriptingClassGetField(TestClass("Recorder"), "target");
    // Stores the target's wrapper in the instance's field, at the field's offset from the start of
    // the managed object. From then on the target can be reached through the behaviour.
    ScriptingObjectStoreReference(instance, reinterpret_cast<char*>(instance) + ScriptingFieldGetOffset(field),
                                  GetOrCreateScriptingWrapper(target));
    EXPECT_EQ(hooks->getBehaviourScript(*behaviour), script->GetInstanceID());

    const std::set<InstanceID> reported =
        ReportedBy(*hooks, [&](void* walk) { hooks->livenessFromBehaviour(*behaviour, walk); });
    EXPECT_EQ(reported.count(target->GetInstanceID()), 1u);
    // The behaviour goes first, while the target and the script it refers to still exist.
    for (Object* made : {behaviour, target, static_cast<Object*>(script)})
        Object::DestroySingleObject(made);
}
