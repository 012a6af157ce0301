#pragma once
// The splash between launch and the first game frame: a view of the main
// screen's bounds under a controller of its own, which follows rotation
// with the orientations the info file declares (on devices where the splash
// rotates) or keeps one fixed orientation. It shows the launch storyboard's
// stand-in, a "nib" file of the storyboard's name in the bundle (an empty
// view: nothing here loads storyboards), where the system and the info file
// call for one, else the launch image that fits the device: a png resource
// of the bundle, decoded and drawn in the window until the game shows.
// Headless, the image's name is logged.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/ViewControllers.h"

class SplashScreen
{
public:
    SplashScreen(float width, float height, float scale, const std::string& bundleFolder);
    static SplashScreen* Instance();

    // Shows what fits orientation 1-4: the storyboard's view, else the
    // launch image (one that cannot be found leaves the image view as it was).
    void updateOrientation(int32_t orientation);
    // The image view (or the storyboard's) takes the splash's bounds.
    void layoutSubviews();
    void FreeSubviews();

    float boundsWidth() const { return m_Bounds.width; }
    float boundsHeight() const { return m_Bounds.height; }
    const AffineTransform& transform() const { return m_Transform; }
    // OrientView: the view takes the transform, its bounds turn with it.
    void setTransformAndBounds(const AffineTransform& transform, const ViewSize& bounds);

    bool hasXibView() const { return m_HasXibView; }
    bool hasImageView() const { return m_HasImageView; }
    // The launch image shown (its resource name, empty for none), its size
    // in pixels and its pixels (RGBA, top row first).
    const std::string& imageName() const { return m_ImageName; }
    int32_t imageWidth() const { return m_ImageWidth; }
    int32_t imageHeight() const { return m_ImageHeight; }
    const std::vector<uint8_t>& imagePixels() const { return m_Image; }

private:
    bool LoadImage(const std::string& name);
    void Draw() const;

    ViewSize m_Bounds;
    float m_Scale;
    AffineTransform m_Transform;
    std::string m_BundleFolder;
    bool m_HasXibView = false;
    bool m_HasImageView = false;
    std::string m_ImageName;
    int32_t m_ImageWidth = 0;
    int32_t m_ImageHeight = 0;
    std::vector<uint8_t> m_Image;
};

class SplashScreenController : public TavixViewControllerBase
{
public:
    SplashScreenController();
    static SplashScreenController* Instance();

    // Reads the splash's state, makes the splash view over the window and
    // shows it in the controller's orientation (or the fixed one).
    void create(const SplashDevice& device, float screenWidth, float screenHeight, float scale,
                const std::string& bundleFolder);
    const SplashState& state() const;
};

// The splash state create() read (the interface-orientation mask answers from it).
const SplashState& GetSplashState();

// Gives a view the transform and bounds of orientation o under the controller.
void OrientView(const TavixViewControllerBase& controller, SplashScreen& view, int32_t orientation);

// A new splash controller made the current one, sent create(); the device
// is described from the host's (model, system, main screen).
void PresentSplashScreen(const std::string& bundleFolder);
// Removes the splash view (its subviews freed) and forgets both; without a
// splash only the controller goes.
void RemoveSplashScreen();
// The device the splash is chosen for: the host's model, system and main
// screen (points and scale).
SplashDevice GetHostSplashDevice();
