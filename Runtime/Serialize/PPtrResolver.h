#pragma once
// The services through which references meet the object model and the
// persistent manager. The object model and the persistent manager install
// them at start-up; until then every hook is empty: dereferences give null,
// file-form references map to 0 and to {0, 0}.
//
// Install on the main thread before any transfer runs; read-only afterwards.

#include <cstdint>

class Object;
class ReferenceRemap;

struct PPtrResolver
{
    // The live object registered under an instance ID (instance-ID table).
    Object* (*findLiveObject)(int32_t instanceID) = nullptr;
    // A positive ID's object, loaded from its file when needed; null when it
    // cannot be loaded.
    Object* (*readObjectThroughPersistentManager)(int32_t instanceID) = nullptr;
    // Both directions of the file form, relative to the file being read or
    // written.
    int32_t (*localFileAndPathIDToInstanceID)(int32_t fileID, int64_t pathID) = nullptr;
    void (*instanceIDToLocalFileAndPathID)(int32_t instanceID, int32_t* fileID, int64_t* pathID) = nullptr;
    // Live object or load; with threaded set, the loading thread's safe path.
    Object* (*instanceIDToObjectOrLoadThreaded)(int32_t instanceID, bool threaded) = nullptr;
    // The instance ID of a live object (0 for null).
    int32_t (*getInstanceID)(const Object* object) = nullptr;
    // Runs the object's reference-remap transfer slot.
    void (*transferReferenceRemap)(Object& object, ReferenceRemap& transfer) = nullptr;
};

void SetPPtrResolver(const PPtrResolver& resolver);
const PPtrResolver& GetPPtrResolver();

// The mappings with the engine's rules around the hooks: a path ID of 0 is
// the null reference whatever its file ID.
int32_t LocalFileAndPathIDToInstanceIDOrNull(int32_t fileID, int64_t pathID);
void InstanceIDToLocalFileAndPathIDOrNull(int32_t instanceID, int32_t& fileID, int64_t& pathID);
int32_t ObjectToInstanceID(const Object* object);
// The reference dereference: null for 0; the live object; for positive IDs
// the object loaded through the persistent manager. Main thread only.
Object* InstanceIDToObject(int32_t instanceID);
Object* InstanceIDToObjectOrLoadThreaded(int32_t instanceID, bool threaded);
