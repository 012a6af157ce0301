/*
 * Turns the build's renderer list into the shell's API numbers, picks one of them and installs the
 * graphics pieces that use it. Two paths make the choice: SelectRenderingAPIFromList really starts
 * contexts or devices through the replaceable factories and returns the winner without storing it,
 * while TavixSelectedRenderingAPI only judges by number and keeps its answer. Both paths meet in
 * s_Selected and s_SelectedAPI, which SetHostSelectedRenderingAPI fills after a launch.
 * InstallHostGraphics clears that choice, so it has to run before one is stored.
 */
#include "Classes/Tavix/HostGraphics.h"

#include <algorithm>

#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/DisplaySurfaceGLES.h"
#include "Classes/Tavix/DisplaySurfaceMetal.h"
#include "Classes/Tavix/HostMedia.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Classes/TavixAppController.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Player/EngineServices.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Settings/BuildSettings.h"

namespace
{
const int32_t kAPINone = 0, kAPIOpenGLES2 = 2, kAPIOpenGLES3 = 3, kAPIMetal = 4;

// Read by ChooseRenderingAPI's caller and by the default Metal factory, so both paths agree on
// whether Metal exists.
bool s_MetalAvailable = false;
bool s_Selected = false;
int32_t s_SelectedAPI = kAPINone;
}

int32_t MapGraphicsAPIs(const std::vector<int32_t>& renderers, int32_t maxCount, int32_t* apis)
{
    int32_t count = 0;
    // maxCount limits the entries read as well as those written, so an unknown renderer uses up a
    // place: with maxCount 3, the list {16, 99, 11, 8} gives {4, 3} and the 8 is not looked at.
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
    // An empty or wholly unknown list still yields one API; with maxCount 0 nothing is written and
    // the count stays 0.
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
    // Starts nothing, so OpenGL ES counts as available by its number alone: {4, 3, 2} without
    // Metal gives 3.
    for (int32_t i = 0; i < count; ++i)
        if (apis[i] == kAPIOpenGLES2 || apis[i] == kAPIOpenGLES3 || (apis[i] == kAPIMetal && metalAvailable))
            return apis[i];
    return kAPINone;
}

namespace
{
bool CreateHostContextGLES(int32_t api)
{
    return TavixCreateMainContextGLES(api == kAPIOpenGLES2 ? 2 : 3);
}

// Metal does not exist here: a device only where a test turned it on.
bool CreateHostMetalDevice()
{
    return s_MetalAvailable;
}

RenderingAPIFactories s_Factories = {&CreateHostContextGLES, &CreateHostMetalDevice};
}

RenderingAPIFactories& GetRenderingAPIFactories()
{
    return s_Factories;
}

void ResetRenderingAPIFactories()
{
    s_Factories = {&CreateHostContextGLES, &CreateHostMetalDevice};
}

int32_t SelectRenderingAPIFromList(const int32_t* apis, int32_t count)
{
    const ShellOSVersionFlags& os = GetShellOSVersionFlags();
    for (int32_t i = 0; i < count; ++i)
    {
        // The OS version is tested before the factory is called, so a system that is too old
        // creates no context or device. A null or failing factory just moves on to the next entry.
        switch (apis[i])
        {
        case kAPIOpenGLES2:
            if (s_Factories.createContextGLES != nullptr && s_Factories.createContextGLES(kAPIOpenGLES2))
                return kAPIOpenGLES2;
            break;
        case kAPIOpenGLES3:
            if (os.ios70orNewer && s_Factories.createContextGLES != nullptr &&
                s_Factories.createContextGLES(kAPIOpenGLES3))
                return kAPIOpenGLES3;
            break;
        case kAPIMetal:
            if (os.ios80orNewer && s_Factories.createMetalDevice != nullptr && s_Factories.createMetalDevice())
                return kAPIMetal;
            break;
        default: break;
        }
    }
    return kAPINone;
}

bool IsRenderingAPISelected()
{
    return s_Selected;
}

void SetHostSelectedRenderingAPI(int32_t api)
{
    // An api of 0 counts as a choice too: later queries return 0 instead of choosing again from
    // the build settings.
    s_Selected = true;
    s_SelectedAPI = api;
}

void ForgetSelectedRenderingAPI()
{
    s_Selected = false;
    s_SelectedAPI = kAPINone;
}

int32_t TavixSelectedRenderingAPI()
{
    if (!s_Selected)
    {
        // Set before the choice is made, so a result of 0 is also kept and the list is read once
        // until the choice is forgotten.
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
    // Drops a choice made under the old setting; the next query weighs the list again.
    s_Selected = false;
}

bool IsHostMetalAvailable() { return s_MetalAvailable; }

void InstallHostGraphics()
{
    s_Selected = false;
    Seam<GfxDeviceSetupSeams>().selectedRenderingAPI = &TavixSelectedRenderingAPI;
    // Frames the device presents go to the shell (its displays, or the
    // controller's callbackPresent once one runs).
    if (Seam<ShellEntrySeams>().notifyPresent == nullptr)
        Seam<ShellEntrySeams>().notifyPresent = &TavixNotifyPresent;
    InstallHostContextGLES();
    InstallHostMedia();
    InstallDisplaySurfaceGLES();
    InstallGfxDeviceGLES();
    InstallGfxDeviceClient();
    // The clean-up releases the textures the render thread still holds.
    Seam<EngineServices>().clearPendingTextureLists = &ClearPendingTextureReleases;
    // Metal's device and display: used only where Metal was turned on.
    InstallHostMetal();
    InstallGfxDeviceMetal();
}
