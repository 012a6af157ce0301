/*
 * Holds one splash view, its controller and the state behind them in file statics, from
 * PresentSplashScreen() to RemoveSplashScreen(). Presenting reads the info file's state, picks the
 * controller's starting orientation and calls create(), which makes the view, loads its picture
 * and turns it with OrientView(). From then on the rotation hooks drive it: a rotating splash
 * chooses its picture again, a fixed one is oriented again. The hooks and updateOrientation()
 * depend on s_State and s_Device, so create() fills both before it makes the view.
 */
#include "Classes/UI/SplashScreenController.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Classes/Tavix/DisplayManager.h"
#include "Classes/Tavix/HostWindow.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Classes/TavixAppController.h"
#include "Classes/UI/RotationHooks.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Image/ImageDecoder.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/DeviceInfo.h"

namespace
{
SplashScreen* s_Splash = nullptr;
SplashScreenController* s_Controller = nullptr;
// The device and the state outlive the splash: RemoveSplashScreen() leaves both, so
// GetSplashState() goes on answering with the last state read.
SplashDevice s_Device;
SplashState s_State;

std::string ResourcePath(const std::string& folder, const std::string& name, const char* type)
{
    return folder + "/" + name + "." + type;
}

// The bundle's resources are plain files beside the application's info.
bool HasResource(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Launch images are small; anything above this is not one.
const size_t kMaxLaunchImageBytes = 64u << 20;

// A file that is missing or cannot be opened gives false without a message, so updateOrientation()
// can go on to its next name quietly. After a failed read bytes may hold part of the file.
bool ReadResource(const std::string& path, std::string& bytes)
{
    if (!HasResource(path))
        return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char buffer[65536];
    size_t read;
    bool ok = true;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        if (bytes.size() + read > kMaxLaunchImageBytes)
        {
            ok = false;
            break;
        }
        bytes.append(buffer, read);
    }
    // fread returns 0 at the end of the file and on an error alike; ferror tells the two apart.
    ok = ok && std::ferror(file) == 0;
    std::fclose(file);
    if (!ok)
        ErrorString("Splash: the launch image \"" + path + "\" cannot be read");
    return ok;
}

// The controller keeps this as a plain function without arguments, so the mask has to come from
// s_State and changes as soon as a new state is read.
int32_t SplashMask()
{
    return SplashSupportedOrientationMask(s_State);
}

int32_t FixedOrientation()
{
    return SplashFixedOrientation(s_State);
}

// The splash's rotation hooks; each ends with the system's own method.
void SplashWillRotate(TavixViewControllerBase* self, int32_t to, double duration)
{
    if (s_State.rotatesWithDevice && s_Splash != nullptr)
        s_Splash->updateOrientation(ConvertToScreenOrientation(to));
    UIViewControllerWillRotate(self, to, duration);
}

void SplashDidRotate(TavixViewControllerBase* self, int32_t from)
{
    // From system 8.0 OrientView() measures from the controller's current orientation, so a fixed
    // splash needs a new transform after each turn to keep its own.
    if (!s_State.rotatesWithDevice && s_Splash != nullptr)
        OrientView(*self, *s_Splash, FixedOrientation());
    UIViewControllerDidRotate(self, from);
}

void SplashSizeTransition(TavixViewControllerBase* self, float width, float height,
                          const TransitionCoordinator* coordinator)
{
    const AffineTransform none = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const int32_t to =
        OrientationAfterTransform(ControllerInterfaceOrientation(*self), coordinator != nullptr ? coordinator->targetTransform : none);
    if (s_Splash != nullptr)
    {
        if (s_State.rotatesWithDevice)
            s_Splash->updateOrientation(to);
        else
            OrientView(*self, *s_Splash, FixedOrientation());
    }
    UIViewControllerSizeTransition(self, width, height, coordinator);
}

ShellClass& GetSplashScreenControllerClass()
{
    static ShellClass klass("SplashScreenController", &GetTavixViewControllerBaseClass());
    return klass;
}
} // namespace

SplashScreen::SplashScreen(float width, float height, float scale, const std::string& bundleFolder)
    : m_Scale(scale), m_BundleFolder(bundleFolder)
{
    m_Bounds.width = width;
    m_Bounds.height = height;
}

SplashScreen* SplashScreen::Instance()
{
    return s_Splash;
}

void SplashScreen::setTransformAndBounds(const AffineTransform& transform, const ViewSize& bounds)
{
    m_Transform = transform;
    m_Bounds = bounds;
    layoutSubviews();
}

// Tries the storyboard, then the asset, then the png named for the orientation. Only the last
// depends on the orientation, so while the asset loads a rotation brings the same picture again.
void SplashScreen::updateOrientation(int32_t orientation)
{
    const char* storyboard = SplashStoryboardName(s_Device.isPad);
    if (s_State.useStoryboard && HasResource(ResourcePath(m_BundleFolder, storyboard, "nib")))
    {
        // The storyboard's view stands in for everything else: an empty view.
        if (!m_HasXibView)
        {
            m_HasXibView = true;
            PrintConsoleMessage("Splash: the launch storyboard \"%s\".\n", storyboard);
        }
        return;
    }
    const std::string asset = SplashAssetName(s_Device);
    if (asset.empty() || !LoadImage(asset))
        LoadImage(SplashImageFileName(s_Device, s_State, orientation));
}

// Decodes into a local buffer and changes the members only once the decoder reports no error, so
// after a failure the old pixels, size and name still belong together.
bool SplashScreen::LoadImage(const std::string& name)
{
    const std::string path = ResourcePath(m_BundleFolder, name, "png");
    std::string bytes;
    if (!ReadResource(path, bytes))
        return false;
    PngDecoder decoder;
    decoder.SetMemorySource(bytes.data(), bytes.size());
    if (decoder.HasError() || decoder.GetWidth() <= 0 || decoder.GetHeight() <= 0)
    {
        ErrorString("Splash: the launch image \"" + path + "\" is not a readable PNG");
        return false;
    }
    // Four bytes a pixel, multiplied as size_t to keep a large picture from overflowing int: 640
    // by 1136 takes 2,908,160 bytes in rows of 2560.
    std::vector<uint8_t> pixels(size_t(decoder.GetWidth()) * size_t(decoder.GetHeight()) * 4);
    decoder.Decode(pixels.data(), decoder.GetWidth() * 4, false, kTexFormatRGBA32);
    if (decoder.HasError())
    {
        ErrorString("Splash: the launch image \"" + path + "\" is not a readable PNG");
        return false;
    }
    m_Image.swap(pixels);
    m_ImageWidth = decoder.GetWidth();
    m_ImageHeight = decoder.GetHeight();
    m_ImageName = name;
    m_HasImageView = true;
    PrintConsoleMessage("Splash: the launch image \"%s.png\".\n", name.c_str());
    Draw();
    return true;
}

void SplashScreen::layoutSubviews()
{
    // The subview fills the splash: redrawn at the window's size.
    Draw();
}

void SplashScreen::Draw() const
{
    // Only the current splash draws in the window. create() sets s_Splash before it calls
    // updateOrientation(); otherwise this test would skip the draw that follows the first load.
    if (m_HasImageView && !m_HasXibView && s_Splash == this)
        DrawHostWindowImage(m_Image.data(), m_ImageWidth, m_ImageHeight);
}

void SplashScreen::FreeSubviews()
{
    m_HasXibView = false;
    m_HasImageView = false;
    m_ImageName.clear();
    m_ImageWidth = m_ImageHeight = 0;
    // Swapping with an empty vector gives the pixels' memory back; clear() would keep the
    // capacity.
    std::vector<uint8_t>().swap(m_Image);
}

SplashScreenController::SplashScreenController()
{
    klass = &GetSplashScreenControllerClass();
    supportedInterfaceOrientations = &SplashMask;
    made = true;
    InstallRotationHooks(klass, &SplashWillRotate, &SplashDidRotate, &SplashSizeTransition);
}

SplashScreenController* SplashScreenController::Instance()
{
    return s_Controller;
}

const SplashState& SplashScreenController::state() const
{
    return s_State;
}

const SplashState& GetSplashState()
{
    return s_State;
}

void SplashScreenController::create(const SplashDevice& device, float screenWidth, float screenHeight, float scale,
                                    const std::string& bundleFolder)
{
    s_Device = device;
    s_State = ReadSplashState(device);
    TAVIX_DELETE(s_Splash, kMemDefault);
    s_Splash = TAVIX_NEW(SplashScreen, kMemDefault)(screenWidth, screenHeight, scale, bundleFolder);
    s_Splash->updateOrientation(ControllerInterfaceOrientation(*this));
    OrientView(*this, *s_Splash, s_State.rotatesWithDevice ? ControllerInterfaceOrientation(*this) : FixedOrientation());
}

void OrientView(const TavixViewControllerBase& controller, SplashScreen& view, int32_t orientation)
{
    const int32_t from = ControllerInterfaceOrientation(controller);
    // Relative from system 8.0, absolute before. With the controller at 3 and the splash fixed at
    // 1, the first branch asks for the turn from 3 to 1, the second for orientation 1 alone.
    const AffineTransform next = GetShellOSVersionFlags().ios80orNewer ? TransformBetweenOrientations(from, orientation)
                                                                       : TransformForOrientation(orientation);
    ViewSize previous;
    previous.width = view.boundsWidth();
    previous.height = view.boundsHeight();
    // The new bounds depend on the old transform as well as the new one, so they are worked out
    // before the view takes either.
    view.setTransformAndBounds(next, OrientedViewSize(previous, view.transform(), next));
}

SplashDevice GetHostSplashDevice()
{
    SplashDevice device;
    const char* model = TavixGetDeviceModel();
    device.isPad = model != nullptr && std::strncmp(model, "iPad", 4) == 0;
    if (const DisplayConnection* main = DisplayManager::Instance().mainDisplay())
    {
        device.screenWidth = main->screen()->boundsWidth;
        device.screenHeight = main->screen()->boundsHeight;
        device.scale = main->screen()->scale;
    }
    const char* version = TavixGetSystemVersion();
    // strtol stops at the dot, so "10.2" gives 10.
    device.systemMajor = version != nullptr ? int32_t(std::strtol(version, nullptr, 10)) : 0;
    return device;
}

void PresentSplashScreen(const std::string& bundleFolder)
{
    RemoveSplashScreen();
    s_Controller = TAVIX_NEW(SplashScreenController, kMemDefault)();
    const SplashDevice device = GetHostSplashDevice();
    // The system shows the splash in the device's orientation where the
    // info file declares it, else in the first one declared.
    s_State = ReadSplashState(device);
    const TavixAppController* app = GetAppController();
    const int32_t held = app != nullptr && app->deviceOrientation() != 0 ? app->deviceOrientation() : 1;
    const int32_t mask = SplashSupportedOrientationMask(s_State);
    // Has to be set before create(), which orients the new view by it.
    s_Controller->interfaceOrientation = held;
    // The condition on held does not change inside the loop, so the search runs only when the mask
    // lacks that orientation. Held 1 with mask 24 (8 and 16): bits 2 and 4 are absent, 8 is
    // present, and the splash starts in 3. If no bit matches, held stays.
    for (int32_t o = 1; o <= 4 && (mask & (1 << held)) == 0; ++o)
        if ((mask & (1 << o)) != 0)
        {
            s_Controller->interfaceOrientation = o;
            break;
        }
    s_Controller->create(device, device.screenWidth, device.screenHeight, device.scale, bundleFolder);
}

// Leaves both pointers null, which the rotation hooks and the callers of Instance() test for.
// PresentSplashScreen() starts with it, so presenting twice replaces the splash.
void RemoveSplashScreen()
{
    if (s_Splash != nullptr)
    {
        s_Splash->FreeSubviews();
        TAVIX_DELETE(s_Splash, kMemDefault);
        s_Splash = nullptr;
    }
    TAVIX_DELETE(s_Controller, kMemDefault);
    s_Controller = nullptr;
}
