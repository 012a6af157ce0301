#include "Runtime/BaseClasses/GeneratedClassList.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PreloadData.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/Transform/Transform.h"

// X(id, name, base id, abstract, kind)
// kind: Own = the class's own code registers it; Plain / Global / Level /
// Comp / Behav / Xform = a stand-in instance class under EditorExtension /
// GlobalGameManager / LevelGameManager / Component / Behaviour / Transform
// (components must be Components in C++ too: game objects hold them as such;
// a class deriving from Behaviour in the registry must be one in C++, since
// dynamic_object_cast<Behaviour> trusts the registry) until the class's own
// code exists; Area = the class's own
// code lives in an area above this one, which declares its registration
// function below and is linked in (baseclasses depends on those areas).
#define TAVIX_BUILTIN_CLASSES(X)                                   \
    X(0, Object, -1, true, Own)                                    \
    X(1, GameObject, 18, false, Area)                              \
    X(2, Component, 18, false, Area)                               \
    X(3, LevelGameManager, 9, true, Own)                           \
    X(4, Transform, 2, false, Area)                                \
    X(5, TimeManager, 6, false, Own)                               \
    X(6, GlobalGameManager, 9, true, Own)                          \
    X(8, Behaviour, 2, true, Area)                                 \
    X(9, GameManager, 0, true, Own)                                \
    X(11, AudioManager, 6, false, Global)                          \
    X(13, InputManager, 6, false, Own)                             \
    X(18, EditorExtension, 0, false, Own)                          \
    X(19, Physics2DSettings, 6, false, Global)                     \
    X(20, Camera, 8, false, Behav)                                 \
    X(21, Material, 130, false, Plain)                             \
    X(25, Renderer, 2, true, Comp)                                 \
    X(27, Texture, 130, true, Plain)                               \
    X(28, Texture2D, 27, false, Plain)                             \
    X(30, GraphicsSettings, 6, false, Global)                      \
    X(43, Mesh, 130, false, Plain)                                 \
    X(47, QualitySettings, 6, false, Own)                          \
    X(48, Shader, 49, false, Plain)                                \
    X(49, TextAsset, 130, false, Plain)                            \
    X(50, Rigidbody2D, 2, false, Comp)                             \
    X(53, Collider2D, 8, true, Behav)                              \
    X(54, Rigidbody, 2, false, Comp)                               \
    X(55, PhysicsManager, 6, false, Global)                        \
    X(56, Collider, 2, true, Comp)                                 \
    X(61, BoxCollider2D, 53, false, Behav)                         \
    X(65, BoxCollider, 56, false, Comp)                            \
    X(74, AnimationClip, 207, false, Plain)                        \
    X(78, TagManager, 6, false, Own)                               \
    X(81, AudioListener, 180, false, Behav)                        \
    X(82, AudioSource, 180, false, Behav)                          \
    X(83, AudioClip, 271, false, Plain)                            \
    X(84, RenderTexture, 27, false, Plain)                         \
    X(89, Cubemap, 28, false, Plain)                               \
    X(91, AnimatorController, 93, false, Plain)                    \
    X(92, GUILayer, 8, false, Behav)                               \
    X(93, RuntimeAnimatorController, 130, true, Plain)             \
    X(94, ScriptMapper, 6, false, Global)                          \
    X(95, Animator, 320, false, Behav)                             \
    X(98, DelayedCallManager, 6, false, Own)                       \
    X(104, RenderSettings, 3, false, Level)                        \
    X(108, Light, 8, false, Behav)                                 \
    X(114, MonoBehaviour, 8, false, Behav)                         \
    X(115, MonoScript, 49, false, Plain)                           \
    X(116, MonoManager, 6, false, Global)                          \
    X(117, Texture3D, 27, false, Plain)                            \
    X(124, FlareLayer, 8, false, Behav)                            \
    X(128, Font, 130, false, Plain)                                \
    X(129, PlayerSettings, 6, false, Own)                          \
    X(130, NamedObject, 18, true, Area)                            \
    X(131, GUITexture, 133, false, Behav)                          \
    X(132, GUIText, 133, false, Behav)                             \
    X(133, GUIElement, 8, true, Behav)                             \
    X(141, BuildSettings, 6, false, Own)                           \
    X(142, AssetBundle, 130, false, Area)                          \
    X(147, ResourceManager, 6, false, Own)                         \
    X(148, NetworkView, 8, false, Behav)                           \
    X(149, NetworkManager, 6, false, Global)                       \
    X(150, PreloadData, 130, false, Own)                           \
    X(155, MasterServerInterface, 6, false, Global)                \
    X(157, LightmapSettings, 3, false, Level)                      \
    X(180, AudioBehaviour, 8, true, Behav)                         \
    X(198, ParticleSystem, 2, false, Comp)                         \
    X(199, ParticleSystemRenderer, 25, false, Comp)                \
    X(207, Motion, 130, true, Plain)                               \
    X(212, SpriteRenderer, 25, false, Comp)                        \
    X(213, Sprite, 130, false, Plain)                              \
    X(222, CanvasRenderer, 2, false, Comp)                         \
    X(223, Canvas, 8, false, Behav)                                \
    X(224, RectTransform, 4, false, Xform)                         \
    X(225, CanvasGroup, 8, false, Behav)                           \
    X(271, SampleClip, 130, false, Plain)                          \
    X(292, TavixAdsSettings, 6, false, Global)                     \
    X(300, RuntimeInitializeOnLoadManager, 6, false, Own)          \
    X(320, DirectorPlayer, 8, true, Behav)

// Defined in Runtime/GameObject and Runtime/Transform.
void RegisterGameObjectClasses_GameObject();
void RegisterGameObjectClasses_Component();
void RegisterGameObjectClasses_NamedObject();
void RegisterGameObjectClasses_Behaviour();
void RegisterTransformClass();
// Defined in Runtime/AssetBundles.
void RegisterAssetBundleClass();

namespace
{
// Classes whose ClassFlagQuery answers true.
constexpr bool HasClassFlag(ClassID classID)
{
    return classID == kClassTexture || classID == kClassTexture2D || classID == kClassRenderTexture ||
           classID == kClassCubemap || classID == kClassTexture3D || classID == kClassMesh ||
           classID == kClassAssetBundle || classID == kClassTagManager || classID == kClassResourceManager ||
           classID == kClassMonoScript || classID == kClassPreloadData || classID == kClassNetworkManager;
}

// Stand-in instance class of a registered class whose own code is not
// written yet: it answers its class ID and the class's fixed queries.
template<class CppBase, ClassID kClassID>
class BuiltinClassStandIn final : public CppBase
{
public:
    BuiltinClassStandIn(int32_t memoryLabel, int32_t creationMode) : CppBase(memoryLabel, creationMode) {}
    ClassID GetClassIDVirtual() const override { return kClassID; }
    bool ClassFlagQuery() const override { return HasClassFlag(kClassID); }
    bool IsScriptObjectQuery() const override { return kClassID == kClassMonoBehaviour; }

    static Object* Produce(int32_t memoryLabel, int32_t creationMode)
    {
        // The label is used for the allocation and also given to the object, because destruction
        // frees the memory under the label the object reports. The two must stay the same.
        return TAVIX_NEW(BuiltinClassStandIn, memoryLabel)(memoryLabel, creationMode);
    }
};

// C++ base of the behaviour stand-ins: a behaviour that joins no manager
// (it has no per-frame work until its class's own code exists).
class InertBehaviour : public Behaviour
{
public:
    InertBehaviour(int32_t memoryLabel, int32_t creationMode) : Behaviour(memoryLabel, creationMode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

template<ClassID kClassID>
void RegisterFromTable()
{
    RegisterBuiltinClassFromTable(kClassID);
}

// One row of the class table. It stays private to this file; callers outside see just the info
// part, through GetBuiltinClassTable.
struct BuiltinClassEntry
{
    BuiltinClassInfo info;
    ObjectFactoryFunction factory;
    // Size in bytes of the C++ instance class, or 0 in Area rows, whose own registration function
    // supplies the size.
    int32_t size;
    // Reached in two ways: as the callback added by RegisterGeneratedClassList, and directly when
    // a derived class finds this class missing as its base.
    ClassRegistrationFunction registerClass;
};

// Per kind: the C++ instance class, its factory and the registration function.
#define TAVIX_STANDIN_Plain(ID) BuiltinClassStandIn<EditorExtension, ID>
#define TAVIX_STANDIN_Global(ID) BuiltinClassStandIn<GlobalGameManager, ID>
#define TAVIX_STANDIN_Level(ID) BuiltinClassStandIn<LevelGameManager, ID>
#define TAVIX_STANDIN_Comp(ID) BuiltinClassStandIn<Component, ID>
// The C++ base is InertBehaviour whatever the registry says: BoxCollider2D has base 53
// (Collider2D) in its row, but its instance class derives straight from InertBehaviour. The
// registry's ancestry can thus be deeper than the C++ one.
#define TAVIX_STANDIN_Behav(ID) BuiltinClassStandIn<InertBehaviour, ID>
#define TAVIX_STANDIN_Xform(ID) BuiltinClassStandIn<Transform, ID>

#define TAVIX_FACTORY_Plain(ID, NAME, ABSTRACT) ((ABSTRACT) ? nullptr : &TAVIX_STANDIN_Plain(ID)::Produce)
#define TAVIX_FACTORY_Global(ID, NAME, ABSTRACT) ((ABSTRACT) ? nullptr : &TAVIX_STANDIN_Global(ID)::Produce)
#define TAVIX_FACTORY_Level(ID, NAME, ABSTRACT) ((ABSTRACT) ? nullptr : &TAVIX_STANDIN_Level(ID)::Produce)
#define TAVIX_FACTORY_Xform(ID, NAME, ABSTRACT) ((ABSTRACT) ? nullptr : &TAVIX_STANDIN_Xform(ID)::Produce)
#define TAVIX_FACTORY_Comp(ID, NAME, ABSTRACT) ((ABSTRACT) ? nullptr : &TAVIX_STANDIN_Comp(ID)::Produce)
#define TAVIX_FACTORY_Behav(ID, NAME, ABSTRACT) ((ABSTRACT) ? nullptr : &TAVIX_STANDIN_Behav(ID)::Produce)
// The abstract flag plays no part for Own rows; the class name is pasted into a macro name
// instead. An Own row without its TAVIX_OWN_FACTORY_ macro does not compile, so a forgotten line
// shows up at build time.
#define TAVIX_FACTORY_Own(ID, NAME, ABSTRACT) TAVIX_OWN_FACTORY_##NAME
// Null here does not mean abstract: GameObject is a concrete Area row. Its factory comes from its
// own registration function, so an Area class has to be registered through that function and not
// through RegisterBuiltinClassFromTable.
#define TAVIX_FACTORY_Area(ID, NAME, ABSTRACT) nullptr

#define TAVIX_SIZE_Plain(ID, NAME) int32_t(sizeof(TAVIX_STANDIN_Plain(ID)))
#define TAVIX_SIZE_Global(ID, NAME) int32_t(sizeof(TAVIX_STANDIN_Global(ID)))
#define TAVIX_SIZE_Level(ID, NAME) int32_t(sizeof(TAVIX_STANDIN_Level(ID)))
#define TAVIX_SIZE_Xform(ID, NAME) int32_t(sizeof(TAVIX_STANDIN_Xform(ID)))
#define TAVIX_SIZE_Comp(ID, NAME) int32_t(sizeof(TAVIX_STANDIN_Comp(ID)))
#define TAVIX_SIZE_Behav(ID, NAME) int32_t(sizeof(TAVIX_STANDIN_Behav(ID)))
#define TAVIX_SIZE_Own(ID, NAME) int32_t(sizeof(NAME))
#define TAVIX_SIZE_Area(ID, NAME) 0

#define TAVIX_REGISTER_Plain(ID, NAME) &RegisterFromTable<ID>
#define TAVIX_REGISTER_Global(ID, NAME) &RegisterFromTable<ID>
#define TAVIX_REGISTER_Level(ID, NAME) &RegisterFromTable<ID>
#define TAVIX_REGISTER_Xform(ID, NAME) &RegisterFromTable<ID>
#define TAVIX_REGISTER_Comp(ID, NAME) &RegisterFromTable<ID>
#define TAVIX_REGISTER_Behav(ID, NAME) &RegisterFromTable<ID>
#define TAVIX_REGISTER_Own(ID, NAME) TAVIX_OWN_REGISTER_##NAME
#define TAVIX_REGISTER_Area(ID, NAME) TAVIX_AREA_REGISTER_##NAME

// Own classes: Object has no factory; the rest use their own.
#define TAVIX_OWN_FACTORY_Object nullptr
// The factory column is read in one place, RegisterBuiltinClassFromTable. Own rows point their
// registration at the class's RegisterClass, so these values count only when that function is
// called with the ID of an Own class.
#define TAVIX_OWN_FACTORY_EditorExtension &EditorExtension::ProduceInstance
#define TAVIX_OWN_FACTORY_GameManager &GameManager::ProduceInstance
#define TAVIX_OWN_FACTORY_GlobalGameManager &GlobalGameManager::ProduceInstance
#define TAVIX_OWN_FACTORY_LevelGameManager &LevelGameManager::ProduceInstance
#define TAVIX_OWN_FACTORY_PreloadData &PreloadData::ProduceInstance
#define TAVIX_OWN_FACTORY_TagManager &TagManager::ProduceInstance
#define TAVIX_OWN_FACTORY_InputManager &InputManager::ProduceInstance
#define TAVIX_OWN_FACTORY_TimeManager &TimeManager::ProduceInstance
#define TAVIX_OWN_FACTORY_DelayedCallManager &DelayedCallManager::ProduceInstance
#define TAVIX_OWN_FACTORY_QualitySettings &QualitySettings::ProduceInstance
#define TAVIX_OWN_FACTORY_PlayerSettings &PlayerSettings::ProduceInstance
#define TAVIX_OWN_FACTORY_BuildSettings &BuildSettings::ProduceInstance
#define TAVIX_OWN_FACTORY_RuntimeInitializeOnLoadManager &RuntimeInitializeOnLoadManager::ProduceInstance
#define TAVIX_OWN_FACTORY_ResourceManager &ResourceManager::ProduceInstance

// The list gives name before base, while BuiltinClassInfo holds both IDs first, so the two swap
// places here. X(20, Camera, 8, false, Behav) becomes {{20, 8, "Camera", false}, Produce of
// BuiltinClassStandIn<InertBehaviour, 20>, the size of that class, &RegisterFromTable<20>}. The
// comma at the end separates the rows.
#define TAVIX_CLASS_ENTRY(ID, NAME, BASE, ABSTRACT, KIND)                                          \
    {{ID, BASE, #NAME, ABSTRACT}, TAVIX_FACTORY_##KIND(ID, NAME, ABSTRACT), TAVIX_SIZE_##KIND(ID, NAME), \
     TAVIX_REGISTER_##KIND(ID, NAME)},

// Object registers itself through its own no-argument RegisterClass.
void RegisterObjectClass()
{
    // RegisterClass also has a form with six arguments, used by RegisterBuiltinClassFromTable;
    // calling it from this wrapper picks the form without arguments and gives the table row a
    // plain function to point at.
    Object::RegisterClass();
}
#define TAVIX_OWN_REGISTER_Object &RegisterObjectClass
#define TAVIX_OWN_REGISTER_EditorExtension &EditorExtension::RegisterClass
#define TAVIX_OWN_REGISTER_GameManager &GameManager::RegisterClass
#define TAVIX_OWN_REGISTER_GlobalGameManager &GlobalGameManager::RegisterClass
#define TAVIX_OWN_REGISTER_LevelGameManager &LevelGameManager::RegisterClass
#define TAVIX_OWN_REGISTER_PreloadData &PreloadData::RegisterClass
#define TAVIX_OWN_REGISTER_TagManager &TagManager::RegisterClass
#define TAVIX_OWN_REGISTER_InputManager &InputManager::RegisterClass
#define TAVIX_OWN_REGISTER_TimeManager &TimeManager::RegisterClass
#define TAVIX_OWN_REGISTER_DelayedCallManager &DelayedCallManager::RegisterClass
#define TAVIX_OWN_REGISTER_QualitySettings &QualitySettings::RegisterClass
#define TAVIX_OWN_REGISTER_PlayerSettings &PlayerSettings::RegisterClass
#define TAVIX_OWN_REGISTER_BuildSettings &BuildSettings::RegisterClass
#define TAVIX_OWN_REGISTER_RuntimeInitializeOnLoadManager &RuntimeInitializeOnLoadManager::RegisterClass
#define TAVIX_OWN_REGISTER_ResourceManager &ResourceManager::RegisterClass

// The initialise / post-initialise / clean-up callbacks of classes that have them.
struct ClassCallbacks
{
    // Matched against the IDs of the class table; an entry whose ID has no row there is never
    // picked up.
    ClassID classID;
    // This and the next two may each be null; they are handed to the registry as they stand.
    ClassRegistrationFunction initialize;
    ClassRegistrationFunction postInitialize;
    ClassRegistrationFunction cleanup;
};
// InputManager is absent because RegisterGeneratedClassList adds it in a call of its own. An entry
// for it here would have no effect, as the loop skips its ID.
const ClassCallbacks kClassCallbacks[] = {
    {kClassPlayerSettings, &PlayerSettings::InitializeClass, &PlayerSettings::PostInitializeClass, nullptr},
    {kClassRuntimeInitializeOnLoadManager, &RuntimeInitializeOnLoadManager::InitializeClass, nullptr,
     &RuntimeInitializeOnLoadManager::CleanupClass},
    // Creates and deletes the four behaviour managers.
    {kClassBehaviour, &Behaviour::InitializeClass, nullptr, &Behaviour::CleanupClass},
};

// Classes of higher areas: their registration functions (each registers the
// class with its own factory and size, its bases first).
#define TAVIX_AREA_REGISTER_GameObject &RegisterGameObjectClasses_GameObject
#define TAVIX_AREA_REGISTER_Component &RegisterGameObjectClasses_Component
#define TAVIX_AREA_REGISTER_NamedObject &RegisterGameObjectClasses_NamedObject
#define TAVIX_AREA_REGISTER_Behaviour &RegisterGameObjectClasses_Behaviour
#define TAVIX_AREA_REGISTER_Transform &RegisterTransformClass
#define TAVIX_AREA_REGISTER_AssetBundle &RegisterAssetBundleClass

// Rows keep the order of the list. GetBuiltinClassTable promises ascending IDs, so a new row
// belongs at its place by number, not at the end.
const BuiltinClassEntry kBuiltinClasses[] = {TAVIX_BUILTIN_CLASSES(TAVIX_CLASS_ENTRY)};
const int32_t kBuiltinClassCount = int32_t(sizeof(kBuiltinClasses) / sizeof(kBuiltinClasses[0]));
// Adding or removing a row stops the build until this number follows. The 78 rows are Object plus
// the 77 classes that RegisterGeneratedClassList adds.
static_assert(sizeof(kBuiltinClasses) / sizeof(kBuiltinClasses[0]) == 78, "78 classes are registered in this build");

// Scans the rows in turn and returns null for an ID without one, such as 7, which lies between
// rows 6 and 8. The pointer leads into the constant table and stays valid for the whole run.
const BuiltinClassEntry* FindEntry(ClassID classID)
{
    for (const BuiltinClassEntry& entry : kBuiltinClasses)
    {
        if (entry.info.classID == classID)
            return &entry;
    }
    return nullptr;
}
}

void RegisterBuiltinClassFromTable(ClassID classID)
{
    const BuiltinClassEntry* entry = FindEntry(classID);
    // An ID outside the list is ignored without a message, and nothing is registered.
    if (entry == nullptr)
        return;
    const ClassID base = entry->info.baseClassID;
    // Climbs only while the base is missing: kClassIDNone marks a class without a base, and a base
    // the registry already knows is not registered again from here.
    if (base != kClassIDNone && Object::ClassIDToRTTI(base) == nullptr)
    {
        const BuiltinClassEntry* baseEntry = FindEntry(base);
        if (baseEntry != nullptr)
            baseEntry->registerClass();
    }
    // Must stay after the base step, so that the base is in the registry before a class names it.
    // The abstract flag is passed separately from the factory.
    Object::RegisterClass(classID, base, entry->info.name, entry->size, entry->factory, entry->info.isAbstract);
}

const BuiltinClassInfo* GetBuiltinClassTable(int32_t& count)
{
    // Callers get a copy of the info parts, because the rows themselves also hold the factory and
    // the registration function. The array is static, so the returned pointer outlives the call;
    // each call writes the same values again.
    static BuiltinClassInfo s_Infos[kBuiltinClassCount];
    for (int32_t i = 0; i < kBuiltinClassCount; ++i)
        s_Infos[i] = kBuiltinClasses[i].info;
    // The count is output only: whatever the caller had in it is overwritten.
    count = kBuiltinClassCount;
    return s_Infos;
}

void RegisterGeneratedClassList()
{
    // IDs ascend but bases may have higher ones: GameObject (1) comes before its base
    // EditorExtension (18). The order of the rows therefore does not ensure bases first; the
    // registration functions see to that themselves.
    for (const BuiltinClassEntry& entry : kBuiltinClasses)
    {
        // Object is left out as the root that registers itself, and InputManager because it is
        // added after the loop with its own callbacks; without this test it would be added twice.
        // That leaves 76 classes for the loop and one for the last call.
        if (entry.info.classID == kClassObject || entry.info.classID == kClassInputManager)
            continue;
        // Stays null for a class without an entry in kClassCallbacks, which is the case for most
        // rows. The search runs to the end of the array, so with two entries for one ID the later
        // one would win.
        const ClassCallbacks* callbacks = nullptr;
        for (const ClassCallbacks& candidate : kClassCallbacks)
        {
            if (candidate.classID == entry.info.classID)
                callbacks = &candidate;
        }
        // PlayerSettings passes an initialise and a post-initialise callback with a null clean-up,
        // Behaviour passes initialise and clean-up with a null between them, and Camera, having no
        // entry, passes three nulls.
        AddClassRegistrationCallbacks(entry.info.classID, entry.registerClass,
                                      callbacks != nullptr ? callbacks->initialize : nullptr,
                                      callbacks != nullptr ? callbacks->postInitialize : nullptr,
                                      callbacks != nullptr ? callbacks->cleanup : nullptr);
    }
    // Classes with class callbacks of their own.
    AddClassRegistrationCallbacks(kClassInputManager, &InputManager::RegisterClass, &InputManagerInitializeClass,
                                  nullptr, &InputManagerCleanupClass);
}
