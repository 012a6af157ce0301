#include "Runtime/Transform/Transform.h"
#include "tests/Lighting/LightingTestSupport.h"

Light* LightingTest::MakeLight(int32_t type, const Vector3f& position)
{
    GameObject* go = CreateGameObjectWithComponents("Light", "Transform", "Light", nullptr);
    go->GetTransform().SetPosition(position);
    Light* light = go->QueryComponent<Light>();
    light->GetWritableLightData().type = type;
    light->Precalc();
    return light;
}
