#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

void Camera::Cull(CullResults& results)
{
    (void)results;
}

void Camera::Render(CullResults& results, int32_t renderFlags)
{
    (void)results, (void)renderFlags;
    GlobalCallbacks::Get().beforeCameraRender.Invoke(*this);
}

void Camera::RenderStereo(int32_t renderFlags)
{
    (void)renderFlags;
}
