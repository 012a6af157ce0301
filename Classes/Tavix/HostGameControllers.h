#pragma once
// The host's game-controller framework: the pads SDL's game-controller API
// sees (the extended profile; START is the pause button) and scripted pads
// that tests and the input file add (any of the gamepad, extended and
// motion profiles). Without SDL's game-controller subsystem there is no
// framework, as on a device without it.
//
// Main thread only; a pause handler is called from the poll that notices the
// press (SDL reports it while the controllers update).

#include <cstdint>

struct HostControllerElement
{
    bool pressed = false;
    float value = 0.0f;
};

// The basic profile; the extended one adds triggers and thumbsticks.
struct HostGamepad
{
    HostControllerElement dpadUp, dpadRight, dpadDown, dpadLeft;
    HostControllerElement leftShoulder, rightShoulder;
    HostControllerElement buttonY, buttonB, buttonA, buttonX;
    float dpadX = 0.0f, dpadY = 0.0f;  // y up
};

struct HostExtendedGamepad : HostGamepad
{
    HostControllerElement leftTrigger, rightTrigger;
    float leftStickX = 0.0f, leftStickY = 0.0f;  // y up
    float rightStickX = 0.0f, rightStickY = 0.0f;
};

struct HostMotionProfile
{
    float gravity[3] = {0, 0, 0};
    float userAcceleration[3] = {0, 0, 0};
    float rotationRate[3] = {0, 0, 0};
    float attitude[4] = {0, 0, 0, 1};
};

struct HostGameController;
typedef void (*HostControllerPausedHandler)(HostGameController* controller);

struct HostGameController
{
    bool hasExtendedGamepad = false;
    bool hasGamepad = false;
    bool hasMotion = false;
    HostExtendedGamepad extendedGamepad;  // its basic part is the gamepad profile
    HostMotionProfile motion;
    HostControllerPausedHandler controllerPausedHandler = nullptr;

    int32_t sdlInstance = -1;  // -1: a scripted pad
    void* sdlController = nullptr;
};

// Brings the framework up once (SDL's game-controller subsystem); false when
// it is missing or a test turned it off.
bool HostLoadGameControllerFramework();
void HostSetGameControllerFrameworkAllowed(bool allowed);
// The connected controllers in connection order, SDL's first: updates
// their state (and calls pause handlers of pressed START buttons). Valid
// until the next call.
int32_t HostGetGameControllers(HostGameController* const** controllers);
// The list as the last update left it (pause handlers look themselves up in
// it while SDL updates).
int32_t HostGetGameControllerList(HostGameController* const** controllers);

// Scripted pads (at most 8) and their pause button.
HostGameController* HostAddScriptedGameController(bool extended, bool gamepad, bool motion);
void HostRemoveScriptedGameControllers();
void HostPressControllerPause(HostGameController* controller);

// Closes SDL's controllers and the subsystem (tests, exit).
void HostShutdownGameControllers();
