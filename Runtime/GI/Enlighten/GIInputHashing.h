#pragma once
// Hashes of what real-time GI is given, so that only changes are sent: a
// light's state hash (also its GUID in the kit), the environment's hash
// (ambient colours or the sky), material content hashes; the ambient
// colours the environment capture converts; the lights that take part; and
// the lookups of renderers, terrains and lights by instance ID.
//
// Every hash is SpookyHash V2 128-bit, chained: hashing x into H runs it
// over x's bytes with H's words as seeds. Geometry is hashed quantised,
// q(x) = trunc(x x 1000 + 0.5).
//
// Threads: main thread. No heap allocation (hashes are stack values).

#include <cstdint>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Hash128.h"

class Light;
class Material;
class Object;
class SharedLightData;

// Hash x into H (H's words are the seeds, then the result).
void HashInto(Hash128& hash, const void* data, size_t length);
int32_t QuantiseForHash(float value);
Hash128 HashQuantisedMatrix(const float* matrix16);
Hash128 HashQuantisedVector3(const float* vector3);

// The live object of the instance ID (no loading) when its class is exactly
// 23 (mesh renderer), 218 (terrain) or 108 (light); null otherwise.
Object* FindMeshRendererByID(InstanceID instanceID);
Object* FindTerrainByID(InstanceID instanceID);
Light* FindLightByID(InstanceID instanceID);

// The render settings' ambient colours times "m_AmbientIntensity" (all four
// channels), and their linear forms (r, g, b through GammaToLinearSpace,
// alpha times the intensity). Black without render settings.
ColorRGBAf GetAmbientSkyColor();
ColorRGBAf GetAmbientEquatorColor();
ColorRGBAf GetAmbientGroundColor();
ColorRGBAf GetLinearAmbientSkyColor();
ColorRGBAf GetLinearAmbientEquatorColor();
ColorRGBAf GetLinearAmbientGroundColor();

// (0, 0) for no material.
Hash128 ComputeMaterialHash(const Material* material);
Hash128 ComputeSkyHash();
Hash128 ComputeEnvironmentHash();
// ComputeEnvironmentHash when the environment is lit in real time, else (0, 0).
Hash128 GetRealtimeEnvironmentHash();
Hash128 ComputeLightStateHash(const Light& light);

// Appends the light manager's lights that take part (not persistent,
// enabled, on an active game object) whose mode (2 for area lights, else
// "m_Lightmapping") lies in the mask, or all of them; answers the count.
template<class T> class dynamic_array;
int32_t CollectRealtimeGILights(dynamic_array<Light*>& lights, uint32_t modeMask, bool includeAll);
