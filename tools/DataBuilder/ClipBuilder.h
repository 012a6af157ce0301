#pragma once
// Animation clips described as keyed properties and made in their stored
// form, for the data builder and the tests: a description names, for each
// property, the transform path below the animated root ("" the root itself,
// names joined by "/") and its keys; NewAnimationClip makes a clip holding
// the keyed curves (position, scale, float and object-reference lists), the
// binding constant naming each property, and the muscle constant the
// Animator samples: one dense clip of every curve sampled at the clip's
// rate over its length.
//
// Between keys a property moves linearly, or holds the earlier key's value
// when it is stepped (active flags, enabled flags, object references are
// always stepped). Before the first key and after the last a property keeps
// that key's value. The clip's length is its last key's time (at least one
// sample interval).

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class AnimationClip;

namespace clip_builder
{
struct VectorKey
{
    float time = 0.0f;
    Vector3f value{};
};

struct FloatKey
{
    float time = 0.0f;
    float value = 0.0f;
};

// An object reference key: the instance ID of the object (0: none).
struct ObjectKey
{
    float time = 0.0f;
    int32_t instanceID = 0;
};

struct VectorProperty
{
    std::string path;
    std::vector<VectorKey> keys;
};

// A float or bool field of a component ("m_Color.a", "m_Enabled"), or the
// game object's own active flag (class GameObject, "m_IsActive").
struct FloatProperty
{
    std::string path;
    int32_t classID = 0;
    std::string attribute;
    std::vector<FloatKey> keys;
    bool stepped = false;
    // Not 0: the property belongs to the component's own binding of this
    // custom type, which gives the attribute's code for its text (a
    // renderer's "material._Color.a").
    uint8_t customType = 0;
};

// An object reference a component's own binding writes (customType, with the
// attribute code that binding gives it), such as a sprite renderer's sprite.
struct ObjectProperty
{
    std::string path;
    int32_t classID = 0;
    uint32_t attribute = 0;
    uint8_t customType = 0;
    std::vector<ObjectKey> keys;
};

struct Clip
{
    std::string name = "Clip";
    float sampleRate = 30.0f;
    bool loop = false;
    std::vector<VectorProperty> positions;
    std::vector<VectorProperty> scales;
    std::vector<FloatProperty> floats;
    std::vector<ObjectProperty> objects;
};

// ---- The properties the game animates ----
VectorProperty Position(const std::string& path, std::vector<VectorKey> keys);
VectorProperty Scale(const std::string& path, std::vector<VectorKey> keys);
// The game object's active flag: never the root's (the object playing the
// clip cannot deactivate itself), so path names a child.
FloatProperty Active(const std::string& path, std::vector<FloatKey> keys);
// A behaviour's enabled flag ("m_Enabled") on a component of the class.
FloatProperty Enabled(const std::string& path, int32_t classID, std::vector<FloatKey> keys);
// The four channels "m_Color.r" to "m_Color.a" of a sprite renderer.
std::vector<FloatProperty> SpriteColour(const std::string& path, const std::vector<float>& times,
                                        const std::vector<ColorRGBAf>& colours);
// A sprite renderer's sprite.
ObjectProperty Sprite(const std::string& path, std::vector<ObjectKey> keys);
// A material property ("_Color.a", "_Glossiness") the renderer of the class
// takes into its own property block.
FloatProperty MaterialProperty(const std::string& path, int32_t classID, const std::string& property,
                               std::vector<FloatKey> keys);
// The renderer's material at the index.
ObjectProperty Material(const std::string& path, int32_t classID, uint32_t index, std::vector<ObjectKey> keys);

// The clip's length: its last key's time.
float ClipLength(const Clip& description);

// A new clip (a run-time object; the caller owns it), or null (logged) for a
// description without keys, with keys out of time order or negative times.
AnimationClip* NewAnimationClip(const Clip& description);
}
