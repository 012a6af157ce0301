#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

void Camera::Render(CullingOutput& output, int32_t renderFlags)
{
    (void)output, (void)renderFlags;
    GlobalCallbacks::Get().beforeCameraRender.Invoke(*this);
}

void Camera::RenderStereo(int32_t renderFlags)
{
    (void)renderFlags;
}
