#include "Classes/Tavix/HostGraphics.h"

#include <algorithm>

#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/DisplaySurfaceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Settings/BuildSettings.h"

namespace
{
const int32_t kAPINone = 0, kAPIOpenGLES2 = 2, kAPIOpenGLES3 = 3, kAPIMetal = 4;

bool s_MetalAvailable = false;
bool s_Selected = false;
int32_t s_SelectedAPI = kAPINone;
}

int32_t MapGraphicsAPIs(const std::vector<int32_t>& renderers, int32_t maxCount, int32_t* apis)
{
    int32_t count = 0;
    const int32_t listed = std::min<int32_t>(maxCount, int32_t(renderers.size()));
    for (int32_t i = 0; i < listed; ++i)
    {
        switch (renderers[size_t(i)])
        {
        case kGfxRendererMetal: apis[count++] = kAPIMetal; break;
        case kGfxRendererOpenGLES3x: apis[count++] = kAPIOpenGLES3; break;
        case kGfxRendererOpenGLES20: apis[count++] = kAPIOpenGLES2; break;
        default: break;
        }
    }
    if (count == 0 && maxCount > 0)
        apis[count++] = kAPIOpenGLES2;
    return count;
}

int32_t TavixGetAllowedRenderingAPIs(int32_t maxCount, int32_t* apis)
{
    const BuildSettings* build = GetBuildSettingsPtr();
    return MapGraphicsAPIs(build != nullptr ? build->m_GraphicsAPIs : std::vector<int32_t>(), maxCount, apis);
}

int32_t ChooseRenderingAPI(const int32_t* apis, int32_t count, bool metalAvailable)
{
    for (int32_t i = 0; i < count; ++i)
        if (apis[i] == kAPIOpenGLES2 || apis[i] == kAPIOpenGLES3 || (apis[i] == kAPIMetal && metalAvailable))
            return apis[i];
    return kAPINone;
}

int32_t TavixGetSelectedRenderingAPI()
{
    if (!s_Selected)
    {
        s_Selected = true;
        int32_t apis[3];
        const int32_t count = TavixGetAllowedRenderingAPIs(3, apis);
        s_SelectedAPI = ChooseRenderingAPI(apis, count, s_MetalAvailable);
    }
    return s_SelectedAPI;
}

void SetHostMetalAvailable(bool available)
{
    s_MetalAvailable = available;
    s_Selected = false;
}

void InstallHostGraphics()
{
    s_Selected = false;
    Seam<GfxDeviceSetupSeams>().selectedRenderingAPI = &TavixGetSelectedRenderingAPI;
    InstallHostContextGLES();
    InstallDisplaySurfaceGLES();
    InstallGfxDeviceGLES();
}
