#pragma once
// The module interface registry. Core code never links to an optional module
// (animation, audio, particles, physics, text, GUI, lighting...): each module
// publishes one interface object here at start-up and stores null at its
// clean-up; core code asks for the interface and skips its work when the
// answer is null. The registry never owns the objects.
//
// Written on the main thread during start-up and clean-up only; read from the
// main thread and from job threads while frames run (the values do not change
// then, so no lock is taken).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Utilities/Seam.h"

// The interfaces. Each module's own header derives from these; only what core
// code calls on them is declared here, and the modules fill in the rest.
class Object;
class Mesh;
class Matrix4x4f;
class IAnimationBinding;

// Value types a custom binding answers from BindCurve besides a class ID
// (object-reference curves).
enum : int32_t
{
    kBindBool = 100001,
    kBindFloat = 100002,
    kBindRefused = -1,
};

// The identity of one animated property; a custom binding writes the
// attribute it understands and reads it back when the curve is bound.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    int32_t script = 0;
    int32_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;
};

// A binding resolved against one target object.
struct BoundCurve
{
    void* targetPtr = nullptr;
    uint32_t bindType = 0;  // 0: unbound, skipped
    IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;
    uint32_t attribute = 0;
};

// How animation reaches a property that only its class's code can read
// and write.
class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloatValue(const BoundCurve& bind) const = 0;
    virtual void SetFloatValue(const BoundCurve& bind, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bind, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const BoundCurve& bind) const = 0;
    virtual bool GenerateBinding(const char* attributePath, bool isPPtrCurve, GenericBinding& outBinding) const = 0;
    virtual int32_t BindCurve(Object& target, const GenericBinding& binding, uint32_t& outAttribute) const = 0;
    // Names for tools; empty unless a binding has them.
    virtual const char* GetAttributeName(uint32_t) const { return ""; }
    virtual const char* GetTypeName(uint32_t) const { return ""; }
};

struct JobFence;

class IAnimation
{
public:
    // The skeleton node of each bone path hash of an animator that does not
    // keep live bone transforms, 16 bits each, in bone order; true when every
    // hash was found (the default finds none).
    virtual bool GetSkeletonBoneIndices(Object& animator, const uint32_t* boneHashes, int32_t count,
                                        int16_t* outIndices)
    {
        (void)animator, (void)boneHashes, (void)count, (void)outIndices;
        return false;
    }
    // Classes hand their custom bindings to the animation module, which
    // keeps the registry (by class ID and custom type).
    virtual void RegisterAnimationBinding(int32_t classID, int32_t customType, IAnimationBinding* binding)
    {
        (void)classID, (void)customType, (void)binding;
    }
    // The fence guarding the animator's evaluated pose: skinning jobs depend
    // on it and store their own fence into it. The default is a fence of the
    // registry's own that nothing ever schedules.
    virtual JobFence& GetAnimatorFence(Object& animator);
    virtual ~IAnimation() = default;
};
class IEnlighten
{
public:
    virtual ~IEnlighten() = default;
    // A renderer's emission colour (r, g, b, a, gamma space) becomes dynamic
    // in the real-time GI; false when the renderer is not in a GI system.
    virtual bool SetEmissive(Object& renderer, const float* colour)
    {
        (void)renderer, (void)colour;
        return false;
    }
    // The materials of the renderer's GI system are rendered again.
    virtual bool UpdateSystemMaterials(int32_t rendererInstanceID)
    {
        (void)rendererInstanceID;
        return false;
    }
    // After the lightmap settings merged a loaded scene's settings.
    virtual void OnSceneLoaded(int32_t sceneHandle) { (void)sceneHandle; }
    // The GI systems and probe sets follow the loaded scenes; the folder
    // holds their data (empty after a scene with lightmap data unloaded).
    virtual void SyncWithScene(const std::string& folder) { (void)folder; }
    virtual void UpdateAllMaterials() {}
};
class BehaviourListNode;
class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
    // Script behaviours with an OnGUI method: the display mask of the script
    // class's OnGUI (its display-target attribute; 1 without one), joining
    // and leaving the module's list of GUI behaviours by the behaviour's
    // list node, and the OnGUI runner for one behaviour (answers whether the
    // current event was used).
    virtual int32_t GetOnGUIDisplayMask(void* /*scriptClass*/) { return 1; }
    virtual void AddGUIBehaviour(BehaviourListNode& /*node*/) {}
    virtual void RemoveGUIBehaviour(BehaviourListNode& /*node*/) {}
    virtual bool RunOnGUI(int32_t /*target*/, void* /*guiState*/, int32_t /*layout*/, int32_t /*skinMode*/,
                          void* /*onGUIMethod*/, void* /*instance*/, int32_t /*instanceID*/)
    {
        return false;
    }
    // The managed GUIStyle class whose fields are serialized as styles;
    // null while the module provides none.
    virtual void* GetGUIStyleClass() { return nullptr; }
};
class Ray;
struct RaycastHit2D;
class GameObject;
// The 2D physics (Physics2DManager implements it; without the module the
// defaults answer nothing: no collision object, no hit, no game object, no
// cast results).
class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    // One fixed step of the 2D world and its write-back to the transforms.
    virtual void FixedUpdate() {}
    // The per-frame interpolation of the interpolated bodies.
    virtual void Interpolate() {}
    // The managed collision object of a native 2D collision record.
    virtual void* CreateCollision2DScriptingObject(void* /*collision*/) { return nullptr; }
    // The first 2D collider a 3D ray hits within the distance (the camera's
    // 2D ray pick).
    virtual bool GetRayIntersection(const Ray& /*ray*/, float /*distance*/, int32_t /*layerMask*/,
                                    RaycastHit2D* /*hit*/)
    {
        return false;
    }
    // The game object a hit names (the attached rigidbody's, else the
    // collider's); null without a collider.
    virtual GameObject* GetHitGameObject(const RaycastHit2D* /*hit*/) { return nullptr; }
    // Circle casts of 8-float requests into records of 9 values; returns the
    // records written (never more than resultCapacity). Unlike the rest, safe
    // from several threads at once while the world does not step (the
    // particle collision jobs).
    virtual int32_t CircleCastBatch(const float* /*requests*/, int32_t /*requestCount*/, float* /*results*/,
                                    int32_t /*resultCapacity*/, int32_t /*layerMask*/, int32_t /*limit*/)
    {
        return 0;
    }
};
// A rigid body's pose and motion as the network views copy it.
struct RigidbodyState
{
    float position[3];
    float rotation[4];  // x, y, z, w
    float velocity[3];
    float angularVelocity[3];
};

// The 3D physics (PhysicsModule implements it; without the module the
// defaults answer nothing: no state, zero velocity, the standard gravity, no
// collision object, no collision meshes).
class IPhysics
{
public:
    // 1-3: a Rigidbody's state for the network views, and its velocity.
    virtual void SetRigidbodyState(Object& /*rigidbody*/, const RigidbodyState& /*state*/) {}
    virtual void GetRigidbodyState(Object& /*rigidbody*/, RigidbodyState& state)
    {
        state = RigidbodyState{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    }
    virtual void GetRigidbodyVelocity(Object& /*rigidbody*/, float velocity[3])
    {
        velocity[0] = velocity[1] = velocity[2] = 0.0f;
    }
    // 4: the physics settings' gravity (world space, x y z).
    virtual void GetGravity(float gravity[3]) const
    {
        gravity[0] = 0.0f;
        gravity[1] = -9.81f;
        gravity[2] = 0.0f;
    }
    // 5: a capsule-kind collider's radius.
    virtual void SetCapsuleRadius(Object& /*collider*/, float /*radius*/) {}
    // 6: the managed Collision of a native collision record (message data
    // kind 100004), for the side the record names.
    virtual void* CreateManagedCollision(void* /*collision*/) { return nullptr; }
    // 7-8: a collider's material and a mesh collider's mesh (instance IDs).
    virtual int32_t GetColliderMaterialID(Object& /*collider*/) { return 0; }
    virtual int32_t GetMeshColliderMeshID(Object& /*collider*/) { return 0; }
    // 9: a collision mesh baked from a mesh (convex 0: triangle mesh, 1:
    // convex) under a transform; null when it cannot be baked.
    virtual void* CreateCollisionMesh(Mesh* /*mesh*/, int32_t /*convex*/, const Matrix4x4f& /*transform*/,
                                      int32_t /*flags*/)
    {
        return nullptr;
    }
    // 10: a mesh baked into bytes for a target platform (empty on failure).
    virtual void CookMeshToBytes(Mesh* /*mesh*/, int32_t /*convex*/, int32_t /*targetPlatform*/,
                                 std::vector<uint8_t>& bytes)
    {
        bytes.clear();
    }
    // 11: skinned vertices for a cloth (no cloth exists).
    virtual void SetClothVertices(Object* /*cloth*/, const void* /*positions*/, const void* /*normals*/,
                                  const void* /*strideData*/, int32_t /*count*/, bool /*flag*/)
    {
    }
    // 12-13: terrain height fields.
    virtual void ReleaseHeightField(void* /*heightField*/) {}
    virtual void* CreateHeightField(const void* /*descriptor*/) { return nullptr; }
    // 14-15: releases of collision meshes.
    virtual void ReleaseTriangleMesh(void* /*mesh*/) {}
    virtual void ReleaseConvexMesh(void* /*mesh*/) {}
    // 16: a collision mesh (convex 0: triangle mesh, 1: convex) made from
    // baked bytes stored with a mesh; null when they cannot be used.
    virtual void* CreateMeshFromCookedData(int32_t /*convex*/, const uint8_t* /*bytes*/, size_t /*size*/)
    {
        return nullptr;
    }
    // 17: frees baked data the module handed out (null ignored).
    virtual void FreeCookedData(void* /*data*/) {}
    virtual ~IPhysics() = default;
};
class Font;
class CachedTextMesh;
struct TextMeshRequest;
// The text module: text generation for the layers that may not link it.
class ITextRendering
{
public:
    virtual ~ITextRendering() = default;
    // The cached text mesh of a text and its settings, made on first request.
    virtual CachedTextMesh* GetTextGenerator(const TextMeshRequest& request) = 0;
    // The caret position (x, y) of a character index in a cached mesh laid
    // into the rectangle {x, y, width, height}.
    virtual void GetCursorPosition(CachedTextMesh& mesh, const float* rect, int32_t index, float& x, float& y) = 0;
    // The character index nearest to a point.
    virtual int32_t GetCursorIndex(CachedTextMesh& mesh, const float* rect, float x, float y) = 0;
    // Drops every cached text mesh.
    virtual void ClearGeneratorCache() = 0;
    // How many characters of the UTF-16 text fit in the width at the size
    // and style; -1 at a character without advance.
    virtual int32_t CountCharactersInWidth(Font& font, const uint16_t* text, int32_t length, int32_t size,
                                           int32_t style, float width) = 0;
};
struct RaycastHit;
struct RaycastSegment;
struct RaycastSegmentHit;
// The 3D ray casts of the physics module (Runtime/Geometry/RaycastHit.h has
// the records). Without the module nothing is hit. Raycast and
// BatchIntersect may be called by several job threads at once between
// physics steps (flare occlusion, particle world collisions); RaycastAll is
// a main-thread call.
class IRaycast
{
public:
    virtual ~IRaycast() = default;
    // The nearest hit of each segment, one record per hitting segment in
    // segment order into hits (room for one per segment); the count. At most
    // candidateLimit shapes take part (below 1: nothing).
    virtual int32_t BatchIntersect(const RaycastSegment* /*segments*/, size_t /*segmentCount*/,
                                   RaycastSegmentHit* /*hits*/, int32_t /*layerMask*/, bool /*includeDynamic*/,
                                   int32_t /*candidateLimit*/, int32_t /*triggerInteraction*/, bool /*anyDistance*/)
    {
        return 0;
    }
    // The closest hit within maxDistance on the mask's layers; trigger
    // handling 0 takes the physics settings' default. True when hit is filled.
    virtual bool Raycast(const Ray& /*ray*/, int32_t /*layerMask*/, int32_t /*triggerInteraction*/,
                         RaycastHit& /*hit*/, float /*maxDistance*/)
    {
        return false;
    }
    // Every hit along the ray, appended to hits.
    virtual void RaycastAll(const Ray& /*ray*/, int32_t /*layerMask*/, int32_t /*triggerInteraction*/,
                            std::vector<RaycastHit>& /*hits*/, float /*maxDistance*/)
    {
    }
    // The game object a hit names (the attached rigidbody's, else the
    // collider's); null without a collider.
    virtual GameObject* GetHitGameObject(const RaycastHit& /*hit*/) { return nullptr; }
};
class ITerrain { public: virtual ~ITerrain() = default; };
class IParticleSystem
{
public:
    virtual ~IParticleSystem() = default;
    // Finishes the frame's particle jobs and their main-thread ends; called
    // before anything reads or changes particle data on the main thread
    // (the renderer flush before culling among them).
    virtual void SyncJobs() {}
};
// A head-mounted display's side of stereo rendering (Camera::StereoRender).
// No device exists in this engine (GetVRDevice answers null); every
// operation has a do-nothing default so that one can be plugged in.
// Matrices are 16 floats, column-major.
class Camera;
class IVRDevice
{
public:
    virtual ~IVRDevice() = default;
    virtual bool IsActive() const { return false; }
    virtual bool IsStereo() const { return false; }
    // False leaves out unchanged.
    virtual bool HasEyeMatrices(int32_t eye) const { (void)eye; return false; }
    virtual void GetEyeViewMatrix(int32_t eye, float* out16) const { (void)eye; (void)out16; }
    virtual void GetEyeProjectionMatrix(int32_t eye, float* out16) const { (void)eye; (void)out16; }
    // The combined view and projection that cull for both eyes at once.
    virtual void GetSinglePassCullingMatrices(float* view16, float* projection16) const
    {
        (void)view16;
        (void)projection16;
    }
    virtual bool HasFieldOfView() const { return false; }
    virtual float GetFieldOfView() const { return 60.0f; }
    virtual bool HasAspect() const { return false; }
    virtual float GetAspect() const { return 1.0f; }
    virtual void BeginCamera(Camera& camera) { (void)camera; }
    virtual void SetActiveEye(int32_t eye) { (void)eye; }
    virtual void EyeFinished(int32_t eye) { (void)eye; }
    virtual void EndCamera(Camera& camera) { (void)camera; }
    // Called before each pass of a stereo camera with its view matrix.
    virtual void PerPassHook(const float* view16) { (void)view16; }
};
class AudioClip;
class WWW;
class IAudio
{
public:
    virtual ~IAudio() = default;
    // Pauses (true) or resumes (false) all sound; the player pause calls it.
    virtual void SetPause(bool paused) = 0;
    // The player loop's calls: once per fixed step, once per frame after the
    // late updates, and at the end of a frame whose device state is usable.
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void EndOfFrame() {}
    // The player quits: sound stops for good.
    virtual void OnApplicationQuit() {}
    // Script audio filters: a script behaviour whose class reads audio
    // (OnAudioFilterRead) gets a filter made for it (null: none), whose DSP
    // the mixer runs; the behaviour bypasses it while disabled and releases
    // it before it is destroyed.
    virtual void* CreateScriptAudioFilter(void* /*behaviour*/) { return nullptr; }
    virtual void* GetScriptAudioFilterDSP(void* /*filter*/) { return nullptr; }
    // As above, making the filter's DSP again when it was released (a
    // source's clean-up releases them; the next play needs them back).
    virtual void* GetOrCreateScriptAudioFilterDSP(void* filter) { return GetScriptAudioFilterDSP(filter); }
    virtual void SetScriptAudioFilterBypass(void* /*dsp*/, bool /*bypass*/) {}
    virtual void ReleaseScriptAudioFilter(void* /*filter*/) {}
    // The scripts' (listener) pause, beside the player pause above.
    virtual void SetScriptPause(bool /*paused*/) {}
    // A scene finished loading; D and E are the module's further video-texture
    // steps, which nothing calls yet.
    virtual void OnSceneLoaded() {}
    virtual void VideoTextureHookD() {}
    virtual void VideoTextureHookE() {}
    // The audio manager's awake, and output-device selection (16-byte GUID,
    // null for the default device).
    virtual void AwakeAudioManager(int32_t /*awakeMode*/) {}
    virtual bool SetOutputDevice(const uint8_t* /*guid*/) { return false; }
    virtual void SetOutputDeviceGUID(const uint8_t* /*guid*/) {}
    // A new clip fed by the download (or a movie): null, and no clip left,
    // when the URL's audio type is unknown or cannot be played that way.
    virtual AudioClip* CreateAudioClipFromWWW(WWW* /*download*/, const void* /*movie*/, bool /*stream*/,
                                              bool /*compressed*/, int32_t /*audioType*/)
    {
        return nullptr;
    }
    // Whether a URL names audio this engine plays.
    virtual bool IsURLPlayable(const char* /*url*/) { return false; }
};

// Registry slots, in order. Slots without a setter stay null in this engine
// (their readers take their no-module branch).
enum ModuleInterfaceSlot : int32_t
{
    kModuleSlotUnused0 = 0,
    kModuleSlotAnimation = 1,
    kModuleSlotUnused2 = 2,
    kModuleSlotEnlighten = 3,
    kModuleSlotIMGUI = 4,
    kModuleSlotPhysics2D = 5,
    kModuleSlotPhysics = 6,
    kModuleSlotTextRendering = 7,
    kModuleSlotRaycast = 8,
    kModuleSlotTerrain = 9,
    kModuleSlotAudio = 10,
    kModuleSlotUnused11 = 11,
    kModuleSlotUnused12 = 12,
    kModuleSlotParticleSystem = 13,
    kModuleSlotVRDevice = 14,
    kModuleSlotCount = 15,
};

IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* module);
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* module);
IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* module);
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* module);
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* module);
ITextRendering* GetITextRendering();
void SetITextRendering(ITextRendering* module);
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* module);
ITerrain* GetITerrain();  // no terrain module exists: always null
IAudio* GetIAudio();
void SetIAudio(IAudio* module);
IParticleSystem* GetIParticleSystem();
void SetIParticleSystem(IParticleSystem* module);
IVRDevice* GetVRDevice();  // no VR device exists: null in the product
// Tests plug a device double in (null: none again).
void SetVRDevice(IVRDevice* device);

// The raw slot, for code that walks the registry (null outside 0-14).
void* GetModuleInterfaceSlot(int32_t slot);

// No VR device exists, so the pause state passes unchanged.
int32_t FilterPauseThroughVRDevice(int32_t pauseState);

TAVIX_SEAMS(ModuleInterfaceSeams,
    // The colour space the player settings desire (1 linear, 0 gamma; -1
    // while no player settings exist). Filled at engine start-up.
    int32_t (*desiredColorSpace)();
)

// Active colour space: -1 until known, else 1 linear / 0 gamma as the player
// settings desire; without the desiredColorSpace entry it answers -1 and
// leaves the cache alone.
int32_t GetActiveColorSpace();
int32_t GetCachedActiveColorSpace();
