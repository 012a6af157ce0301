/*
 * Keeps two fixed arrays of pads, SDL's and scripted ones, and joins them into one pointer list on
 * each poll. Loading starts SDL's subsystem and adds an event watch; after that each poll updates
 * SDL, drops detached pads, opens new ones, reads their state and rebuilds the list. START presses
 * reach the pause handlers through the watch during that update, before the list is rebuilt.
 * Callers get pointers into the arrays, so a slot's address is not tied to one physical pad.
 */
#include "Classes/Tavix/HostGameControllers.h"

#include <SDL2/SDL.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// The arrays do not grow, so the joined list holds at most 24 pointers.
enum { kMaxSdlControllers = 16, kMaxScriptedControllers = 8 };

bool s_Allowed = true;
bool s_Loaded = false;
HostGameController s_SdlControllers[kMaxSdlControllers];
int32_t s_SdlCount = 0;
HostGameController s_Scripted[kMaxScriptedControllers];
int32_t s_ScriptedCount = 0;
HostGameController* s_List[kMaxSdlControllers + kMaxScriptedControllers];
int32_t s_ListCount = 0;

HostGameController* FindSdlController(int32_t instance)
{
    for (int32_t i = 0; i < s_SdlCount; ++i)
        if (s_SdlControllers[i].sdlInstance == instance)
            return &s_SdlControllers[i];
    return nullptr;
}

// SDL reports the press while the controllers update: the framework calls
// the controller's pause handler then, as a device's framework does.
int WatchPauseButton(void*, SDL_Event* event)
{
    // The event carries SDL's instance id, which is matched against the opened pads, so START on a
    // pad not opened yet is ignored. The watch runs as the event is queued, so flushing the queue
    // later loses no press.
    if (event->type == SDL_CONTROLLERBUTTONDOWN && event->cbutton.button == SDL_CONTROLLER_BUTTON_START)
        if (HostGameController* controller = FindSdlController(event->cbutton.which))
            if (controller->controllerPausedHandler != nullptr)
                controller->controllerPausedHandler(controller);
    // SDL ignores the return value of an event watch.
    return 1;
}

HostControllerElement Button(SDL_GameController* controller, SDL_GameControllerButton button)
{
    const bool pressed = SDL_GameControllerGetButton(controller, button) != 0;
    return {pressed, pressed ? 1.0f : 0.0f};
}

float Axis(SDL_GameController* controller, SDL_GameControllerAxis axis)
{
    // SDL's axes run from -32768 to 32767, so full negative gives about -1.00003 and is clamped to
    // -1.
    const float value = float(SDL_GameControllerGetAxis(controller, axis)) / 32767.0f;
    return value < -1.0f ? -1.0f : value;
}

void ReadSdlController(HostGameController& target)
{
    SDL_GameController* controller = static_cast<SDL_GameController*>(target.sdlController);
    HostExtendedGamepad& pad = target.extendedGamepad;
    pad.dpadUp = Button(controller, SDL_CONTROLLER_BUTTON_DPAD_UP);
    pad.dpadRight = Button(controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    pad.dpadDown = Button(controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pad.dpadLeft = Button(controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    pad.leftShoulder = Button(controller, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    pad.rightShoulder = Button(controller, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    pad.buttonY = Button(controller, SDL_CONTROLLER_BUTTON_Y);
    pad.buttonB = Button(controller, SDL_CONTROLLER_BUTTON_B);
    pad.buttonA = Button(controller, SDL_CONTROLLER_BUTTON_A);
    pad.buttonX = Button(controller, SDL_CONTROLLER_BUTTON_X);
    // Opposite directions held together cancel to 0.
    pad.dpadX = (pad.dpadRight.pressed ? 1.0f : 0.0f) - (pad.dpadLeft.pressed ? 1.0f : 0.0f);
    pad.dpadY = (pad.dpadUp.pressed ? 1.0f : 0.0f) - (pad.dpadDown.pressed ? 1.0f : 0.0f);
    for (auto [element, axis] : {std::pair{&pad.leftTrigger, SDL_CONTROLLER_AXIS_TRIGGERLEFT},
                                 std::pair{&pad.rightTrigger, SDL_CONTROLLER_AXIS_TRIGGERRIGHT}})
    {
        element->value = Axis(controller, axis);
        // There is no dead zone: the slightest pull counts as pressed.
        element->pressed = element->value > 0.0f;
    }
    // SDL's stick y grows downwards; the profile's upwards.
    pad.leftStickX = Axis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    pad.leftStickY = -Axis(controller, SDL_CONTROLLER_AXIS_LEFTY);
    pad.rightStickX = Axis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
    pad.rightStickY = -Axis(controller, SDL_CONTROLLER_AXIS_RIGHTY);
}

// Keeps the SDL list in step with the attached controllers, in SDL's order
// of first sight.
void SyncSdlControllers()
{
    // Updating first makes the attached checks below current; the pause handlers run inside this
    // call.
    SDL_GameControllerUpdate();
    for (int32_t i = 0; i < s_SdlCount;)
    {
        HostGameController& entry = s_SdlControllers[i];
        if (!SDL_GameControllerGetAttached(static_cast<SDL_GameController*>(entry.sdlController)))
        {
            SDL_GameControllerClose(static_cast<SDL_GameController*>(entry.sdlController));
            // Closes the gap so the order is kept. With three pads and slot 1 detached, slot 2
            // moves to slot 1 and the count becomes 2. The index then stays put, because slot 1
            // now holds a pad not checked yet. The handler moves along with its pad.
            for (int32_t j = i; j + 1 < s_SdlCount; ++j)
                s_SdlControllers[j] = s_SdlControllers[j + 1];
            s_SdlControllers[--s_SdlCount] = HostGameController();
            continue;
        }
        ++i;
    }
    const int32_t joysticks = SDL_NumJoysticks();
    for (int32_t i = 0; i < joysticks && s_SdlCount < kMaxSdlControllers; ++i)
    {
        // The loop index is SDL's device index, which can shift as pads come and go, so known pads
        // are recognised by instance id instead.
        if (!SDL_IsGameController(i) || FindSdlController(SDL_JoystickGetDeviceInstanceID(i)) != nullptr)
            continue;
        SDL_GameController* controller = SDL_GameControllerOpen(i);
        if (controller == nullptr)
            continue;
        HostGameController& entry = s_SdlControllers[s_SdlCount++];
        entry = HostGameController();
        entry.hasExtendedGamepad = true;
        entry.sdlController = controller;
        entry.sdlInstance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    }
    for (int32_t i = 0; i < s_SdlCount; ++i)
        ReadSdlController(s_SdlControllers[i]);
    // Nobody else reads the joystick events headless: keep the queue short.
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
}
}  // namespace

bool HostLoadGameControllerFramework()
{
    if (s_Loaded)
        return true;
    // Tested after the loaded flag, so disallowing the framework does not shut down one already
    // running.
    if (!s_Allowed)
        return false;
    // A failure leaves the loaded flag unset, so the next call tries again.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    {
        LogString(FormatString("No game controllers: %s", SDL_GetError()));
        return false;
    }
    SDL_AddEventWatch(&WatchPauseButton, nullptr);
    s_Loaded = true;
    return true;
}

void HostSetGameControllerFrameworkAllowed(bool allowed) { s_Allowed = allowed; }

int32_t HostGetGameControllers(HostGameController* const** controllers)
{
    int32_t count = 0;
    // Until the framework is loaded the list is empty, even if scripted pads have been added.
    if (s_Loaded)
    {
        SyncSdlControllers();
        for (int32_t i = 0; i < s_SdlCount; ++i)
            s_List[count++] = &s_SdlControllers[i];
        for (int32_t i = 0; i < s_ScriptedCount; ++i)
            s_List[count++] = &s_Scripted[i];
    }
    // Set only after the sync, so a pause handler that asks for the list during the update still
    // gets the previous count.
    s_ListCount = count;
    *controllers = s_List;
    return count;
}

int32_t HostGetGameControllerList(HostGameController* const** controllers)
{
    *controllers = s_List;
    return s_ListCount;
}

HostGameController* HostAddScriptedGameController(bool extended, bool gamepad, bool motion)
{
    if (s_ScriptedCount == kMaxScriptedControllers)
    {
        ErrorString("Too many scripted game controllers");
        return nullptr;
    }
    // The new pad joins the list at the next poll. Its pointer stays usable until the scripted
    // pads are removed, which resets the slot.
    HostGameController& controller = s_Scripted[s_ScriptedCount++];
    controller = HostGameController();
    controller.hasExtendedGamepad = extended;
    controller.hasGamepad = gamepad;
    controller.hasMotion = motion;
    return &controller;
}

void HostRemoveScriptedGameControllers()
{
    for (int32_t i = 0; i < s_ScriptedCount; ++i)
        s_Scripted[i] = HostGameController();
    s_ScriptedCount = 0;
    // The list may point at the slots just reset, so all of it is dropped, SDL's pads included,
    // until the next poll rebuilds it.
    s_ListCount = 0;
}

void HostPressControllerPause(HostGameController* controller)
{
    if (controller != nullptr && controller->controllerPausedHandler != nullptr)
        controller->controllerPausedHandler(controller);
}

void HostShutdownGameControllers()
{
    // Done before the loaded check, because scripted pads can exist without the framework.
    HostRemoveScriptedGameControllers();
    if (!s_Loaded)
        return;
    for (int32_t i = 0; i < s_SdlCount; ++i)
    {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(s_SdlControllers[i].sdlController));
        s_SdlControllers[i] = HostGameController();
    }
    s_SdlCount = 0;
    s_ListCount = 0;
    // The pads are closed and the watch removed while the subsystem is still up. Clearing the
    // loaded flag lets a later load start afresh.
    SDL_DelEventWatch(&WatchPauseButton, nullptr);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    s_Loaded = false;
}
