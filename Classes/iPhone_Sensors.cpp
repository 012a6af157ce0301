/*
 * Feeds device motion, game controllers, touches acting as a mouse, and location into the engine's
 * input state. InstallSensorEntries hooks the start and update functions into the engine's seams;
 * the updates poll the host and push values on, while the accelerometer and location arrive
 * through callbacks. Vectors, attitude and headings are turned to match the content orientation on
 * the way. File-level state carries what must survive between polls: the motion manager, pause
 * presses, button codes and the previous mouse position and buttons.
 */
#include "Classes/iPhone_Sensors.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "Classes/Tavix/HostGameControllers.h"
#include "Classes/Tavix/ObjCRuntime.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/SensorInput.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Player/PlayerEntries.h"
#include "Runtime/Player/PlayerSettingsEntries.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
const char* const kSensorsUnit = "Classes/iPhone_Sensors";

// ---- Feature flags and orientation -------------------------------------------------------

bool s_GyroscopeFeature = true;
bool s_StylusFeature = true;
// Vectors, attitude and headings follow the content's orientation.
const bool kSensorCompensation = true;
// Null until a source is set, which makes the content orientation 1, the one that turns nothing.
int32_t (*s_ContentOrientationSource)() = nullptr;

const float kHalfRoot = 0.70710677f;
// Indexed by orientation, stored as x, y, z, w. All are rotations about z: none for 0 and 1, a
// half turn for 2, and quarter turns in opposite directions for 3 and 4.
const float kOrientationQuaternions[5][4] = {
    {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, kHalfRoot, -kHalfRoot}, {0, 0, -kHalfRoot, -kHalfRoot},
};

// Orientations outside 2 to 4 get the identity, so the table is not read out of bounds.
const float* OrientationQuaternion(int32_t orientation)
{
    return orientation >= 2 && orientation <= 4 ? kOrientationQuaternions[orientation] : kOrientationQuaternions[1];
}

// ---- Motion ------------------------------------------------------------------------------

HostMotionManager* s_MotionManager = nullptr;
const double kMotionUpdateInterval = 0.0;

// Called by the motion manager for its readings instead of being polled by
// TavixUpdateMotionSensors, so it has to turn x and y itself. In orientation 3 a reading of (0,
// -1) is passed on as (1, 0).
void AccelerometerHandler(const HostAccelerometerData& data)
{
    float x = float(data.acceleration.x), y = float(data.acceleration.y);
    const float z = float(data.acceleration.z);
    if (kSensorCompensation)
        TurnByContentOrientation(TavixGetContentOrientation(), x, y);
    TavixDidAccelerate(x, y, z, data.timestamp);
}

struct Vector3
{
    float x, y, z;
};

Vector3 ToVector(const HostMotionVector& v) { return {float(v.x), float(v.y), float(v.z)}; }

// ---- Game controllers --------------------------------------------------------------------

enum { kMaxNamedJoystick = 11 };

// One button number across all pads, behind the key named "joystick button N". It counts as
// pressed while at least one pad holds it.
struct AggregatedButton
{
    int32_t keyCode;
    bool pressed;
};

bool s_ControllersSetUp = false;
bool s_HaveFramework = false;
AggregatedButton s_Aggregated[BTN_COUNT];
// One flag for each of the first four pads by list position. PausePressed flips it, and the next
// poll reports it as button 0 and clears it.
unsigned char s_PauseFlags[4];
// Key codes of "joystick N button K", looked up once: the per-frame poll
// reports every button of every pad and allocates nothing.
int32_t s_JoystickButtonCodes[kMaxNamedJoystick + 1][BTN_COUNT];

// Runs on the first controller poll. Names are formatted and looked up here so that later polls
// can use the stored key codes.
void SetUpGameControllers()
{
    s_HaveFramework = HostLoadGameControllerFramework();
    for (int32_t b = 0; b < BTN_COUNT; ++b)
        s_Aggregated[b] = {TavixKeyCodeFromName(FormatString("joystick button %d", b).c_str()), false};
    for (int32_t n = 1; n <= kMaxNamedJoystick; ++n)
        for (int32_t b = 0; b < BTN_COUNT; ++b)
            s_JoystickButtonCodes[n][b] = TavixKeyCodeFromName(FormatString("joystick %d button %d", n, b).c_str());
    s_ControllersSetUp = true;
}

void PausePressed(HostGameController* controller)
{
    HostGameController* const* list = nullptr;
    // The list as it is now, without updating it again.
    const int32_t count = HostGetGameControllerList(&list);
    // The handler receives just the controller, so its position in the list is found by pointer;
    // that position is also the index the poll uses for the flag.
    for (int32_t i = 0; i < count && i < 4; ++i)
        if (list[i] == controller)
            s_PauseFlags[i] ^= 1;
}

// An element is reported twice under the same number, as a button and as an axis. The axis is not
// analog: a trigger pulled to 0.3 gives 1, and 0 gives 0.
void ReportButton(int32_t joystick, int32_t button, const HostControllerElement& element)
{
    ReportAggregatedJoystickButton(joystick, button, element.pressed);
    TavixSetJoystickAxis(joystick, button, element.value != 0.0f ? 1.0f : 0.0f);
}

// Numbers shared by the basic and the extended pad: 4 to 7 are the directions clockwise from up, 8
// and 9 the shoulders. Triggers take 10 and 11, the face buttons 12 to 15, and 0 is the pause
// button.
void ReportGamepadButtons(int32_t joystick, const HostGamepad& pad)
{
    ReportButton(joystick, 4, pad.dpadUp);
    ReportButton(joystick, 5, pad.dpadRight);
    ReportButton(joystick, 6, pad.dpadDown);
    ReportButton(joystick, 7, pad.dpadLeft);
    ReportButton(joystick, 8, pad.leftShoulder);
    ReportButton(joystick, 9, pad.rightShoulder);
}

void ReportFaceButtons(int32_t joystick, const HostGamepad& pad)
{
    ReportButton(joystick, 12, pad.buttonY);
    ReportButton(joystick, 13, pad.buttonB);
    ReportButton(joystick, 14, pad.buttonA);
    ReportButton(joystick, 15, pad.buttonX);
}

// ---- Mouse emulation ---------------------------------------------------------------------

int32_t s_PreviousActiveCount = 0;
float s_PreviousMean[2] = {0.0f, 0.0f};
bool s_PreviousPressed[2] = {false, false};

void TavixFillMouseEvent(int32_t displayIndex, InputEvent& event)
{
    event = InputEvent(displayIndex);
    const InputManager& input = GetInputManager();
    const ScreenManager* screen = GetScreenManagerPtr();
    const float height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
    event.mousePositionX = input.m_MousePosition.x;
    // The event counts y from the top while the input manager counts from the bottom: with a
    // height of 640, a position of 100 becomes 540.
    event.mousePositionY = height - input.m_MousePosition.y;
    event.deltaX = input.m_MouseDelta.x;
    event.deltaY = input.m_MouseDelta.y;
    event.pressure = 1.0f;
    int32_t clicks = 1;
    const int32_t active = TavixGetActiveTouchCount();
    TouchRecord touch;
    // The click count is the highest tap count among the active touches, and at least 1, so a
    // double tap with one finger gives 2.
    for (int32_t i = 0; i < active; ++i)
        if (TavixGetTouch(i, &touch) && touch.tapCount > clicks)
            clicks = touch.tapCount;
    event.clickCount = clicks;
}

void QueueEvent(const InputEvent& event)
{
    if (GUIEventManager* events = GetGUIEventManagerPtr())
        events->QueueEvent(event);
}

void TavixQueueMouseButtonEvent(int32_t displayIndex, int32_t button, bool pressed)
{
    InputEvent event;
    TavixFillMouseEvent(displayIndex, event);
    event.button = button;
    event.type = pressed ? InputEvent::kMouseDown : InputEvent::kMouseUp;
    // The real release goes first, at the finger's position, so a control under it can complete
    // its click before the second event moves the mouse away.
    QueueEvent(event);
    if (!pressed)
    {
        // The GUI takes the mouse as gone once the finger lifted.
        InputEvent gone(displayIndex);
        gone.type = InputEvent::kMouseUp;
        // FLT_MAX puts the pointer beyond any practical GUI rectangle, so nothing stays hovered
        // after the touch.
        gone.mousePositionX = gone.mousePositionY = FLT_MAX;
        gone.button = 0;
        QueueEvent(gone);
    }
}

// Queues movement before button changes and compares with the state of the previous call. On the
// call where a finger lands, the jump to it is therefore a plain move followed by a mouse-down; it
// becomes a drag from the next call on.
void TavixQueueMouseEvents(int32_t displayIndex, const bool pressed[2])
{
    const InputManager& input = GetInputManager();
    const float lengthSquared = input.m_MouseDelta.x * input.m_MouseDelta.x + input.m_MouseDelta.y * input.m_MouseDelta.y +
                                input.m_ScrollDelta.x * input.m_ScrollDelta.x +
                                input.m_ScrollDelta.y * input.m_ScrollDelta.y;
    // The squared length is compared, so movement and scroll together must exceed 0.001 to count.
    if (lengthSquared > 1e-6f)
    {
        InputEvent event;
        TavixFillMouseEvent(displayIndex, event);
        event.type = InputEvent::kMouseMove;
        event.button = 0;
        if (pressed[0] && s_PreviousPressed[0])
            event.type = InputEvent::kMouseDrag;
        // Checked second, so when both buttons are held the drag is reported for button 1.
        if (pressed[1] && s_PreviousPressed[1])
        {
            event.type = InputEvent::kMouseDrag;
            event.button = 1;
        }
        QueueEvent(event);
    }
    for (int32_t button = 0; button < 2; ++button)
        if (pressed[button] != s_PreviousPressed[button])
        {
            TavixQueueMouseButtonEvent(displayIndex, button, pressed[button]);
            s_PreviousPressed[button] = pressed[button];
        }
}
}  // namespace

// ---- Feature flags and orientation -------------------------------------------------------

void TavixSetFeatureFlags()
{
    // Takes no values and switches both features off. The gyroscope flag is read when sensors are
    // started, so updates already running go on until they are stopped.
    s_GyroscopeFeature = false;
    s_StylusFeature = false;
}

bool TavixGyroscopeFeatureEnabled() { return s_GyroscopeFeature; }

void ResetSensorFeatureFlags()
{
    s_GyroscopeFeature = true;
    s_StylusFeature = true;
}

int32_t TavixGetContentOrientation()
{
    return s_ContentOrientationSource != nullptr ? s_ContentOrientationSource() : 1;
}

void SetContentOrientationSource(int32_t (*source)()) { s_ContentOrientationSource = source; }

void TurnByContentOrientation(int32_t orientation, float& x, float& y)
{
    // Copies are needed because x is overwritten before y is computed from it. Quarter turns swap
    // the components: (1, 2) becomes (-2, 1) in orientation 3 and (2, -1) in 4.
    const float inX = x, inY = y;
    switch (orientation)
    {
    case 2: x = -inX; y = -inY; break;
    case 3: x = -inY; y = inX; break;
    case 4: x = inY; y = -inX; break;
    default: break;
    }
}

// ---- Motion ------------------------------------------------------------------------------

void TavixStartMotionSensors()
{
    // Remembers whether this call made the manager. A repeated call starts the gyroscope updates
    // again but leaves the accelerometer as it is, so a new accelerometer frequency takes effect
    // only after a stop and a start.
    bool created = false;
    if (s_MotionManager == nullptr)
    {
        s_MotionManager = TAVIX_NEW(HostMotionManager, kMemInput)();
        created = true;
    }
    if (s_GyroscopeFeature)
    {
        if (s_MotionManager->isGyroAvailable())
        {
            s_MotionManager->startGyroUpdates();
            s_MotionManager->setGyroUpdateInterval(kMotionUpdateInterval);
        }
        if (s_GyroscopeFeature && s_MotionManager->isDeviceMotionAvailable())
        {
            s_MotionManager->startDeviceMotionUpdates();
            s_MotionManager->setDeviceMotionUpdateInterval(kMotionUpdateInterval);
        }
    }
    if (created && s_MotionManager->isAccelerometerAvailable())
    {
        const int32_t frequency = TavixGetAccelerometerFrequency();
        // A frequency below 1 leaves the accelerometer off, which also keeps the division from
        // meeting zero. At 60 the interval is 1/60 of a second.
        if (frequency >= 1)
        {
            s_MotionManager->startAccelerometerUpdates(&AccelerometerHandler);
            s_MotionManager->setAccelerometerUpdateInterval(1.0f / float(frequency));
        }
    }
}

void TavixStopMotionSensors()
{
    if (s_MotionManager == nullptr)
        return;
    // Updates are stopped before the manager is deleted. Clearing the pointer makes a second stop
    // harmless and lets the next start create a manager, accelerometer included.
    s_MotionManager->stopGyroUpdates();
    s_MotionManager->stopDeviceMotionUpdates();
    s_MotionManager->stopAccelerometerUpdates();
    TAVIX_DELETE(s_MotionManager, kMemInput);
    s_MotionManager = nullptr;
}

HostMotionManager* TavixGetMotionManager() { return s_MotionManager; }

void TavixUpdateMotionSensors()
{
    // Zero vectors and the identity attitude are the defaults and are pushed even without a
    // manager or data, so old readings do not linger after the sensors stop.
    Vector3 rate = {0, 0, 0}, unbiased = {0, 0, 0}, user = {0, 0, 0}, gravity = {0, 0, 0};
    float attitude[4] = {0, 0, 0, 1};
    if (s_MotionManager != nullptr)
    {
        if (const HostGyroData* gyro = s_MotionManager->gyroData())
            rate = ToVector(gyro->rotationRate);
        if (const HostDeviceMotion* motion = s_MotionManager->deviceMotion())
        {
            for (int32_t i = 0; i < 4; ++i)
                attitude[i] = float(motion->attitude[i]);
            unbiased = ToVector(motion->rotationRate);
            user = ToVector(motion->userAcceleration);
            gravity = ToVector(motion->gravity);
        }
    }
    const int32_t orientation = TavixGetContentOrientation();
    // z is left alone, because changing the content orientation turns the axes about the screen's
    // normal.
    if (kSensorCompensation)
        for (Vector3* v : {&rate, &unbiased, &user, &gravity})
            TurnByContentOrientation(orientation, v->x, v->y);
    TavixSetGyroRotationRate(0, rate.x, rate.y, rate.z);
    TavixSetGyroRotationRateUnbiased(0, unbiased.x, unbiased.y, unbiased.z);
    TavixSetUserAcceleration(0, user.x, user.y, user.z);
    TavixSetGravity(0, gravity.x, gravity.y, gravity.z);

    if (kSensorCompensation && orientation >= 2 && orientation <= 4)
    {
        const float* r = OrientationQuaternion(orientation);
        // The attitude is multiplied by the orientation quaternion on its right. The old
        // components are copied first because the products overwrite them one by one. An identity
        // attitude in orientation 2 becomes (0, 0, 1, 0), a half turn about z.
        const float x = attitude[0], y = attitude[1], z = attitude[2], w = attitude[3];
        attitude[0] = w * r[0] + x * r[3] + y * r[2] - z * r[1];
        attitude[1] = w * r[1] - x * r[2] + y * r[3] + z * r[0];
        attitude[2] = w * r[2] + x * r[1] - y * r[0] + z * r[3];
        attitude[3] = w * r[3] - x * r[0] - y * r[1] - z * r[2];
    }
    TavixSetAttitude(0, attitude[0], attitude[1], attitude[2], attitude[3]);
}

// ---- Game controllers --------------------------------------------------------------------

void ReportAggregatedJoystickButton(int32_t joystick, int32_t button, bool pressed)
{
    TavixShellAssert(button >= 0 && button < BTN_COUNT, "buttonNum < BTN_COUNT", kSensorsUnit);
    // Pads 1 to 11 use the codes SetUpGameControllers stored; other numbers have their name
    // formatted and looked up on every call.
    const int32_t keyCode = joystick >= 1 && joystick <= kMaxNamedJoystick
                                ? s_JoystickButtonCodes[joystick][button]
                                : TavixKeyCodeFromName(FormatString("joystick %d button %d", joystick, button).c_str());
    TavixSetJoystickButton(keyCode, pressed);
    // Combined with OR, so a later pad that does not hold the button cannot undo an earlier one's
    // press. This relies on the poll clearing the states first.
    s_Aggregated[button].pressed |= pressed;
}

// Reports the pads in list order under joystick numbers from 1, then the combined buttons. Without
// the framework the pad count is 0, and the combined buttons are still written, as released.
void TavixUpdateGameControllers()
{
    if (!s_ControllersSetUp)
        SetUpGameControllers();
    HostGameController* const* controllers = nullptr;
    const int32_t count = s_HaveFramework ? HostGetGameControllers(&controllers) : 0;
    for (AggregatedButton& button : s_Aggregated)
        button.pressed = false;
    for (int32_t i = 0; i < count; ++i)
    {
        HostGameController& controller = *controllers[i];
        const int32_t n = i + 1;
        // Checked on every poll, so a pad connected later gets the handler too, and one already
        // set is left in place.
        if (controller.controllerPausedHandler == nullptr)
            controller.controllerPausedHandler = &PausePressed;
        const HostExtendedGamepad& pad = controller.extendedGamepad;
        if (controller.hasExtendedGamepad)
        {
            TavixSetJoystickAxis(n, 0, pad.leftStickX);
            // The vertical axis changes sign: a stick pushed fully up reads 1 on the pad and is
            // reported as -1.
            TavixSetJoystickAxis(n, 1, -pad.leftStickY);
            TavixSetJoystickAxis(n, 2, pad.rightStickX);
            TavixSetJoystickAxis(n, 3, -pad.rightStickY);
            ReportGamepadButtons(n, pad);
            ReportButton(n, 10, pad.leftTrigger);
            ReportButton(n, 11, pad.rightTrigger);
            ReportFaceButtons(n, pad);
        }
        else if (controller.hasGamepad)
        {
            // This kind of pad has no sticks here, so its directional pad drives axes 0 and 1 as
            // well as buttons 4 to 7.
            TavixSetJoystickAxis(n, 0, pad.dpadX);
            TavixSetJoystickAxis(n, 1, -pad.dpadY);
            ReportGamepadButtons(n, pad);
            ReportFaceButtons(n, pad);
        }
        if (controller.hasMotion)
        {
            // Motion values follow in groups: gravity from axis 15, user acceleration from 18,
            // rotation rate from 21 and the four attitude components from 24. They are passed on
            // without the content-orientation turn.
            const HostMotionProfile& motion = controller.motion;
            for (int32_t axis = 0; axis < 3; ++axis)
            {
                TavixSetJoystickAxis(n, 15 + axis, motion.gravity[axis]);
                TavixSetJoystickAxis(n, 18 + axis, motion.userAcceleration[axis]);
                TavixSetJoystickAxis(n, 21 + axis, motion.rotationRate[axis]);
            }
            for (int32_t axis = 0; axis < 4; ++axis)
                TavixSetJoystickAxis(n, 24 + axis, motion.attitude[axis]);
        }
        // Pads past the fourth have no flag and report the button as released. Clearing the flag
        // after the report makes one press last for one poll.
        const bool paused = i < 4 && s_PauseFlags[i] != 0;
        ReportAggregatedJoystickButton(n, 0, paused);
        if (i < 4)
            s_PauseFlags[i] = 0;
    }
    // Written once all pads have been merged; writing inside the loop would let the last pad
    // decide.
    for (const AggregatedButton& button : s_Aggregated)
        TavixSetJoystickButton(button.keyCode, button.pressed);
}

void ResetGameControllerState()
{
    // The next poll runs the set-up again, which loads the framework and refills the key codes.
    s_ControllersSetUp = false;
    s_HaveFramework = false;
    for (unsigned char& flag : s_PauseFlags)
        flag = 0;
}

// ---- Mouse emulation ---------------------------------------------------------------------

void TavixUpdateMouseFromTouches(int32_t displayIndex)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    const int32_t active = TavixGetActiveTouchCount();
    bool pressed[3];
    for (int32_t i = 0; i < 3; ++i)
    {
        pressed[i] = i < active;
        // As many mouse buttons are down as there are active touches. Going from two touches to
        // one keeps key 323 down and releases 324; 325 belongs to neither count and is left
        // untouched, so a state set elsewhere survives.
        if (input->m_SimulateMouseWithTouches && (i < active || i < s_PreviousActiveCount))
            input->SetKeyState(323 + i, pressed[i]);
    }
    s_PreviousActiveCount = active;

    const int32_t count = TavixGetTouchCount();
    float sumX = 0.0f, sumY = 0.0f;
    TouchRecord touch;
    for (int32_t i = 0; i < count; ++i)
        if (TavixGetTouch(i, &touch) && touch.type != 1)
        {
            sumX += touch.positionX;
            sumY += touch.positionY;
        }
    if (count > 0)
    {
        // Divided by every published touch, indirect ones included.
        const float meanX = sumX / float(count), meanY = sumY / float(count);
        input->m_MousePosition = Vector2f(meanX, meanY);
        // The delta is taken from the previous mean, so a change in the number of touches moves
        // the mouse too: one touch at (100, 200) joined by another at (300, 200) moves the mean to
        // (200, 200), a delta of (100, 0).
        input->m_MouseDelta = Vector2f(meanX - s_PreviousMean[0], meanY - s_PreviousMean[1]);
        input->m_ScrollDelta = Vector2f(0.0f, 0.0f);
        s_PreviousMean[0] = meanX;
        s_PreviousMean[1] = meanY;
    }
    // Also called when no touch is left, since that is when the buttons go from pressed to
    // released and the mouse-up must be queued.
    TavixQueueMouseEvents(displayIndex, pressed);
}

void ResetMouseEmulationState()
{
    // Clears the remembered touches and buttons without queuing a release for a button that was
    // down.
    s_PreviousActiveCount = 0;
    s_PreviousMean[0] = s_PreviousMean[1] = 0.0f;
    s_PreviousPressed[0] = s_PreviousPressed[1] = false;
}

// ---- Location ----------------------------------------------------------------------------

void LocationServiceDelegate::didUpdateLocations(const HostLocation* locations, int32_t count)
{
    if (locations == nullptr || count <= 0)
        return;
    // The platform orders a batch from oldest to newest, so the last entry is the current
    // position.
    const HostLocation& last = locations[count - 1];
    TavixSetLastLocation(last.timestamp, float(last.latitude), float(last.longitude), float(last.altitude),
                         float(last.horizontalAccuracy), float(last.verticalAccuracy));
}

void LocationServiceDelegate::didUpdateHeading(const HostHeading& heading)
{
    float x = float(heading.x), y = float(heading.y);
    const float z = float(heading.z);
    float magnetic = float(heading.magneticHeading), trueHeading = float(heading.trueHeading);
    if (kSensorCompensation)
    {
        const int32_t orientation = TavixGetContentOrientation();
        TurnByContentOrientation(orientation, x, y);
        static const float kOffsets[3] = {-180.0f, -270.0f, -90.0f};
        // The table starts at orientation 2, hence the subtraction. Other orientations keep the
        // heading as it is.
        const float offset = orientation >= 2 && orientation <= 4 ? kOffsets[orientation - 2] : 0.0f;
        // Adding 360 first keeps the sum from going negative, where fmod would return a negative
        // angle. A heading of 30 in orientation 4 gives 30 + 360 - 90 = 300; in orientation 3 it
        // gives 120.
        magnetic = std::fmod(magnetic + 360.0f + offset, 360.0f);
        trueHeading = std::fmod(trueHeading + 360.0f + offset, 360.0f);
    }
    TavixSetLastHeading(magnetic, trueHeading, x, y, z, heading.timestamp);
}

// ---- Installation ------------------------------------------------------------------------

void InstallSensorEntries()
{
    // The engine reaches these functions through the seams, so this must run before it starts or
    // polls the sensors. Stopping has no entry among those set here.
    ShellEntrySeams& shell = Seam<ShellEntrySeams>();
    shell.startMotionSensors = &TavixStartMotionSensors;
    shell.updateMotionSensors = &TavixUpdateMotionSensors;
    TouchInputSeams& touches = Seam<TouchInputSeams>();
    touches.updateMouseFromTouches = &TavixUpdateMouseFromTouches;
    touches.updateGameControllers = &TavixUpdateGameControllers;
}
