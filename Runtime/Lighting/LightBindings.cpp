// The native side of TavixEngine.Light's bound members: its colour (every
// other light property changes through animation or loading). Conventions
// (receiver rule, raising): Runtime/Mono/InternalCallConventions.h. Main
// thread.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/Lighting/Light.h"
#include "Runtime/Mono/InternalCallConventions.h"

void Light_INTERNAL_get_color(ScriptingObject* self, ColorRGBAf* value)
{
    if (Light* light = GetNativeSelf<Light>(self))
        *value = light->GetLightData().color;
}

void Light_INTERNAL_set_color(ScriptingObject* self, ColorRGBAf* value)
{
    if (Light* light = GetNativeSelf<Light>(self))
        light->SetColor(*value);
}
