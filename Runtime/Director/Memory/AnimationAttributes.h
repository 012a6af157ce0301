#pragma once
// The animation attribute names: a fixed table of 103 {ID, name} entries,
// the ID the CRC-32 of the name. The runtime reads entry 43 ("GravityWeight",
// the float carrying a clip's gravity weight) and 92-101 ("PositionX" ...
// "ScaleZ", the components of transform curves); the others are present
// with their IDs. Built once, thread-safely, on first use; read-only after.

#include <cstdint>

namespace kinovar
{
struct AnimationAttribute
{
    uint32_t id;
    const char* name;
};

enum : uint32_t
{
    kAnimationAttributeCount = 103,
    kAttributeGravityWeight = 43,
    kAttributePositionX = 92,
    kAttributeScaleZ = 101,
};

// kAnimationAttributeCount entries, by index.
const AnimationAttribute* GetAnimationAttributeTable();
uint32_t GetAnimationAttributeID(uint32_t index);
}
