/*
 * Builds a light on its own game object, places and turns it, and sets its type before Precalc
 * derives values from it.
 */
#include <cmath>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Lighting/LightingTestSupport.h"

Light* MakeTestLight(int32_t type, const Vector3f& position, const Vector3f& forward)
{
    GameObject* go = CreateGameObjectWithComponents("Light", "Transform", "Light", nullptr);
    Transform& transform = go->GetTransform();
    transform.SetPosition(position);
    // An up vector parallel to forward defines no rotation, so nearly vertical directions use x
    // instead.
    const Vector3f up = std::fabs(forward.y) > 0.99f ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0);
    Quaternionf rotation;
    if (LookRotationToQuaternion(forward, up, rotation))
        transform.SetRotation(rotation);
    Light* light = go->QueryComponent<Light>();
    light->GetWritableLightData().type = type;
    light->Precalc();
    return light;
}
