/*
 * Defines the engine's built-in messages and keeps the process-wide list of them that the message
 * handler numbers at start-up. The list is a heap vector of pointers to the static identifiers,
 * built by the run-time initialisation or by the first caller that asks for it, whichever comes
 * first. Modules append their own identifiers behind the built-in ones. Sorting turns the list
 * into a map ordered by name, dropping duplicates and logging those that disagree. Identifiers
 * must be listed before that sort runs for numbering, or they get no ID.
 */
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <string>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

// ---------------------------------------------------------------------------
// Built-in identifiers, in declaration order (the order of the registered list)
// ---------------------------------------------------------------------------

MessageIdentifier kOnTriggerEnter("OnTriggerEnter", kMessageSendToScripts, kClassCollider);
MessageIdentifier kOnTriggerExit("OnTriggerExit", kMessageSendToScripts, kClassCollider);
MessageIdentifier kOnTriggerStay("OnTriggerStay", kMessageSendToScripts, kClassCollider);
MessageIdentifier kOnCollisionEnter("OnCollisionEnter", kMessageSendToScripts, kMessageCollisionParameter);
MessageIdentifier kOnCollisionExit("OnCollisionExit", kMessageSendToScripts, kMessageCollisionParameter);
MessageIdentifier kOnCollisionStay("OnCollisionStay", kMessageSendToScripts, kMessageCollisionParameter);
MessageIdentifier kOnCollisionEnter2D("OnCollisionEnter2D", kMessageSendToScripts, kMessageCollision2DParameter);
MessageIdentifier kOnCollisionExit2D("OnCollisionExit2D", kMessageSendToScripts, kMessageCollision2DParameter);
MessageIdentifier kOnCollisionStay2D("OnCollisionStay2D", kMessageSendToScripts, kMessageCollision2DParameter);
MessageIdentifier kOnTriggerEnter2D("OnTriggerEnter2D", kMessageSendToScripts, kClassCollider2D);
MessageIdentifier kOnTriggerExit2D("OnTriggerExit2D", kMessageSendToScripts, kClassCollider2D);
MessageIdentifier kOnTriggerStay2D("OnTriggerStay2D", kMessageSendToScripts, kClassCollider2D);
MessageIdentifier kOnJointBreak2D("OnJointBreak2D", kMessageSendToScripts, 230);
MessageIdentifier kOnJointBreak("OnJointBreak", kMessageSendToScripts, kMessageFloatParameter);
// kMessageDontSendToScripts is 0, so it sets no bit; scripts are left out simply because the value
// 1 is absent.
MessageIdentifier kTransformChanged("OnTransformChanged", kMessageDontSendToScripts, kMessageIntParameter);
MessageIdentifier kBeforeTransformParentChanged("OnBeforeTransformParentChanged", kMessageSendToScripts);
MessageIdentifier kTransformParentChanged("OnTransformParentChanged", kMessageSendToScripts);
MessageIdentifier kTransformChildrenChanged("OnTransformChildrenChanged", kMessageSendToScripts);
MessageIdentifier kOnParticleCollision("OnParticleCollision", kMessageSendToScripts, kClassGameObject);
MessageIdentifier kDidModifyMeshValidity("OnDidModifyMeshValidity", kMessageDontSendToScripts);
// The string, not the variable name, is the key for sorting, lookup and duplicate detection, and
// the two can differ, as here.
MessageIdentifier kDidDeleteMesh("OnDidModifyMeshDelete", kMessageDontSendToScripts, kClassMesh);
MessageIdentifier kDidModifyBounds("OnDidModifyMeshBounds", kMessageDontSendToScripts);
// Sorts before OnDidModifyMeshBounds although declared after it: a name that is a prefix of
// another comes first, so declaration order has no effect on the IDs.
MessageIdentifier kDidModifyMesh("OnDidModifyMesh", kMessageDontSendToScripts);
MessageIdentifier kLayerChanged("OnLayersChanged", kMessageDontSendToScripts);
// The one built-in with option 2. It lands in the selector 1 map, so the built-ins alone give 70
// numbered messages out of 71, and its messageID stays -1.
MessageIdentifier kDestroyedComponentNotification("OnDestroyedComponent", kMessageUnnumbered);
MessageIdentifier kDidAddComponent("OnDidAddComponent", kMessageDontSendToScripts, kClassComponent);
MessageIdentifier kDidRemoveComponent("OnDidRemoveComponent", kMessageDontSendToScripts, kClassComponent);
MessageIdentifier kBecameVisible("OnBecameVisible", kMessageSendToScripts);
MessageIdentifier kBecameInvisible("OnBecameInvisible", kMessageSendToScripts);
// The options combine to 1 | 4 = 5: general script handlers receive the message, but a disabled
// behaviour does not.
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", kMessageSendToScripts | kMessageDontSendToDisabled);
MessageIdentifier kPreCull("OnPreCull", kMessageSendToScripts | kMessageDontSendToDisabled);
MessageIdentifier kPostRender("OnPostRender", kMessageSendToScripts | kMessageDontSendToDisabled);
MessageIdentifier kPreRender("OnPreRender", kMessageSendToScripts | kMessageDontSendToDisabled);
MessageIdentifier kControllerColliderHit("OnControllerColliderHit", kMessageSendToScripts, kMessageManagedObjectParameter);
MessageIdentifier kAnimatorMove("OnAnimatorMove", kMessageSendToScripts | kMessageDontSendToDisabled);
MessageIdentifier kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", kMessageDontSendToScripts, kMessageAnimatorMoveParameter);
MessageIdentifier kAnimatorIK("OnAnimatorIK", kMessageSendToScripts | kMessageDontSendToDisabled, kMessageIntParameter);
// Among the built-ins this name sorts first, because 'F' is below the 'O' that starts every other
// name.
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", kMessageDontSendToScripts);
// The payload travels as a plain int; the last argument names the type scripts see. Definitions
// that share a name must agree on this string too, even when both are ints.
MessageIdentifier kServerInitialized("OnServerInitialized", kMessageSendToScripts, kMessageIntParameter, "NetworkPlayer");
MessageIdentifier kPlayerConnected("OnPlayerConnected", kMessageSendToScripts, kMessageIntParameter, "NetworkPlayer");
MessageIdentifier kConnectedToServer("OnConnectedToServer", kMessageSendToScripts);
MessageIdentifier kPlayerDisconnected("OnPlayerDisconnected", kMessageSendToScripts, kMessageIntParameter, "NetworkPlayer");
MessageIdentifier kDisconnectedFromServer("OnDisconnectedFromServer", kMessageSendToScripts, kMessageIntParameter, "NetworkDisconnection");
MessageIdentifier kFailedToConnect("OnFailedToConnect", kMessageSendToScripts, kMessageIntParameter, "NetworkConnectionError");
MessageIdentifier kFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", kMessageSendToScripts, kMessageIntParameter, "NetworkConnectionError");
MessageIdentifier kDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", kMessageSendToScripts, kMessageIntParameter, "NetworkDisconnection");
MessageIdentifier kMasterServerEvent("OnMasterServerEvent", kMessageSendToScripts, kMessageIntParameter, "MasterServerEvent");
MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", kMessageSendToScripts, kMessageIntParameter);
MessageIdentifier kApplicationPause("OnApplicationPause", kMessageSendToScripts, kMessageBoolParameter);
MessageIdentifier kApplicationFocus("OnApplicationFocus", kMessageSendToScripts, kMessageBoolParameter);
MessageIdentifier kApplicationQuit("OnApplicationQuit", kMessageSendToScripts);
MessageIdentifier kTerrainChanged("OnTerrainChanged", kMessageSendToScripts, kMessageIntParameter, "TerrainChangedFlags");
MessageIdentifier kDidModifyAnimatorController("OnDidModifyAnimatorController", kMessageDontSendToScripts);
MessageIdentifier kDidModifyMotion("OnDidModifyMotion", kMessageDontSendToScripts);
MessageIdentifier kDidDeleteMotion("OnDidDeleteMotion", kMessageDontSendToScripts);
// Options are 4 alone, without the script bit, so a general handler does not get this message.
MessageIdentifier kDidVelocityChange("OnDidVelocityChange", kMessageDontSendToDisabled, kMessageVelocityChangeParameter);
MessageIdentifier kDidModifyAvatar("OnDidModifyAvatar", kMessageDontSendToScripts);
MessageIdentifier kOnRectTransformRemoved("OnRectTransformRemoved", kMessageSendToScripts);
MessageIdentifier kDidModifyAudioMixer("OnDidModifyAudioMixer", kMessageDontSendToScripts);
MessageIdentifier kOnChangeAudioMixerFloat("OnChangeAudioMixerFloat", kMessageDontSendToScripts, kMessageAudioMixerFloatParameter);
MessageIdentifier kOnChangeAudioMixerMute("OnChangeAudioMixerMute", kMessageDontSendToScripts, kMessageAudioMixerParameter);
MessageIdentifier kOnChangeAudioMixerSolo("OnChangeAudioMixerSolo", kMessageDontSendToScripts, kMessageAudioMixerParameter);
MessageIdentifier kOnChangeAudioMixerBypassGroupEffects("OnChangeAudioMixerBypassGroupEffects", kMessageDontSendToScripts, kMessageAudioMixerParameter);
MessageIdentifier kOnChangeAudioMixerBypassSingleEffect("OnChangeAudioMixerBypassSingleEffect", kMessageDontSendToScripts, kMessageAudioMixerParameter);
MessageIdentifier kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange", kMessageSendToScripts);
MessageIdentifier kMovieEvent("OnMovieEvent", kMessageSendToScripts, kMessageIntParameter);
MessageIdentifier kOnCanvasGroupChanged("OnCanvasGroupChanged", kMessageSendToScripts);
MessageIdentifier kOnCanvasHierarchyChanged("OnCanvasHierarchyChanged", kMessageSendToScripts);
MessageIdentifier kDidDeleteBillboard("OnDidDeleteBillboard", kMessageDontSendToScripts, 226);
MessageIdentifier kDidModifyBillboardBounds("OnDidModifyBillboardBounds", kMessageDontSendToScripts, 226);
MessageIdentifier kUpdateCollider2D("OnUpdateCollider2D", kMessageDontSendToScripts, kMessageUpdateCollider2DParameter);

namespace
{
// Only identifiers in this table enter the list. A new built-in needs its definition above, an
// entry here, the count below and the extern declaration in the header; without the entry it is
// never numbered. The table holds addresses only, so it can be read before the identifiers'
// constructors have run.
MessageIdentifier* const kBuiltinMessages[] = {
    &kOnTriggerEnter, &kOnTriggerExit, &kOnTriggerStay, &kOnCollisionEnter, &kOnCollisionExit, &kOnCollisionStay,
    &kOnCollisionEnter2D, &kOnCollisionExit2D, &kOnCollisionStay2D, &kOnTriggerEnter2D, &kOnTriggerExit2D,
    &kOnTriggerStay2D, &kOnJointBreak2D, &kOnJointBreak, &kTransformChanged, &kBeforeTransformParentChanged,
    &kTransformParentChanged, &kTransformChildrenChanged, &kOnParticleCollision, &kDidModifyMeshValidity,
    &kDidDeleteMesh, &kDidModifyBounds, &kDidModifyMesh, &kLayerChanged, &kDestroyedComponentNotification,
    &kDidAddComponent, &kDidRemoveComponent, &kBecameVisible, &kBecameInvisible, &kOnWillRenderObject, &kPreCull,
    &kPostRender, &kPreRender, &kControllerColliderHit, &kAnimatorMove, &kAnimatorMoveBuiltin, &kAnimatorIK,
    &kForceRecreateCollider, &kServerInitialized, &kPlayerConnected, &kConnectedToServer, &kPlayerDisconnected,
    &kDisconnectedFromServer, &kFailedToConnect, &kFailedToConnectToMasterServer, &kDisconnectedFromMasterServer,
    &kMasterServerEvent, &kLevelWasLoaded, &kApplicationPause, &kApplicationFocus, &kApplicationQuit,
    &kTerrainChanged, &kDidModifyAnimatorController, &kDidModifyMotion, &kDidDeleteMotion, &kDidVelocityChange,
    &kDidModifyAvatar, &kOnRectTransformRemoved, &kDidModifyAudioMixer, &kOnChangeAudioMixerFloat,
    &kOnChangeAudioMixerMute, &kOnChangeAudioMixerSolo, &kOnChangeAudioMixerBypassGroupEffects,
    &kOnChangeAudioMixerBypassSingleEffect, &kOnRectTransformDimensionsChange, &kMovieEvent,
    &kOnCanvasGroupChanged, &kOnCanvasHierarchyChanged, &kDidDeleteBillboard, &kDidModifyBillboardBounds,
    &kUpdateCollider2D,
};
// Checks the number of entries only; a pointer entered twice in place of another, or a changed
// order, still compiles.
static_assert(sizeof(kBuiltinMessages) / sizeof(kBuiltinMessages[0]) == 71, "71 built-in messages");

// Null means not built yet. As a static pointer it is zero before any constructor runs, so even a
// very early caller sees a valid state.
RegisteredMessageList* s_RegisteredMessages;

void InitializeRegisteredMessages(void*)
{
    // Makes repeated calls harmless. If a module has already forced the list into being, the
    // run-time initialisation must keep it; building a second one would leak the first and lose
    // the appended identifiers.
    if (s_RegisteredMessages != nullptr)
        return;
    s_RegisteredMessages = TAVIX_NEW(RegisteredMessageList, kMemBaseObject)();
    for (MessageIdentifier* identifier : kBuiltinMessages)
        s_RegisteredMessages->push_back(identifier);
}

void CleanupRegisteredMessages(void*)
{
    // Frees the vector alone; the identifiers are statics and keep the IDs they were given.
    TAVIX_DELETE(s_RegisteredMessages, kMemBaseObject);
    // Resetting to null lets a later call build a new list. That list starts with the built-ins
    // only, so modules have to register theirs again.
    s_RegisteredMessages = nullptr;
}

RuntimeInitializeAndCleanup s_RegisteredMessagesInit(InitializeRegisteredMessages, CleanupRegisteredMessages, 0);

bool SameParameterClassName(const char* a, const char* b)
{
    // strcmp must not be given null. Here at least one side is null, so a == b is true only when
    // both are.
    if (a == nullptr || b == nullptr)
        return a == b;
    // Compares the text, since equal literals in different source files may have different
    // addresses.
    return std::strcmp(a, b) == 0;
}
}

// The reference is valid until clean-up deletes the list. The first call allocates without a lock.
RegisteredMessageList& GetRegisteredMessageIdentifiers()
{
    // Created on demand too, so identifiers can be listed before run-time initialisation.
    InitializeRegisteredMessages(nullptr);
    return *s_RegisteredMessages;
}

void RegisterMessageIdentifier(MessageIdentifier& identifier)
{
    // Stores the address, so the identifier must outlive the list; numbering later writes the ID
    // through this pointer. Fetching the list first creates it, which puts the built-ins ahead of
    // every appended identifier, and so a built-in wins when a module reuses its name.
    GetRegisteredMessageIdentifiers().push_back(&identifier);
}

// The map's keys point at the identifiers' own name strings, while its values are copies: changing
// a messageID in the result does not reach the static identifier.
SortedMessageIdentifiers SortMessageIdentifiers(const RegisteredMessageList& list, int32_t selector)
{
    SortedMessageIdentifiers sorted;
    for (const MessageIdentifier* identifier : list)
    {
        const bool unnumbered = (identifier->options & kMessageUnnumbered) != 0;
        // Selector 1 keeps the identifiers with option 2, any other value those without. For
        // example, options 2 with selector 0 gives true != false and is skipped. Two definitions
        // of one name that differ in this bit therefore never meet in the same map and are not
        // compared.
        if (unnumbered != (selector == 1))
            continue;
        // insert leaves an existing entry untouched, so the earliest definition in the list stays;
        // the returned iterator then points at it for the comparison below.
        std::pair<SortedMessageIdentifiers::iterator, bool> inserted =
            sorted.insert(std::make_pair(identifier->messageName, *identifier));
        if (inserted.second)
            continue;
        const MessageIdentifier& first = inserted.first->second;
        // A module defining OnApplicationPause with an int (100000) would differ from the built-in
        // bool (100001) and be reported here.
        if (first.parameterType != identifier->parameterType ||
            !SameParameterClassName(first.parameterClassName, identifier->parameterClassName))
        {
            std::string message = "There are conflicting definitions of the message: ";
            message += identifier->messageName;
            message += ". The parameter of one message has to be the same across all definitions of that message.";
            // Logging does not stop the sort; the map keeps the first definition and the loop goes
            // on.
            ErrorString(message.c_str());
        }
        // Tested separately from the parameter, so one duplicate can log both errors. Options 1
        // and 5 conflict, for instance, although both go to scripts.
        if (first.options != identifier->options)
        {
            std::string message = "There are conflicting options of the message: ";
            message += identifier->messageName;
            ErrorString(message.c_str());
        }
    }
    return sorted;
}

SortedMessageIdentifiers GetSortedMessageIdentifiers(int32_t selector)
{
    // Sorts afresh on each call, so the result reflects the identifiers registered up to that
    // moment.
    return SortMessageIdentifiers(GetRegisteredMessageIdentifiers(), selector);
}
