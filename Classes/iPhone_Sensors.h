#pragma once
// The shell's sensors: motion from the host's motion source, game pads from
// the host's controller framework, location and heading through
// LocationServiceDelegate, and the mouse the GUI and scripts read, emulated
// from the published touches. Vectors are turned from the device's frame
// into the content's orientation, so x always points to the right of the
// screen as the player sees it.
//
// Main thread, except where said.

#include <cstdint>

#include "Classes/Tavix/HostMotionManager.h"

// Process start: no gyroscope, device motion or stylus features.
void TavixSetFeatureFlags();
bool TavixGyroscopeFeatureEnabled();
// The flags as before process start (tests).
void ResetSensorFeatureFlags();

// Once the engine's graphics run: the motion source, and the accelerometer
// at the player's frequency (off at 0 or below) when this call made the
// source. Stopped and released at terminate.
void TavixStartMotionSensors();
void TavixStopMotionSensors();
// The motion source the sensors run on (null before start or after stop).
HostMotionManager* TavixGetMotionManager();
// Each frame before the touch table: gyroscope and device motion.
void TavixUpdateMotionSensors();

// Each frame after the touch table: the game pads and the 17 aggregated
// buttons ("joystick button N" pressed when button N is pressed on any pad).
void TavixUpdateGameControllers();
enum { BTN_COUNT = 17 };
void ReportAggregatedJoystickButton(int32_t joystick, int32_t button, bool pressed);
// The controller framework is looked up once per process; tests start over.
void ResetGameControllerState();

// The mouse from the published touches: buttons 0-2 held by the first three
// active touches, the position their mean; GUI mouse events queued.
void TavixUpdateMouseFromTouches(int32_t displayIndex);
void ResetMouseEmulationState();

// The orientation the content is shown in (1-4; portrait until the view
// controllers report one). Tests and the view controllers set the source.
int32_t TavixGetContentOrientation();
void SetContentOrientationSource(int32_t (*source)());
// Turn of a planar pair by the content orientation (z never changes).
void TurnByContentOrientation(int32_t orientation, float& x, float& y);

struct HostLocation
{
    double timestamp;  // seconds since 1970
    double latitude, longitude;
    double altitude, horizontalAccuracy, verticalAccuracy;
};

struct HostHeading
{
    double magneticHeading, trueHeading;
    double x, y, z;  // raw geomagnetism
    double timestamp;  // seconds since 1970
};

// The location services' delegate: hands the last location and each heading
// to the engine (headings turned to the content orientation).
class LocationServiceDelegate
{
public:
    void didUpdateLocations(const HostLocation* locations, int32_t count);
    void didUpdateHeading(const HostHeading& heading);
    bool locationManagerShouldDisplayHeadingCalibration() { return false; }
    void didFailWithError(const char*) {}
};

// The shell's sensor entries: the motion sensors and the touch table's
// mouse and pad steps.
void InstallSensorEntries();
