#pragma once
// Engine messages: named, typed notifications sent to the components of a
// game object. Each message is one static MessageIdentifier; at start-up the
// message handler numbers them (MessageHandler.h).
//
// Threads: identifiers are statics; the registered list is built by the
// run-time initialisation and read on the main thread during start-up.

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"

class Object;

// Parameter types: 0 none, a class ID (an object of that class), or one of
// these pseudo types.
enum MessageParameterType : int32_t
{
    kMessageNoParameter = 0,
    kMessageIntParameter = 100000,
    kMessageBoolParameter = 100001,
    kMessageFloatParameter = 100002,
    kMessageManagedObjectParameter = 100003,
    kMessageCollisionParameter = 100004,
    kMessageVelocityChangeParameter = 100005,
    kMessageAnimatorMoveParameter = 100006,
    kMessageCollision2DParameter = 100007,
    kMessageAudioMixerFloatParameter = 100008,
    kMessageAudioMixerParameter = 100009,
    kMessageUpdateCollider2DParameter = 100010,
};

// Option values, ORed.
enum MessageOptions : int32_t
{
    kMessageDontSendToScripts = 0,
    kMessageSendToScripts = 1,             // general (script) handlers receive it
    kMessageUnnumbered = 2,                // kept out of the message table, never delivered
    kMessageDontSendToDisabled = 4,        // not delivered to a disabled behaviour
};

class MessageIdentifier
{
public:
    enum { kUnnumbered = -1 };

    MessageIdentifier(const char* name, int32_t options, int32_t parameterType = kMessageNoParameter,
                      const char* parameterClassName = nullptr)
        : messageName(name), parameterClassName(parameterClassName), messageID(kUnnumbered),
          parameterType(parameterType), options(options)
    {
    }

    const char* messageName;
    // Script-side parameter type when it is not an engine class ("NetworkPlayer" ...), or null.
    const char* parameterClassName;
    // Index in the message table; -1 until numbered, for ever with option 2.
    int32_t messageID;
    int32_t parameterType;
    int32_t options;
};

// The argument of a message, built by the sender (usually on its stack).
struct MessageData
{
    int32_t type = kMessageNoParameter;
    intptr_t value = 0;
    void* managedObject = nullptr;

    void SetInt(int32_t v) { type = kMessageIntParameter; value = v; }
    void SetBool(bool v) { type = kMessageBoolParameter; value = v ? 1 : 0; }
    void SetFloat(float v)
    {
        type = kMessageFloatParameter;
        value = 0;
        std::memcpy(&value, &v, sizeof(v));
    }
    void SetManagedObject(void* v) { type = kMessageManagedObjectParameter; managedObject = v; }
    // An engine object (type = its class ID) or a record pointer (pseudo type).
    void SetPointer(int32_t pointerType, const void* v) { type = pointerType; value = reinterpret_cast<intptr_t>(v); }

    int32_t GetInt() const { return int32_t(value); }
    bool GetBool() const { return value != 0; }
    float GetFloat() const
    {
        float v;
        std::memcpy(&v, &value, sizeof(v));
        return v;
    }
    template<class T> T* GetPointer() const { return reinterpret_cast<T*>(value); }
};

typedef std::vector<MessageIdentifier*, StlAllocator<MessageIdentifier*, kMemBaseObject>> RegisteredMessageList;

struct MessageNameLess
{
    // Byte-wise, shorter first on a common prefix.
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
typedef std::map<const char*, MessageIdentifier, MessageNameLess,
                 StlAllocator<std::pair<const char* const, MessageIdentifier>, kMemBaseObject>>
    SortedMessageIdentifiers;

// The process-wide list: the built-in identifiers in declaration order, then
// any appended with RegisterMessageIdentifier.
RegisteredMessageList& GetRegisteredMessageIdentifiers();
// Appends a further identifier (a module's own message); before numbering.
void RegisterMessageIdentifier(MessageIdentifier& identifier);

// Name -> identifier copy of the listed messages without option 2 (selector
// 0) or with it (selector 1). Duplicate names keep the first definition and
// log a conflict when parameter or options differ.
SortedMessageIdentifiers GetSortedMessageIdentifiers(int32_t selector);
SortedMessageIdentifiers SortMessageIdentifiers(const RegisteredMessageList& list, int32_t selector);

// The 71 built-in identifiers, in declaration order.
extern MessageIdentifier kOnTriggerEnter, kOnTriggerExit, kOnTriggerStay;
extern MessageIdentifier kOnCollisionEnter, kOnCollisionExit, kOnCollisionStay;
extern MessageIdentifier kOnCollisionEnter2D, kOnCollisionExit2D, kOnCollisionStay2D;
extern MessageIdentifier kOnTriggerEnter2D, kOnTriggerExit2D, kOnTriggerStay2D;
extern MessageIdentifier kOnJointBreak2D, kOnJointBreak;
extern MessageIdentifier kTransformChanged, kBeforeTransformParentChanged, kTransformParentChanged,
    kTransformChildrenChanged;
extern MessageIdentifier kOnParticleCollision;
extern MessageIdentifier kDidModifyMeshValidity, kDidDeleteMesh, kDidModifyBounds, kDidModifyMesh;
extern MessageIdentifier kLayerChanged, kDestroyedComponentNotification, kDidAddComponent, kDidRemoveComponent;
extern MessageIdentifier kBecameVisible, kBecameInvisible, kOnWillRenderObject, kPreCull, kPostRender, kPreRender;
extern MessageIdentifier kControllerColliderHit, kAnimatorMove, kAnimatorMoveBuiltin, kAnimatorIK;
extern MessageIdentifier kForceRecreateCollider;
extern MessageIdentifier kServerInitialized, kPlayerConnected, kConnectedToServer, kPlayerDisconnected,
    kDisconnectedFromServer, kFailedToConnect, kFailedToConnectToMasterServer, kDisconnectedFromMasterServer,
    kMasterServerEvent;
extern MessageIdentifier kLevelWasLoaded, kApplicationPause, kApplicationFocus, kApplicationQuit, kTerrainChanged;
extern MessageIdentifier kDidModifyAnimatorController, kDidModifyMotion, kDidDeleteMotion, kDidVelocityChange,
    kDidModifyAvatar;
extern MessageIdentifier kOnRectTransformRemoved, kDidModifyAudioMixer, kOnChangeAudioMixerFloat,
    kOnChangeAudioMixerMute, kOnChangeAudioMixerSolo, kOnChangeAudioMixerBypassGroupEffects,
    kOnChangeAudioMixerBypassSingleEffect;
extern MessageIdentifier kOnRectTransformDimensionsChange, kMovieEvent, kOnCanvasGroupChanged,
    kOnCanvasHierarchyChanged;
extern MessageIdentifier kDidDeleteBillboard, kDidModifyBillboardBounds, kUpdateCollider2D;
