#pragma once
// What the wind code (tree wind, particle forces) reads of one entry of the
// engine's wind-zone list (GetWindZoneList, Mesh.h): the zone's transform,
// mode (0 directional, 1 spherical), radius and its wind strength with
// pulse. No wind-zone class exists in this engine: the class's owner would
// set the reader; until then the list stays empty and tests set their own.
//
// Main thread only.

#include <cstdint>

class Object;
class Transform;

struct WindZoneDescription
{
    const Transform* transform = nullptr;
    int32_t mode = 0;
    float radius = 0.0f;
    float windMain = 0.0f;
    float windPulseMagnitude = 0.0f;
    float windPulseFrequency = 0.0f;
};

// Reads one list entry; false skips it.
using WindZoneReader = bool (*)(const Object& zone, WindZoneDescription& out);
void SetWindZoneReader(WindZoneReader reader);
// The entry through the reader; false without a reader, when the reader
// refuses it or when it has no transform.
bool ReadWindZone(const Object& zone, WindZoneDescription& out);
