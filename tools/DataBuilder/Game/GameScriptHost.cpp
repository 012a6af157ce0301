/*
 * Runs C# scene code inside the data builder and gives it native functions to build with.
 * StartRuntime hooks the table of internal calls into the script runtime; Attach then supplies the
 * builder, resource table and asset lookup, and SetCurrentFile names the file new objects go to.
 * RunSceneCode enters the scripts, whose calls come back into the Build functions, and these work
 * on the static state kept here. A failed call can raise one lasting flag instead of stopping the
 * scripts. FinishObjects has to run before Detach, because it still needs the builder and the list
 * of objects.
 */
#include "tools/DataBuilder/Game/GameScriptHost.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Serialize/VersionedRead.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"

namespace GameScriptHost
{
namespace
{
const char* const kSceneAssembly = "TavixGameScenes.dll";
const char* const kSceneNamespace = "TavixGameScenes";

// Borrowed, like the resource table below: Attach sets both and Detach clears them, so the caller
// has to keep them alive in between.
PlayerDataBuilder* s_Builder = nullptr;
ResourceManager* s_Resources = nullptr;
// May be empty. Calling an empty std::function throws, so each use tests it first.
AssetLookup s_Assets;
// Attach leaves this alone and Detach clears it, so the file may be chosen before or after
// attaching. While it is empty, Ready refuses.
std::string s_File;
// Once raised it stays up until the next Attach. Detach does not lower it, so HasFailed still
// answers after the build is detached.
bool s_Failed = false;
// Every game object made for the scripts, in the order made, and the active
// flag each is to be stored with.
std::vector<GameObject*> s_Objects;
// Keyed by instance ID. BuildNewObject adds an entry for each object it puts in s_Objects, so the
// lookup in FinishObjects finds one for each of them.
std::map<InstanceID, bool> s_StoredActive;

// Guards the calls that place something in the current file, which need both a builder and a file
// name. A refusal already fails the build, so the caller only has to return.
bool Ready(const char* call)
{
    if (s_Builder != nullptr && !s_File.empty())
        return true;
    ErrorString(FormatString("GameBuild.%s: no build is running.", call));
    s_Failed = true;
    return false;
}

// The native object of a wrapper argument, or null with the build failed.
template<class T>
T* Required(ScriptingObject* wrapper, const char* call)
{
    // Null is turned into a build failure here. Calls with an optional argument use the lenient
    // lookup directly and accept null.
    T* native = GetNativeObjectLenient<T>(wrapper);
    if (native == nullptr)
    {
        ErrorString(FormatString("GameBuild.%s: a required object is missing.", call));
        s_Failed = true;
    }
    return native;
}

// Takes the class ID from T itself, so the component asked for and the type cast to cannot drift
// apart. A null from the builder stays null through the cast, and the callers test for it. Needs
// an attached builder.
template<class T>
T* AddNative(GameObject* gameObject)
{
    return static_cast<T*>(s_Builder->AddComponent(gameObject, T::GetClassIDStatic()));
}

ColorRGBAf ColorOf(float r, float g, float b, float a) { return ColorRGBAf(r, g, b, a); }

// ---- TavixGameScenes.GameBuild ----

void BuildFail(ScriptingString* message)
{
    // Nothing is thrown back to the script, which runs on after this call; RunSceneCode returns
    // false once the script has ended.
    ErrorString(("Game data: " + ScriptingStringToUTF8(message)).c_str());
    s_Failed = true;
}

// Makes the object in the current file and records it for FinishObjects. The rect flag picks the
// kind of transform at creation. The script gets the wrapper of the native object, which it can
// hand to the Add calls.
ScriptingObject* BuildNewObject(ScriptingString* name, ScriptingObject* parent, ScriptingBool rect)
{
    if (!Ready("NewObject"))
        return nullptr;
    // A parent is optional: null is passed on to the builder without an error.
    GameObject* parentObject = GetNativeObjectLenient<GameObject>(parent);
    const std::string text = ScriptingStringToUTF8(name);
    GameObject* gameObject =
        s_Builder->AddGameObject(s_File, text.c_str(), parentObject, rect ? kClassRectTransform : kClassTransform);
    if (gameObject == nullptr)
    {
        s_Failed = true;
        return nullptr;
    }
    s_Objects.push_back(gameObject);
    // Objects are stored active unless SetStoredActive says otherwise before FinishObjects runs.
    s_StoredActive[gameObject->GetInstanceID()] = true;
    return GetOrCreateScriptingWrapper(gameObject);
}

// Only records the flag; the object itself is not touched until FinishObjects. The last call for
// an object wins, and an entry for an object that BuildNewObject did not make has no effect, as
// FinishObjects walks s_Objects alone.
void BuildSetStoredActive(ScriptingObject* gameObject, ScriptingBool active)
{
    if (GameObject* native = Required<GameObject>(gameObject, "SetStoredActive"))
        s_StoredActive[native->GetInstanceID()] = active != 0;
}

// Lets the scripts switch files themselves, with the same effect as SetCurrentFile. Objects
// already made keep their file, because FinishObjects asks the builder for each object's own
// placement.
void BuildSetFile(ScriptingString* fileName) { s_File = ScriptingStringToUTF8(fileName); }

ScriptingObject* BuildAsset(ScriptingString* kind, ScriptingString* name)
{
    const std::string k = ScriptingStringToUTF8(kind), n = ScriptingStringToUTF8(name);
    // An empty lookup and an unknown name end the same way: an error with the kind and name, a
    // failed build and null for the script.
    Object* object = s_Assets ? s_Assets(k, n) : nullptr;
    if (object == nullptr)
    {
        ErrorString(FormatString("GameBuild.Asset: there is no %s named \"%s\".", k.c_str(), n.c_str()));
        s_Failed = true;
        return nullptr;
    }
    return GetOrCreateScriptingWrapper(object);
}

// Lists an object in the resource table under a path. Without a table the call fails the build,
// even when the object is valid.
void BuildAddResource(ScriptingString* path, ScriptingObject* object)
{
    Object* native = Required<Object>(object, "AddResource");
    if (native == nullptr || s_Resources == nullptr)
    {
        s_Failed = true;
        return;
    }
    std::string key = ScriptingStringToUTF8(path);
    // Keys are kept in lower case, so "UI/Panel" is listed as "ui/panel" and paths that differ
    // only in ASCII case share one key.
    ToLowerASCII(key);
    s_Resources->AddResource(key, PPtr<Object>(native));
}

// Produces a script asset that describes a managed class and places it in the current file. The
// names come from the class itself, so the asset follows a rename in the C# code.
void BuildAddScript(ScriptingSystemType* type)
{
    ScriptingClass* klass = type != nullptr ? ScriptingClassFromSystemType(type) : nullptr;
    if (klass == nullptr || !Ready("AddScript"))
    {
        s_Failed = true;
        return;
    }
    MonoScript* script = s_Builder->Produce<MonoScript>();
    if (script == nullptr)
    {
        s_Failed = true;
        return;
    }
    script->SetName(ScriptingClassGetName(klass));
    // The assembly is stored with its extension: a class from an assembly named Game gets
    // "Game.dll".
    script->Init("", ScriptingClassGetName(klass), ScriptingClassGetNamespace(klass),
                 AppendPathNameExtension(ScriptingClassGetAssemblyName(klass), "dll"), false);
    script->SetClass(klass);
    // Zero from Place means that the object got no place in the file.
    if (s_Builder->Place(s_File, script) == 0)
        s_Failed = true;
}

ScriptingObject* BuildAddSpriteRenderer(ScriptingObject* gameObject, ScriptingObject* sprite, ScriptingObject* material,
                                        int32_t sortingLayerID, int32_t order, float r, float g, float b, float a)
{
    // Both arguments are resolved before either is tested, so a call that lacks both logs two
    // errors.
    GameObject* go = Required<GameObject>(gameObject, "AddSpriteRenderer");
    Material* mat = Required<Material>(material, "AddSpriteRenderer");
    if (go == nullptr || mat == nullptr)
        return nullptr;
    SpriteRenderer* renderer = AddNative<SpriteRenderer>(go);
    if (renderer == nullptr)
        return nullptr;
    // The count comes first so that slot 0 exists when the material is set.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>::FromInstanceID(mat->GetInstanceID()), 0);
    // The sprite is optional; without one the renderer keeps the sprite it was created with.
    if (Sprite* native = GetNativeObjectLenient<Sprite>(sprite))
        renderer->SetSprite(native->GetInstanceID());
    renderer->SetSortingLayerID(sortingLayerID);
    renderer->SetSortingOrder(order);
    renderer->SetColor(ColorOf(r, g, b, a));
    return GetOrCreateScriptingWrapper(renderer);
}

// Adds an orthographic camera with fixed clip planes at 0.3 and 100. The background colour takes
// no alpha from the script and is stored opaque.
ScriptingObject* BuildAddCamera(ScriptingObject* gameObject, float orthographicSize, float r, float g, float b, float depth,
                                int32_t clearFlags, int32_t cullingMask)
{
    GameObject* go = Required<GameObject>(gameObject, "AddCamera");
    if (go == nullptr)
        return nullptr;
    Camera* camera = AddNative<Camera>(go);
    if (camera == nullptr)
        return nullptr;
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(orthographicSize);
    camera->SetNear(0.3f);
    camera->SetFar(100.0f);
    // Flags and mask arrive as signed integers, and the cast keeps their bits: a culling mask of
    // -1 becomes 0xFFFFFFFF, with every layer bit set.
    camera->SetClearFlags(uint32_t(clearFlags));
    camera->SetBackgroundColor(ColorOf(r, g, b, 1.0f));
    camera->SetDepth(depth);
    camera->SetCullingMask(uint32_t(cullingMask));
    return GetOrCreateScriptingWrapper(camera);
}

// Gives no wrapper back, so the script has no handle to the listener from this call.
void BuildAddListener(ScriptingObject* gameObject)
{
    if (GameObject* go = Required<GameObject>(gameObject, "AddListener"))
        s_Builder->AddComponent(go, kClassAudioListener);
}

ScriptingObject* BuildAddBody(ScriptingObject* gameObject, ScriptingBool kinematic)
{
    GameObject* go = Required<GameObject>(gameObject, "AddBody");
    if (go == nullptr)
        return nullptr;
    Rigidbody2D* body = AddNative<Rigidbody2D>(go);
    if (body == nullptr)
        return nullptr;
    // With a gravity scale of zero, gravity does not pull the body down.
    body->SetGravityScale(0.0f);
    body->SetIsKinematic(kinematic != 0);
    // Characters turn only by their scripts.
    body->SetConstraints(4);
    return GetOrCreateScriptingWrapper(body);
}

ScriptingObject* BuildAddBox(ScriptingObject* gameObject, float width, float height, float offsetX, float offsetY,
                             ScriptingBool trigger)
{
    GameObject* go = Required<GameObject>(gameObject, "AddBox");
    if (go == nullptr)
        return nullptr;
    BoxCollider2D* box = AddNative<BoxCollider2D>(go);
    if (box == nullptr)
        return nullptr;
    box->SetSize(Vector2f(width, height));
    box->SetOffset(Vector2f(offsetX, offsetY));
    // ScriptingBool is compared with zero rather than passed on, so any non-zero value from the
    // script counts as true.
    box->SetIsTrigger(trigger != 0);
    return GetOrCreateScriptingWrapper(box);
}

// Here the clip is required, unlike the sprite of a sprite renderer: a missing clip fails the
// build before a source is added.
ScriptingObject* BuildAddSource(ScriptingObject* gameObject, ScriptingObject* clip)
{
    GameObject* go = Required<GameObject>(gameObject, "AddSource");
    AudioClip* native = Required<AudioClip>(clip, "AddSource");
    if (go == nullptr || native == nullptr)
        return nullptr;
    AudioSource* source = AddNative<AudioSource>(go);
    if (source == nullptr)
        return nullptr;
    source->SetAudioClip(native);
    source->SetPlayOnAwake(false);
    return GetOrCreateScriptingWrapper(source);
}

ScriptingObject* BuildAddCanvas(ScriptingObject* gameObject, int32_t renderMode, ScriptingObject* camera,
                                float planeDistance, int32_t sortingOrder)
{
    GameObject* go = Required<GameObject>(gameObject, "AddCanvas");
    if (go == nullptr)
        return nullptr;
    UI::Canvas* canvas = AddNative<UI::Canvas>(go);
    if (canvas == nullptr)
        return nullptr;
    canvas->SetRenderMode(renderMode);
    // The camera is optional and is looked up leniently; with none given, SetCamera is not called
    // and no error is logged.
    if (Camera* native = GetNativeObjectLenient<Camera>(camera))
        canvas->SetCamera(native);
    canvas->SetPlaneDistance(planeDistance);
    canvas->SetSortingOrder(sortingOrder);
    return GetOrCreateScriptingWrapper(canvas);
}

// A small system: a sphere of the radius emitting at the rate for the
// duration (looping or once), each particle of the lifetime, speed, size and
// colour, drawn as billboards with the material.
ScriptingObject* BuildAddParticles(ScriptingObject* gameObject, ScriptingObject* material, float duration,
                                   ScriptingBool looping, ScriptingBool playOnAwake, float rate, float lifetime,
                                   float speed, float size, float r, float g, float b, float a, float radius,
                                   int32_t maxParticles)
{
    GameObject* go = Required<GameObject>(gameObject, "AddParticles");
    Material* mat = Required<Material>(material, "AddParticles");
    if (go == nullptr || mat == nullptr)
        return nullptr;
    ParticleSystem* system = AddNative<ParticleSystem>(go);
    ParticleSystemRenderer* renderer = AddNative<ParticleSystemRenderer>(go);
    if (system == nullptr || renderer == nullptr)
        return nullptr;
    // The seed set below comes from the first letter of the object's name: "Fire" gives 70 * 7919
    // + 17 = 554347. Objects whose names begin with the same letter therefore share a seed, and
    // renaming an object can change its particles.
    ParticleSystemMainSettings& main = system->GetMainSettings();
    main.lengthInSec = duration;
    main.looping = looping != 0;
    main.playOnAwake = playOnAwake != 0;
    // A fixed seed: the same particles in every run and every build.
    main.randomSeed = uint32_t(go->GetName()[0]) * 7919u + 17u;
    system->GetEmissionModule().rate.SetScalar(rate);
    InitialModule& initial = system->GetInitialModule();
    initial.startLifetime.SetScalar(lifetime);
    initial.startSpeed.SetScalar(speed);
    initial.startSize.SetScalar(size);
    // Channels are expected in the range 0 to 1. Adding 0.5 rounds to the nearest byte: 0.5
    // becomes 127.5 + 0.5 = 128, and 1.0 becomes 255.5, cut to 255.
    const ColorRGBA32 colour(uint8_t(r * 255.0f + 0.5f), uint8_t(g * 255.0f + 0.5f), uint8_t(b * 255.0f + 0.5f),
                             uint8_t(a * 255.0f + 0.5f));
    // Both ends of the colour range are the same, so there is no spread between particles.
    initial.startColor.SetMinColor(colour);
    initial.startColor.SetMaxColor(colour);
    initial.maxNumParticles = maxParticles;
    ShapeModule& shape = system->GetShapeModule();
    shape.type = kShapeSphere;
    shape.radius = radius;
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>::FromInstanceID(mat->GetInstanceID()), 0);
    return GetOrCreateScriptingWrapper(system);
}

// The Animator with the controller, when this build has the Animator class;
// nothing otherwise (scenes built before it exists carry no animators).
ScriptingObject* BuildAddAnimator(ScriptingObject* gameObject, ScriptingString* controller, int32_t updateMode);

// Pairs the managed name of an internal call, written as Namespace.Class::Method, with the native
// function behind it.
struct BuildCall
{
    const char* name;
    const void* function;
};

// The casts drop all type checking, so each function's parameters must match its C# declaration in
// order and type; a mismatch shows only at run time. A new call needs an entry here as well as its
// declaration on the managed side. BuildAddAnimator is declared ahead of this table because its
// body needs the settings types further down.
const BuildCall kBuildCalls[] = {
    {"TavixGameScenes.GameBuild::Fail", reinterpret_cast<const void*>(&BuildFail)},
    {"TavixGameScenes.GameBuild::NewObject", reinterpret_cast<const void*>(&BuildNewObject)},
    {"TavixGameScenes.GameBuild::SetStoredActive", reinterpret_cast<const void*>(&BuildSetStoredActive)},
    {"TavixGameScenes.GameBuild::SetFile", reinterpret_cast<const void*>(&BuildSetFile)},
    {"TavixGameScenes.GameBuild::Asset", reinterpret_cast<const void*>(&BuildAsset)},
    {"TavixGameScenes.GameBuild::AddResource", reinterpret_cast<const void*>(&BuildAddResource)},
    {"TavixGameScenes.GameBuild::AddScript", reinterpret_cast<const void*>(&BuildAddScript)},
    {"TavixGameScenes.GameBuild::AddSpriteRenderer", reinterpret_cast<const void*>(&BuildAddSpriteRenderer)},
    {"TavixGameScenes.GameBuild::AddCamera", reinterpret_cast<const void*>(&BuildAddCamera)},
    {"TavixGameScenes.GameBuild::AddListener", reinterpret_cast<const void*>(&BuildAddListener)},
    {"TavixGameScenes.GameBuild::AddBody", reinterpret_cast<const void*>(&BuildAddBody)},
    {"TavixGameScenes.GameBuild::AddBox", reinterpret_cast<const void*>(&BuildAddBox)},
    {"TavixGameScenes.GameBuild::AddSource", reinterpret_cast<const void*>(&BuildAddSource)},
    {"TavixGameScenes.GameBuild::AddCanvas", reinterpret_cast<const void*>(&BuildAddCanvas)},
    {"TavixGameScenes.GameBuild::AddParticles", reinterpret_cast<const void*>(&BuildAddParticles)},
    {"TavixGameScenes.GameBuild::AddAnimator", reinterpret_cast<const void*>(&BuildAddAnimator)},
};

// The runtime's hook holds a single function, so this one registers the engine's own calls too,
// before the builder's.
void RegisterBuildCalls()
{
    RegisterAllInternalCalls();
    for (const BuildCall& call : kBuildCalls)
        ScriptingAddInternalCall(call.name, call.function);
}
}

namespace
{
// The settings the builder gives an Animator, under their stored names; a
// versioned read of them fills exactly these fields of the component,
// whatever else its class stores.
struct StoredAnimatorSettings
{
    PPtr<Object> controller;
    int32_t updateMode = 0;

    static const char* GetTypeString() { return "Animator"; }
    // One function serves both directions and the type tree, so the bytes written and the tree
    // that describes them have the same fields in the same order.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(controller, "m_Controller");
        transfer.Transfer(updateMode, "m_UpdateMode");
    }
};

// Bytes held in memory for a versioned read.
class SettingsBytesReader : public CacheReaderBase
{
public:
    explicit SettingsBytesReader(const std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}
    // Copies what is there and fills the rest with zeros, answering false when the data ran short.
    // With 8 bytes held, a read of 4 at position 6 copies 2, zeroes 2 and returns false.
    bool DirectRead(void* destination, size_t position, size_t size) override
    {
        const size_t available = position < m_Bytes.size() ? std::min(size, m_Bytes.size() - position) : 0;
        std::memcpy(destination, m_Bytes.data() + position, available);
        std::memset(static_cast<uint8_t*>(destination) + available, 0, size - available);
        return available == size;
    }
    // The whole buffer is block 0. Other blocks, or an empty buffer, give a null range and still
    // succeed.
    bool LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override
    {
        if (block != 0 || m_Bytes.empty())
        {
            *begin = *end = nullptr;
            return true;
        }
        *begin = const_cast<uint8_t*>(m_Bytes.data());
        *end = *begin + m_Bytes.size();
        return true;
    }
    void UnlockCacheBlock(int32_t) override {}
    // One block spans all the data, in step with LockCacheBlock. The size is never reported as
    // zero, even for an empty buffer.
    size_t GetCacheSize() const override { return std::max<size_t>(m_Bytes.size(), 1); }
    const char* GetPathName() const override { return "animator settings"; }
    size_t GetFileLength() const override { return m_Bytes.size(); }

private:
    // A reference, not a copy: the vector has to outlive the reader and must not be resized while
    // it is in use.
    const std::vector<uint8_t>& m_Bytes;
};

// Sets the component's fields without using its class: the settings are serialised to memory,
// described by a type tree of their own, and read back into the animator through its virtual
// transfer function.
void ApplyAnimatorSettings(Object& animator, StoredAnimatorSettings& settings)
{
    BlockMemoryCacheWriter sink(kMemSerialization);
    BinaryWrite write(0, sink);
    write.Transfer(settings, "Base");
    // Has to come before the length is read, so that the sink holds everything written.
    write.CompleteWriting();
    std::vector<uint8_t> bytes(sink.GetDataLength());
    // The sink keeps its data in blocks of kCacheSize, while the reader wants one run of bytes.
    // The min stops the last copy at the end of the data when that block is only partly filled.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, sink.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(settings, StoredAnimatorSettings::GetTypeString(), tree, 0);
    SettingsBytesReader reader(bytes);
    VersionedRead read;
    // The root of the tree and the byte count must belong to the same settings, as the read
    // follows the tree to find each field.
    read.InitRead(tree.Root(), 0, bytes.size(), 0, kMemSerialization).InitRead(reader, 0, bytes.size());
    animator.VirtualRedirectTransfer(read);
}

ScriptingObject* BuildAddAnimator(ScriptingObject* gameObject, ScriptingString* controller, int32_t updateMode)
{
    GameObject* go = Required<GameObject>(gameObject, "AddAnimator");
    if (go == nullptr)
        return nullptr;
    // A class that is unregistered, abstract or without a factory cannot be made. That gives null
    // without an error and without failing the build, so scripts must be ready for a null
    // animator.
    const Object::RTTI* rtti = Object::ClassIDToRTTI(kClassAnimator);
    if (rtti == nullptr || rtti->isAbstract || rtti->factory == nullptr)
        return nullptr;
    const std::string name = ScriptingStringToUTF8(controller);
    Object* asset = s_Assets ? s_Assets("controller", name) : nullptr;
    Component* animator = s_Builder->AddComponent(go, kClassAnimator);
    // Past the class check, a missing controller or component is a real failure, unlike the quiet
    // return above.
    if (asset == nullptr || animator == nullptr)
    {
        ErrorString(FormatString("GameBuild.AddAnimator: no animator for the controller \"%s\".", name.c_str()));
        s_Failed = true;
        return nullptr;
    }
    StoredAnimatorSettings settings;
    settings.controller = PPtr<Object>(asset);
    settings.updateMode = updateMode;
    ApplyAnimatorSettings(*animator, settings);
    return GetOrCreateScriptingWrapper(animator);
}
}

// The hook has to be set before the runtime is initialised, so that the builder's calls are
// registered along with the engine's.
bool StartRuntime(const std::string& managedFolder)
{
    Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterBuildCalls;
    static const char* const kArguments[] = {"tavix_build_player_data"};
    return InitializeScriptRuntime(managedFolder.c_str(), managedFolder.c_str(), 1, kArguments);
}

void StopRuntime()
{
    // Lets this be called when the runtime is not running; the hook is cleared either way.
    if (IsScriptRuntimeRunning())
        ShutdownScriptRuntime();
    Seam<ScriptRuntimeSeams>().registerInternalCalls = nullptr;
}

// Starts a build with a clean failure flag and empty object lists. Anything left from an earlier
// build that was not finished is dropped here.
void Attach(PlayerDataBuilder* builder, ResourceManager* resources, AssetLookup assets)
{
    s_Builder = builder;
    s_Resources = resources;
    s_Assets = std::move(assets);
    s_Failed = false;
    s_Objects.clear();
    s_StoredActive.clear();
}

// Lets go of the borrowed pointers and of the lookup with whatever it captured. Objects not yet
// passed through FinishObjects lose their recorded flags.
void Detach()
{
    s_Builder = nullptr;
    s_Resources = nullptr;
    s_Assets = nullptr;
    s_File.clear();
    s_Objects.clear();
    s_StoredActive.clear();
}

void SetCurrentFile(const std::string& fileName) { s_File = fileName; }

bool RunSceneCode(const char* method, int32_t argument)
{
    ScriptingClass* klass = FindScriptingClass(kSceneAssembly, kSceneNamespace, "GameScenes");
    // Matched by name and by a parameter count of one.
    ScriptingMethod* entry = klass != nullptr ? ScriptingFindMethod(klass, method, 1) : nullptr;
    if (entry == nullptr)
    {
        ErrorString(FormatString("Game data: the scene code has no method GameScenes.%s(int).", method));
        return false;
    }
    ScriptingArguments arguments;
    arguments.AddInt(argument);
    ScriptingException* exception = nullptr;
    // The null target fits a static method. A managed exception comes back through the pointer
    // instead of crossing into C++.
    ScriptingInvokeMethod(entry, nullptr, &arguments, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, 0, nullptr);
        ErrorString(FormatString("Game data: GameScenes.%s(%d) threw.", method, argument));
        return false;
    }
    // The flag lasts for the whole build, so after one failure later calls return false too, even
    // if their own method ran well.
    return !s_Failed;
}

bool FinishObjects()
{
    // Starts from the failure flag, so an earlier failure makes the result false even when every
    // component is placed. The work below is still done in full.
    bool ok = !s_Failed;
    for (GameObject* gameObject : s_Objects)
    {
        std::string fileName;
        int64_t localIdentifier = 0;
        // The object's own file is asked for because the current file may have changed since it
        // was made.
        if (!s_Builder->GetPlacement(gameObject->GetInstanceID(), fileName, localIdentifier))
        {
            ok = false;
            continue;
        }
        for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Component* component = &gameObject->GetComponentAtIndex(i);
            // Components that already have a place are skipped; the others are adopted first and
            // then placed in the file of their game object.
            if (s_Builder->IsPlaced(component))
                continue;
            s_Builder->Adopt(component);
            ok &= s_Builder->Place(fileName, component) != 0;
        }
    }
    // Last: nothing awakes once the flags are stored, the build is over.
    for (GameObject* gameObject : s_Objects)
        gameObject->SetSelfActive(s_StoredActive[gameObject->GetInstanceID()]);
    // With the lists empty, a second call has no objects to handle and just returns the state of
    // the flag.
    s_Objects.clear();
    s_StoredActive.clear();
    return ok;
}

bool HasFailed() { return s_Failed; }
}
