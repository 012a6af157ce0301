/*
 * Turns one macro table of engine classes into compile-time checks, a map from class ID to C++
 * type, a constant runtime table and a type test, so these four cannot drift apart. At start-up,
 * RegisterClassList first lets every area add its classes, then walks the runtime table to add
 * placeholder rows and to log where areas and table disagree. A placeholder row gets its class
 * from a template that takes its C++ base from the same map, so its inheritance follows the listed
 * base ID. The registration functions stored here are only handed over at that point; calling them
 * belongs to the later class registration step, which must therefore come after RegisterClassList.
 */
#include "Runtime/Player/ClassList/ClassList.h"

#include <cstdio>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Logging/LogAssert.h"

// Each area's registration function, and the headers of the classes its
// rows below name (a placeholder's C++ base is the C++ type of its base).
#include "Runtime/Advertisements/AdvertisementsClasses.h"
#include "Runtime/Advertisements/TavixAdsSettings.h"
#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundlesClasses.h"
#include "Runtime/Audio/AudioClasses.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/BaseClassesClasses.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameCodeClasses.h"
#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectClasses.h"
#include "Runtime/GameObject/NamedObject.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/MaterialsClasses.h"
#include "Runtime/Input/InputClasses.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/LightingClasses.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Mono/MonoClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkClasses.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/PersistentManager/PersistentManagerClasses.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DClasses.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Director/Animator/Animator.h"
#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/Director/Controller/RuntimeAnimatorController.h"
#include "Runtime/Director/DirectorClasses.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Effects/EffectsClasses.h"
#include "Runtime/Effects/Flare.h"
#include "Runtime/Effects/FlareLayer.h"
#include "Runtime/GI/GIClasses.h"
#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/GraphicsSettings/GraphicsSettings.h"
#include "Runtime/GraphicsSettings/GraphicsSettingsClasses.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Renderer/RendererClasses.h"
#include "Runtime/PersistentManager/PreloadData.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/Resources/ResourcesClasses.h"
#include "Runtime/Scripting/ScriptingAreaClasses.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Settings/SettingsClasses.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/IMGUI/IMGUIClasses.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshClasses.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemClasses.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TexturesClasses.h"
#include "Runtime/Time/TimeClasses.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformClasses.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIClasses.h"

// The UI classes live in their namespace; the rows name them unqualified.
using UI::Canvas;
using UI::CanvasGroup;
using UI::CanvasRenderer;

namespace
{
// RegisterClassList calls these in array order. An area left out here still compiles: its AREA
// rows are then logged as not registered, unless something else registered those classes.
const ClassRegistrationFunction kAreaRegistrations[] = {
    &RegisterBaseClassesClasses, &RegisterGameObjectClasses,   &RegisterTransformClasses,
    &RegisterTimeClasses,        &RegisterInputClasses,        &RegisterSettingsClasses,
    &RegisterResourcesClasses,   &RegisterGameCodeClasses,     &RegisterPersistentManagerClasses,
    &RegisterAssetBundlesClasses, &RegisterScriptingClasses, &RegisterMonoClasses,
    &RegisterShadersClasses,     &RegisterMaterialsClasses,   &RegisterTexturesClasses,
    &RegisterPhysics2DClasses,   &RegisterPhysicsClasses,      &RegisterCameraClasses,       &RegisterTextRenderingClasses,
    &RegisterUIClasses,          &RegisterRendererClasses,     &RegisterMeshClasses,         &RegisterAudioClasses,
    &RegisterGIClasses,          &RegisterGraphicsSettingsClasses, &RegisterDirectorClasses,
    &RegisterParticleSystemClasses, &RegisterAnimationClasses, &RegisterAdvertisementsClasses,
    &RegisterNetworkClasses,
    &RegisterLightingClasses,
    &RegisterIMGUIClasses,
    &RegisterEffectsClasses,
};
}

// Every class of the build, in registration-list order:
// AREA(id, name, base id, abstract, callbacks): the class's area registers it;
// PLACEHOLDER(id, name, base id, abstract, callbacks): registered here until its code exists.
// callbacks: the start-up callbacks beside register the class may supply
// (None, I initialise, C clean-up, IC initialise and clean-up, PC
// post-initialise and clean-up, IPC all three). Three rows name callbacks
// their code needs: Shader frees its built-in shaders and queues at clean-up;
// Mesh installs its upload after a lost device context at initialisation
// and takes it back at clean-up;
// RectTransform registers its field rename and message handler at
// post-initialisation (a placeholder supplies no callbacks).
#define TAVIX_CLASS_LIST(AREA, PLACEHOLDER)                    \
    AREA(142, AssetBundle, 130, false, None)                   \
    AREA(130, NamedObject, 18, true, None)                     \
    AREA(18, EditorExtension, 0, false, None)                  \
    AREA(43, Mesh, 130, false, IC)                             \
    AREA(25, Renderer, 2, true, IPC)                           \
    AREA(2, Component, 18, false, None)                        \
    AREA(131, GUITexture, 133, false, IC)                      \
    AREA(133, GUIElement, 8, true, None)                       \
    AREA(8, Behaviour, 2, true, IC)                            \
    AREA(92, GUILayer, 8, false, IC)                           \
    AREA(27, Texture, 130, true, IC)                           \
    AREA(28, Texture2D, 27, false, IC)                         \
    AREA(84, RenderTexture, 27, false, None)                   \
    AREA(148, NetworkView, 8, false, IC)                       \
    AREA(224, RectTransform, 4, false, PC)                     \
    AREA(4, Transform, 2, false, None)                         \
    AREA(48, Shader, 49, false, C)                             \
    AREA(49, TextAsset, 130, false, None)                      \
    AREA(21, Material, 130, false, IC)                         \
    AREA(213, Sprite, 130, false, None)                        \
    AREA(212, SpriteRenderer, 25, false, IC)                   \
    AREA(20, Camera, 8, false, IC)                             \
    AREA(114, MonoBehaviour, 8, false, IC)                     \
    AREA(108, Light, 8, false, IC)                             \
    AREA(215, ReflectionProbe, 8, false, None)                 \
    AREA(1, GameObject, 18, false, IC)                         \
    AREA(198, ParticleSystem, 2, false, IC)                    \
    AREA(54, Rigidbody, 2, false, IC)                          \
    AREA(56, Collider, 2, true, IC)                            \
    AREA(50, Rigidbody2D, 2, false, IC)                        \
    AREA(53, Collider2D, 8, true, IC)                          \
    AREA(83, AudioClip, 271, false, IC)                        \
    AREA(271, SampleClip, 130, false, IC)                      \
    AREA(82, AudioSource, 180, false, IC)                      \
    AREA(180, AudioBehaviour, 8, true, None)                   \
    AREA(95, Animator, 320, false, IC)                         \
    AREA(320, DirectorPlayer, 8, true, None)                   \
    AREA(132, GUIText, 133, false, None)                       \
    AREA(128, Font, 130, false, IC)                            \
    AREA(223, Canvas, 8, false, IC)                            \
    AREA(225, CanvasGroup, 8, false, IC)                       \
    AREA(222, CanvasRenderer, 2, false, IC)                    \
    AREA(61, BoxCollider2D, 53, false, None)                   \
    AREA(65, BoxCollider, 56, false, None)                     \
    AREA(93, RuntimeAnimatorController, 130, true, None)       \
    AREA(150, PreloadData, 130, false, None)                   \
    AREA(89, Cubemap, 28, false, None)                         \
    AREA(117, Texture3D, 27, false, None)                      \
    AREA(3, LevelGameManager, 9, true, None)                   \
    AREA(9, GameManager, 0, true, None)                        \
    AREA(5, TimeManager, 6, false, None)                       \
    AREA(6, GlobalGameManager, 9, true, None)                  \
    AREA(11, AudioManager, 6, false, IC)                       \
    AREA(13, InputManager, 6, false, IC)                       \
    AREA(19, Physics2DSettings, 6, false, IC)                  \
    AREA(30, GraphicsSettings, 6, false, IC)                   \
    AREA(47, QualitySettings, 6, false, IC)                    \
    AREA(55, PhysicsManager, 6, false, IC)                     \
    AREA(74, AnimationClip, 207, false, IC)             \
    AREA(207, Motion, 130, true, None)                  \
    AREA(78, TagManager, 6, false, None)                       \
    AREA(81, AudioListener, 180, false, IC)                    \
    AREA(91, AnimatorController, 93, false, IC)                \
    AREA(94, ScriptMapper, 6, false, None)                     \
    AREA(98, DelayedCallManager, 6, false, None)               \
    AREA(104, RenderSettings, 3, false, IPC)                   \
    AREA(115, MonoScript, 49, false, None)                     \
    AREA(116, MonoManager, 6, false, None)                     \
    AREA(121, Flare, 130, false, None)                         \
    AREA(124, FlareLayer, 8, false, IC)                        \
    AREA(129, PlayerSettings, 6, false, IPC)                   \
    AREA(141, BuildSettings, 6, false, None)                   \
    AREA(147, ResourceManager, 6, false, None)                 \
    AREA(149, NetworkManager, 6, false, IC)                    \
    AREA(155, MasterServerInterface, 6, false, None)           \
    AREA(157, LightmapSettings, 3, false, None)                \
    AREA(199, ParticleSystemRenderer, 25, false, I)            \
    AREA(292, TavixAdsSettings, 6, false, IC)                  \
    AREA(300, RuntimeInitializeOnLoadManager, 6, false, IC)

namespace
{
// An area class's code must agree with its row.
#define TAVIX_CHECK_AREA_ROW(ID, NAME, BASE, ABSTRACT, CALLBACKS)                                  \
    static_assert(NAME::GetClassIDStatic() == (ID), #NAME " has another class ID in its code"); \
    static_assert(NAME::Super::GetClassIDStatic() == (BASE), #NAME "'s C++ base is not its listed base");
// A placeholder's name appears only as text and need not exist as a C++ type, so there is nothing
// to check and the row expands to nothing.
#define TAVIX_NO_CHECK(ID, NAME, BASE, ABSTRACT, CALLBACKS)
// Expands to two static_asserts per AREA row, so a wrong ID or base stops the build. For AREA(43,
// Mesh, 130, false, IC), Mesh must report 43 and its Super must report 130.
TAVIX_CLASS_LIST(TAVIX_CHECK_AREA_ROW, TAVIX_NO_CHECK)

// The callback marks of the rows.
constexpr int32_t kCallbacksNone = kClassCallbacksRegisterOnly;
// The row macros paste a row's mark onto kCallbacks, so IC becomes kCallbacksIC. A new combination
// of marks needs a constant here with exactly that spelling.
constexpr int32_t kCallbacksI = kClassCallbackInitialize;
constexpr int32_t kCallbacksC = kClassCallbackCleanup;
constexpr int32_t kCallbacksIC = kClassCallbackInitialize | kClassCallbackCleanup;
constexpr int32_t kCallbacksPC = kClassCallbackPostInitialize | kClassCallbackCleanup;
constexpr int32_t kCallbacksIPC = kClassCallbackInitialize | kClassCallbackPostInitialize | kClassCallbackCleanup;


// The C++ type of each listed class (and of Object).
template<ClassID kClassID>
struct ListedType;
// Object has no row in the list, yet rows such as EditorExtension and GameManager name it as their
// base, so its entry in the map is written by hand.
template<>
struct ListedType<kClassObject>
{
    typedef Object Type;
};

// Declared ahead because the two depend on each other: the map below names this template for
// placeholder rows, while the template's own base class is looked up in that map.
template<ClassID kClassID, ClassID kBaseClassID>
class PlaceholderClass;

// An AREA row maps its ID to the real class, which is why its header must be included above.
#define TAVIX_AREA_TYPE(ID, NAME, BASE, ABSTRACT, CALLBACKS) \
    template<>                                    \
    struct ListedType<ID>                         \
    {                                             \
        typedef NAME Type;                        \
    };
// Both template arguments come from the row, so each placeholder ID gets a distinct C++ type that
// dynamic_cast can tell apart from the others.
#define TAVIX_PLACEHOLDER_TYPE(ID, NAME, BASE, ABSTRACT, CALLBACKS) \
    template<>                                           \
    struct ListedType<ID>                                \
    {                                                    \
        typedef PlaceholderClass<ID, BASE> Type;         \
    };
// Rows may stand in any order, since a base is looked up by ID and only once a placeholder is
// instantiated: AssetBundle (142) can precede its base NamedObject (130). Two rows with the same
// ID would define one specialization twice and fail to compile.
TAVIX_CLASS_LIST(TAVIX_AREA_TYPE, TAVIX_PLACEHOLDER_TYPE)

// A behaviour with no per-frame work: the C++ base of placeholders listed
// under Behaviour, which join no manager until their own code exists.
class InertBehaviour : public Behaviour
{
public:
    InertBehaviour(int32_t memoryLabel, int32_t creationMode) : Behaviour(memoryLabel, creationMode) {}
    // Joining and leaving are both emptied, so neither ever touches a manager on behalf of an
    // object that was not added to one.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// A renderer whose drawing code does not exist yet: never renderable, so it
// never enters the renderer scene.
class InertRenderer : public Renderer
{
public:
    // Also adapts the constructor: Renderer takes three arguments, while PlaceholderClass passes
    // just a memory label and a creation mode to whatever base it gets.
    InertRenderer(int32_t memoryLabel, int32_t creationMode) : Renderer(0, memoryLabel, creationMode)
    {
        // Done in the constructor, so there is no moment at which a finished instance is still
        // renderable.
        SetRenderable(false);
    }
    void Render(int32_t, const VertexChannelBindings&) override {}
    // There is no geometry to measure, so the local bounds are set to a zero-sized box at the
    // origin rather than left as they were.
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)); }
};

// A GUI element whose drawing code does not exist yet: draws nothing and
// covers no pixels.
class InertGUIElement : public GUIElement
{
public:
    InertGUIElement(int32_t memoryLabel, int32_t creationMode) : GUIElement(memoryLabel, creationMode) {}
    void RenderGUIElement(const Rectf&) override {}
    // The result ignores the rectangle passed in, so the covered area is empty for any viewport.
    Rectf GetScreenRect(const Rectf&) override { return Rectf(0.0f, 0.0f, 0.0f, 0.0f); }
};

// Chooses the C++ base for a placeholder. The general case keeps the listed type; the
// specializations below swap in an inert subclass. The match is on the exact type: a row with base
// 8 gets InertBehaviour in place of Behaviour, but one with base 180 gets AudioBehaviour itself,
// because specializations do not extend to derived classes. Such a row takes on whatever manager
// behaviour AudioBehaviour has.
template<class T>
struct PlaceholderBase
{
    typedef T Type;
};
template<>
struct PlaceholderBase<Renderer>
{
    typedef InertRenderer Type;
};
template<>
struct PlaceholderBase<Behaviour>
{
    typedef InertBehaviour Type;
};
template<>
struct PlaceholderBase<GUIElement>
{
    typedef InertGUIElement Type;
};

// A listed class without code of its own: it answers its class ID and the
// class's fixed queries, and transfers what its C++ base transfers.
template<ClassID kClassID, ClassID kBaseClassID>
class PlaceholderClass : public PlaceholderBase<typename ListedType<kBaseClassID>::Type>::Type
{
    typedef typename PlaceholderBase<typename ListedType<kBaseClassID>::Type>::Type Base;

public:
    // Whatever type is chosen as the base must be constructible from these two arguments; a base
    // with another constructor needs an adapter as InertRenderer is for Renderer.
    PlaceholderClass(int32_t memoryLabel, int32_t creationMode) : Base(memoryLabel, creationMode) {}
    // Overrides the base's answer, so an object reports its own row's ID even when it derives from
    // an area class or another placeholder.
    ClassID GetClassIDVirtual() const override { return kClassID; }
    // The classes whose ClassFlagQuery answers true.
    bool ClassFlagQuery() const override
    {
        // The answer depends on this class's own ID alone and does not ask the base. A placeholder
        // listed under Texture with an ID not named here answers false, although its base's ID is
        // in the list.
        return kClassID == kClassTexture || kClassID == kClassTexture2D || kClassID == kClassRenderTexture ||
               kClassID == kClassCubemap || kClassID == kClassTexture3D || kClassID == kClassMesh ||
               kClassID == kClassAssetBundle || kClassID == kClassTagManager || kClassID == kClassResourceManager ||
               kClassID == kClassMonoScript || kClassID == kClassPreloadData || kClassID == kClassNetworkManager;
    }
    bool IsScriptObjectQuery() const override { return kClassID == kClassMonoBehaviour; }

    // The factory handed to the registry. Its address is taken in RegisterPlaceholder even for
    // abstract rows, so the template is compiled for them too, and every placeholder must be a
    // concrete C++ type whatever its abstract flag says.
    static Object* Produce(int32_t memoryLabel, int32_t creationMode)
    {
        // The label is used twice: to allocate the memory, and as a constructor argument for the
        // object itself.
        return TAVIX_NEW(PlaceholderClass, memoryLabel)(memoryLabel, creationMode);
    }
};

// Keeps the registration function next to the public entry. GetClassList copies out only the
// entry, so the function pointer stays private to this file.
struct ListedClass
{
    ClassListEntry entry;
    ClassRegistrationFunction registerClass;
};

// Declared before the table because placeholder rows store its address, while its body searches
// that same table.
template<ClassID kClassID, ClassID kBaseClassID>
void RegisterPlaceholder();

// The initializers follow the field order of ClassListEntry, so base comes before name, unlike in
// the row. AREA(43, Mesh, 130, false, IC) becomes {{43, 130, "Mesh", false, false, kCallbacksIC},
// &Mesh::RegisterClass}. Reordering the struct's fields means changing both row macros.
#define TAVIX_AREA_ROW(ID, NAME, BASE, ABSTRACT, CALLBACKS) \
    {{ID, BASE, #NAME, ABSTRACT, false, kCallbacks##CALLBACKS}, &NAME::RegisterClass},
// Differs from an area row in two places: the placeholder flag is true, and the function is an
// instance of RegisterPlaceholder made for this ID and base.
#define TAVIX_PLACEHOLDER_ROW(ID, NAME, BASE, ABSTRACT, CALLBACKS) \
    {{ID, BASE, #NAME, ABSTRACT, true, kCallbacks##CALLBACKS}, &RegisterPlaceholder<ID, BASE>},
// Both the entries and the name literals have static storage, so pointers into this table and the
// names copied from it stay valid for the whole run.
const ListedClass kListedClasses[] = {TAVIX_CLASS_LIST(TAVIX_AREA_ROW, TAVIX_PLACEHOLDER_ROW)};
const int32_t kListedClassCount = int32_t(sizeof(kListedClasses) / sizeof(kListedClasses[0]));
// Adding or removing a row means changing this number too, which catches a row dropped or added by
// accident. Object is not counted, as it has no row.
static_assert(sizeof(kListedClasses) / sizeof(kListedClasses[0]) == 79, "79 classes are listed in this build");

// The base first, as every registration function does. (Only placeholder
// rows instantiate this, and a build may list none: what it alone uses lives
// inside it.)
template<ClassID kClassID, ClassID kBaseClassID>
void RegisterPlaceholder()
{
    // A linear search returning a pointer into the static table, or null for an ID without a row.
    // Object is such an ID, which is why it is handled separately below.
    const auto findListedClass = [](ClassID classID) -> const ListedClass* {
        for (const ListedClass& listed : kListedClasses)
        {
            if (listed.entry.classID == classID)
                return &listed;
        }
        return nullptr;
    };
    // Skipped when the base is already known, so several classes can share a base without
    // registering it again. Otherwise the base's own function runs first; if the base is a
    // placeholder, that is another instance of this template, and the climb repeats until it meets
    // a registered class or Object.
    if (Object::ClassIDToRTTI(kBaseClassID) == nullptr)
    {
        if (kBaseClassID == kClassObject)
            Object::RegisterClass();
        else if (const ListedClass* base = findListedClass(kBaseClassID))
            base->registerClass();
    }
    // Used without a null test: this function is instantiated from a row carrying kClassID, so the
    // search is bound to find that row.
    const ClassListEntry& entry = findListedClass(kClassID)->entry;
    // The recorded size is that of the placeholder type, not of a future real class. An abstract
    // class gets a null factory, so the registry holds nothing to create an instance with.
    Object::RegisterClass(kClassID, kBaseClassID, entry.name, int32_t(sizeof(PlaceholderClass<kClassID, kBaseClassID>)),
                          entry.isAbstract ? nullptr : &PlaceholderClass<kClassID, kBaseClassID>::Produce,
                          entry.isAbstract);
}

// Both values are always passed on, so a format must take the class ID first with %d and then the
// name with %s.
void LogListError(const char* format, ClassID classID, const char* name = "")
{
    // snprintf cuts a message that does not fit and still terminates it, so at most 255 characters
    // reach the log.
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), format, classID, name);
    ErrorString(buffer);
}
}

// The order matters: the checks ask what has been registered so far, so they mean something only
// after every area has run. Disagreements are logged and the walk goes on, so one start-up reports
// all of them.
void RegisterClassList()
{
    for (ClassRegistrationFunction registerArea : kAreaRegistrations)
        registerArea();

    // Indexed directly by class ID, so every row's ID must lie from 0 to kClassIDCount - 1;
    // nothing checks this before the write below.
    bool listed[kClassIDCount] = {};
    for (const ListedClass& row : kListedClasses)
    {
        // Marked before any check, so a row that fails one is not reported again by the second
        // loop as missing from the list.
        listed[row.entry.classID] = true;
        if (row.entry.isPlaceholder)
            AddClassRegistrationCallbacks(row.entry.classID, row.registerClass, nullptr, nullptr, nullptr);
        else if (!HasClassRegistrationCallbacks(row.entry.classID))
            LogListError("Class %d (%s) is listed as its area's, but its area did not register it.",
                         row.entry.classID, row.entry.name);
        else if ((GetClassRegistrationCallbackKinds(row.entry.classID) & ~row.entry.callbacks) != 0)
            LogListError("Class %d (%s) supplies a start-up callback its row in the class list does not name.",
                         row.entry.classID, row.entry.name);
    }
    // The opposite direction: finds classes an area registered that have no row. Placeholders
    // added by the loop above are already marked as listed, so they do not show up here.
    for (ClassID classID = 0; classID < kClassIDCount; ++classID)
    {
        if (!listed[classID] && HasClassRegistrationCallbacks(classID))
            LogListError("Class %d%s is registered by its area but missing from the class list.", classID);
    }
}

// Copies the entries into one static array shared by all callers. Every call rewrites it with the
// same values, so pointers from earlier calls stay valid and the caller frees nothing. The
// rewriting is not synchronized, so calls should stay on one thread.
const ClassListEntry* GetClassList(int32_t& count)
{
    static ClassListEntry s_Entries[kListedClassCount];
    for (int32_t i = 0; i < kListedClassCount; ++i)
        s_Entries[i] = kListedClasses[i].entry;
    // Purely an output: the value the caller passes in is not read.
    count = kListedClassCount;
    return s_Entries;
}

// Asks C++ itself through dynamic_cast rather than the registry, which makes it an independent
// check on the registered bases. Derived types count: a Texture2D passes for 28, for its base
// Texture (27) and for NamedObject (130), but not for Transform (4).
bool IsInstanceOfListedType(const Object& object, ClassID classID)
{
// Serves both kinds of row, because ListedType already gives the real class or the placeholder
// type for the ID.
#define TAVIX_CAST_CASE(ID, NAME, BASE, ABSTRACT, CALLBACKS) \
    case ID:                                      \
        return dynamic_cast<const ListedType<ID>::Type*>(&object) != nullptr;
    switch (classID)
    {
    // Object has no row, so without this case it would fall to the default and be answered with
    // false.
    case kClassObject:
        return true;
    TAVIX_CLASS_LIST(TAVIX_CAST_CASE, TAVIX_CAST_CASE)
    default:
        // An ID outside the list has no C++ type to test against, so no object counts as an
        // instance of it.
        return false;
    }
#undef TAVIX_CAST_CASE
}
