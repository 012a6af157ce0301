#pragma once
// What the collection of unreferenced assets needs of the script runtime,
// installed by the script binding layer once it exists. With no hooks
// installed the collection ignores its script-heap flag: script behaviours
// are then walked through their serialized references like any other object,
// and nothing runs before they are deleted.
//
// Every hook runs on the main thread, inside UnloadUnusedAssets.

#include <cstdint>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Utilities/Seam.h"

class Object;

// Reports a batch of native instance IDs held by live managed objects.
typedef void (*GarbageCollectorReportFunction)(const InstanceID* instanceIDs, int32_t count, void* userData);

TAVIX_SEAMS(GarbageCollectorScriptingHooks,
    // Starts the liveness walk over managed objects of the engine object
    // class; report is called with every batch of live engine objects found.
    void* (*livenessBegin)(int32_t capacity, GarbageCollectorReportFunction report, void* userData);
    // Visits everything reachable from the script statics.
    void (*livenessFromStatics)(void* walkState);
    // Visits the fields of a script behaviour's managed instance (when it has
    // one) and the enumerators of its running coroutines.
    void (*livenessFromBehaviour)(Object& behaviour, void* walkState);
    void (*livenessEnd)(void* walkState);
    // The behaviour's "m_Script" reference (0 when none).
    InstanceID (*getBehaviourScript)(Object& behaviour);
    // Runs before an unreferenced script behaviour is deleted (its disable
    // and destroy messages).
    void (*beforeBehaviourDeletion)(Object& behaviour);
    // Reports the objects the walk has found but still holds in its batch
    // (the walk reports in batches: without this the last batch comes only
    // with livenessEnd).
    void (*livenessFlush)(void* walkState);
)
