// The build's class list: every class registered with its ID, name, base and
// flags, and each class's C++ type agreeing with its registered bases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Player/ClassList/ClassList.h"

// What RegisterClassList logged at start-up (TestMain.cpp).
extern std::string gClassListRegistrationLog;

namespace
{
// One row of the table below, compared field by field with the registry's RTTI record of the same
// class ID.
struct ExpectedClass
{
    // The key of the row: the test looks the class up by this ID and expects name lookups to lead
    // back to it.
    ClassID id;
    const char* name;
    // ID of the direct base only, so a chain is checked link by link; -1 marks the root, which has
    // no base.
    ClassID base;
    // Decides which half of the production check applies: a concrete class must yield an object,
    // an abstract one must yield null.
    bool isAbstract;
};

// Every class this build registers: ID, name, base and abstract flag.
const ExpectedClass kExpectedClasses[] = {
    {0, "Object", -1, true}, {1, "GameObject", 18, false}, {2, "Component", 18, false},
    {3, "LevelGameManager", 9, true}, {4, "Transform", 2, false}, {5, "TimeManager", 6, false},
    {6, "GlobalGameManager", 9, true}, {8, "Behaviour", 2, true}, {9, "GameManager", 0, true},
    {11, "AudioManager", 6, false}, {13, "InputManager", 6, false}, {18, "EditorExtension", 0, false},
    {19, "Physics2DSettings", 6, false}, {20, "Camera", 8, false}, {21, "Material", 130, false},
    {25, "Renderer", 2, true}, {27, "Texture", 130, true}, {28, "Texture2D", 27, false},
    {30, "GraphicsSettings", 6, false}, {43, "Mesh", 130, false}, {47, "QualitySettings", 6, false},
    {48, "Shader", 49, false}, {49, "TextAsset", 130, false}, {50, "Rigidbody2D", 2, false},
    {53, "Collider2D", 8, true}, {54, "Rigidbody", 2, false}, {55, "PhysicsManager", 6, false},
    {56, "Collider", 2, true}, {61, "BoxCollider2D", 53, false}, {65, "BoxCollider", 56, false},
    {74, "AnimationClip", 207, false}, {78, "TagManager", 6, false}, {81, "AudioListener", 180, false},
    {82, "AudioSource", 180, false}, {83, "AudioClip", 271, false}, {84, "RenderTexture", 27, false},
    {89, "Cubemap", 28, false}, {91, "AnimatorController", 93, false}, {92, "GUILayer", 8, false},
    {93, "RuntimeAnimatorController", 130, true}, {94, "ScriptMapper", 6, false}, {95, "Animator", 320, false},
    {98, "DelayedCallManager", 6, false}, {104, "RenderSettings", 3, false}, {108, "Light", 8, false},
    {114, "MonoBehaviour", 8, false}, {115, "MonoScript", 49, false}, {116, "MonoManager", 6, false},
    {117, "Texture3D", 27, false}, {121, "Flare", 130, false}, {124, "FlareLayer", 8, false}, {128, "Font", 130, false},
    {129, "PlayerSettings", 6, false}, {130, "NamedObject", 18, true}, {131, "GUITexture", 133, false},
    {132, "GUIText", 133, false}, {133, "GUIElement", 8, true}, {141, "BuildSettings", 6, false},
    {142, "AssetBundle", 130, false}, {147, "ResourceManager", 6, false}, {148, "NetworkView", 8, false},
    {149, "NetworkManager", 6, false}, {150, "PreloadData", 130, false}, {155, "MasterServerInterface", 6, false},
    {157, "LightmapSettings", 3, false}, {180, "AudioBehaviour", 8, true}, {198, "ParticleSystem", 2, false},
    {199, "ParticleSystemRenderer", 25, false}, {207, "Motion", 130, true}, {212, "SpriteRenderer", 25, false},
    {213, "Sprite", 130, false}, {215, "ReflectionProbe", 8, false}, {222, "CanvasRenderer", 2, false},
    {223, "Canvas", 8, false},
    {224, "RectTransform", 4, false}, {225, "CanvasGroup", 8, false}, {271, "SampleClip", 130, false},
    {292, "TavixAdsSettings", 6, false}, {300, "RuntimeInitializeOnLoadManager", 6, false},
    {320, "DirectorPlayer", 8, true},
};
}

// Checks the registry in both directions. The count over the whole ID range catches a class that
// was added without a row, and the loop over the 80 rows catches one that is missing or registered
// differently. Adding a class to the build therefore means a new row here and a higher count.
TEST(ObjectRegistry, RegistersEveryClassOfTheBuildWithItsBaseNameAndFlags)
{
    int registered = 0;
    // IDs have gaps (7 and 10 have no row, for example), so the range is walked and the null
    // answers are skipped rather than taking the ID limit as the number of classes.
    for (ClassID id = 0; id < kClassIDCount; ++id)
        registered += Object::ClassIDToRTTI(id) != nullptr ? 1 : 0;
    EXPECT_EQ(80, registered);

    for (const ExpectedClass& expected : kExpectedClasses)
    {
        // Names the class in each failure message of this pass, since the checks below don't print
        // it themselves.
        SCOPED_TRACE(expected.name);
        const Object::RTTI* rtti = Object::ClassIDToRTTI(expected.id);
        // Fatal, because the checks that follow read through this pointer.
        ASSERT_NE(nullptr, rtti);
        EXPECT_STREQ(expected.name, rtti->className);
        EXPECT_EQ(expected.id, rtti->classID);
        EXPECT_EQ(expected.isAbstract, rtti->isAbstract);
        // Holds for the Object row alone, whose RTTI must have a null base pointer.
        if (expected.base == -1)
        {
            EXPECT_EQ(nullptr, rtti->base);
        }
        else
        {
            ASSERT_NE(nullptr, rtti->base) << "base " << expected.base;
        }
        // The root gets here with a null base, so its base ID can't be read. For the other rows
        // the fatal check above has already ruled null out.
        if (rtti->base != nullptr)
        {
            EXPECT_EQ(expected.base, rtti->base->classID);
        }
        // Name and ID must map to each other both ways, so a name shared by two classes would fail
        // for at least one of them.
        EXPECT_EQ(expected.id, Object::StringToClassID(expected.name));
        EXPECT_STREQ(expected.name, Object::ClassIDToString(expected.id));
        // Concrete classes can be produced, and report their own class.
        if (!expected.isAbstract)
        {
            Object* object = Object::Produce(expected.id, 0, kMemBaseObject, kCreateObjectDefault);
            ASSERT_NE(nullptr, object);
            // The class is asked for by two different calls, and both must give the ID that was
            // passed to Produce.
            EXPECT_EQ(expected.id, object->GetClassIDVirtual());
            EXPECT_EQ(expected.id, object->GetClassID());
            // Only a lower bound: each registered type contains an Object, so a smaller size can't
            // be right.
            EXPECT_GE(rtti->size, int32_t(sizeof(Object)));
            Object::DestroySingleObject(object);
        }
        else
        {
            // Producing an abstract class must fail with null and not with a half-built object;
            // there is nothing to destroy on this path.
            EXPECT_EQ(nullptr, Object::Produce(expected.id, 0, kMemBaseObject, kCreateObjectDefault));
        }
    }
}

// The derived-class query walks the whole hierarchy, not just direct children: BoxCollider2D (61)
// is found through Collider2D (53) and Behaviour (8). The result includes the queried class
// itself, as Component (2) heads the list.
TEST(ObjectRegistry, FindAllDerivedClassesListsConcreteComponentsInIDOrder)
{
    std::vector<ClassID> concrete;
    Object::FindAllDerivedClasses(kClassComponent, concrete, true);
    // Compared as a whole vector, so the ascending ID order is part of what is required.
    const std::vector<ClassID> expected = {2,   4,   20,  50,  54,  61,  65,  81,  82,  92,  95,  108, 114,
                                           124, 131, 132, 148, 198, 199, 212, 215, 222, 223, 224, 225};
    EXPECT_EQ(expected, concrete);

    // With the last argument false, abstract classes are listed too.
    std::vector<ClassID> all;
    Object::FindAllDerivedClasses(kClassComponent, all, false);
    for (ClassID abstractComponent : {8, 25, 53, 56, 133, 180, 320})
        EXPECT_NE(all.end(), std::find(all.begin(), all.end(), abstractComponent)) << abstractComponent;
    // 25 concrete classes and the 7 abstract ones above make 32, so nothing else may appear in the
    // full list.
    EXPECT_EQ(expected.size() + 7, all.size());
}

// Component stand-ins (Camera) answer their class name while detached.
TEST(ObjectHeader, ClassQueriesOfManagersAndStandIns)
{
    // The ID to produce, with the answers expected from GetName and ClassFlagQuery on the fresh
    // object.
    struct Case { ClassID id; const char* name; bool classFlag; };
    const Case cases[] = {
        {kClassTimeManager, "TimeManager", false}, {kClassRenderSettings, "RenderSettings", false},
        {kClassTagManager, "TagManager", true},   {kClassCamera, "Camera", false},
        {kClassTexture2D, "", true},              {kClassPreloadData, "", true},
    };
    for (const Case& c : cases)
    {
        Object* object = Object::Produce(c.id, 0, kMemBaseObject, kCreateObjectDefault);
        // Fatal, since the object is used at once below.
        ASSERT_NE(nullptr, object);
        EXPECT_STREQ(c.name, object->GetName()) << c.id;
        EXPECT_EQ(c.classFlag, object->ClassFlagQuery()) << c.id;
        // None of the six cases is a MonoBehaviour, so the expected answer is false each time; a
        // MonoBehaviour row added to the table would expect true.
        EXPECT_EQ(c.id == kClassMonoBehaviour, object->IsScriptObjectQuery());
        Object::DestroySingleObject(object);
    }
}

// Registers nothing itself: it reads the text that the setup hook in TestMain.cpp captured while
// RegisterClassList ran.
TEST(ClassList, RegistersWithoutComplaint)
{
    EXPECT_EQ("", gClassListRegistrationLog);
}

// Compares the class list, which drives registration, with the registry that results from it. A
// row and its RTTI must agree on name, direct base and abstract flag.
TEST(ClassList, ListsEveryRegisteredClassButObjectWithTheRegisteredBase)
{
    int32_t count = 0;
    const ClassListEntry* entries = GetClassList(count);
    // One less than the 80 registered classes, because Object has no row. The check is fatal, as
    // the loop relies on the count.
    ASSERT_EQ(79, count);
    for (int32_t i = 0; i < count; ++i)
    {
        const Object::RTTI* rtti = Object::ClassIDToRTTI(entries[i].classID);
        ASSERT_NE(nullptr, rtti) << entries[i].name;
        EXPECT_STREQ(entries[i].name, rtti->className);
        // Can be demanded of each row because the one class without a base, Object, is not listed.
        ASSERT_NE(nullptr, rtti->base) << entries[i].name;
        EXPECT_EQ(entries[i].baseClassID, rtti->base->classID) << entries[i].name;
        EXPECT_EQ(entries[i].isAbstract, rtti->isAbstract) << entries[i].name;
    }
}

// A class with code supplies no start-up callback its row does not name
// (a class whose code is still growing may supply fewer); placeholders supply
// none.
TEST(ClassList, ClassesSupplyOnlyTheStartupCallbacksTheirRowsName)
{
    int32_t count = 0;
    const ClassListEntry* entries = GetClassList(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // The callbacks are a bit mask, so several kinds fit in one value.
        const int32_t supplied = GetClassRegistrationCallbackKinds(entries[i].classID);
        // Keeps the bits that are supplied but not named by the row. A row naming initialize and
        // cleanup passes when only initialize is supplied, but fails when post-initialize is
        // supplied as well.
        EXPECT_EQ(0, supplied & ~entries[i].callbacks) << entries[i].name;
        if (entries[i].isPlaceholder)
        {
            EXPECT_EQ(kClassCallbacksRegisterOnly, supplied) << entries[i].name;
        }
    }
    // Classes whose code is complete in this respect.
    EXPECT_EQ(kClassCallbackInitialize | kClassCallbackCleanup, GetClassRegistrationCallbackKinds(kClassBehaviour));
    EXPECT_EQ(kClassCallbackInitialize | kClassCallbackCleanup,
              GetClassRegistrationCallbackKinds(kClassRuntimeInitializeOnLoadManager));
}

// Each row's callback mark is the class list's own, but for three rows whose
// code needs another (their reasons are beside the list).
TEST(ClassList, RowsCarryTheListsCallbackMarks)
{
    constexpr int32_t I = kClassCallbackInitialize;
    constexpr int32_t P = kClassCallbackPostInitialize;
    constexpr int32_t C = kClassCallbackCleanup;
    struct Mark { ClassID id; int32_t callbacks; };
    // The marked classes; every other listed class supplies register only.
    const Mark kMarks[] = {
        {25, I | P | C}, {131, I | C}, {8, I | C},   {92, I | C},  {27, I | C},  {28, I | C},  {148, I | C},
        {224, I | C},    {21, I | C},  {212, I | C}, {20, I | C},  {114, I | C}, {108, I | C}, {1, I | C},
        {198, I | C},    {54, I | C},  {56, I | C},  {50, I | C},  {53, I | C},  {83, I | C},  {271, I | C},
        {82, I | C},     {95, I | C},  {128, I | C}, {223, I | C}, {225, I | C}, {222, I | C}, {11, I | C},
        {13, I | C},     {19, I | C},  {30, I | C},  {47, I | C},  {55, I | C},  {74, I | C},  {81, I | C},
        {91, I | C},     {104, I | P | C}, {129, I | P | C}, {149, I | C}, {199, I}, {292, I | C}, {300, I | C},
        {124, I | C},
    };
    // These win over kMarks. Shader and Mesh have no mark there and would otherwise expect
    // register only; RectTransform is marked I | C there and becomes P | C.
    const Mark kDifferences[] = {{kClassShader, C}, {kClassRectTransform, P | C}, {kClassMesh, I | C}};

    int32_t count = 0;
    const ClassListEntry* entries = GetClassList(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // The order of the three steps matters: the default first, then a mark if the class has
        // one, then a difference on top. For RectTransform the value goes from register only to I
        // | C and ends as P | C.
        int32_t expected = kClassCallbacksRegisterOnly;
        for (const Mark& mark : kMarks)
            expected = mark.id == entries[i].classID ? mark.callbacks : expected;
        for (const Mark& difference : kDifferences)
            expected = difference.id == entries[i].classID ? difference.callbacks : expected;
        EXPECT_EQ(expected, entries[i].callbacks) << entries[i].name;
    }
}

// Every concrete class is an instance, in C++, of exactly the listed classes
// it derives from in the registry, so a cast that trusts the registry
// (dynamic_object_cast) always agrees with the object's real type.
TEST(ClassList, EveryClassIsACppInstanceOfExactlyItsRegisteredBases)
{
    int32_t count = 0;
    const ClassListEntry* entries = GetClassList(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // An abstract class can't be produced, so it is skipped as the object under test. It still
        // takes part as a base in the inner loop.
        if (entries[i].isAbstract)
            continue;
        Object* object = Object::Produce(entries[i].classID, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(nullptr, object) << entries[i].name;
        // Tries the object against the full list, so unrelated classes are tested as well as the
        // bases.
        for (int32_t j = 0; j < count; ++j)
        {
            // Equality fails both for a C++ base that is missing and for one that the registry
            // doesn't know. A BoxCollider must be a Collider, a Component and an EditorExtension,
            // but not a Collider2D.
            EXPECT_EQ(IsDerivedFrom(entries[i].classID, entries[j].classID),
                      IsInstanceOfListedType(*object, entries[j].classID))
                << entries[i].name << " as " << entries[j].name;
        }
        // Object is not in the list, so the inner loop never covers it.
        EXPECT_TRUE(IsInstanceOfListedType(*object, kClassObject));
        Object::DestroySingleObject(object);
    }
}
