/*
 * Feeds two sources of input, the events of the input file and the SDL events of the window, into
 * the same touch table, key states and on-screen keyboard. ApplyHostPlayerInput sorts file events
 * by kind and also drives sensors, external screens, rotation and screenshots;
 * HandleHostWindowInputEvent handles fingers, keys and text. Window keys go to the on-screen
 * keyboard while it has the focus and otherwise to HostSetKeyState, whereas key lines of the file
 * go to HostSetKeyState whatever has the focus.
 */
#include "Classes/Tavix/HostInput.h"

#include "Runtime/Platform/GameKit/GameKit.h"

#include <SDL2/SDL.h>

#include "Classes/Tavix/DisplayManager.h"
#include "Classes/Tavix/HostTouches.h"
#include "Classes/TavixAppController.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/iPhone_Sensors.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/SensorInput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// One delegate takes both the location and the heading lines.
LocationServiceDelegate s_LocationDelegate;

// The on-screen keyboard takes the keys while its input has the focus.
KeyboardDelegate* FocusedKeyboard()
{
    // Looks the keyboard up without creating it, so a key press alone brings no keyboard into
    // being.
    KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists();
    return keyboard != nullptr && keyboard->inputIsFirstResponder() ? keyboard : nullptr;
}

void ApplyKeyboardAction(HostInputAction action, const char* text)
{
    KeyboardDelegate* keyboard = FocusedKeyboard();
    if (keyboard == nullptr)
    {
        LogString("Input file: no on-screen keyboard is shown; the keyboard line is ignored");
        return;
    }
    switch (action)
    {
    case kHostActionText: keyboard->typeText(text); break;
    case kHostActionDelete: keyboard->deleteBackward(); break;
    case kHostActionDone: keyboard->textInputDone(); break;
    case kHostActionCancel: keyboard->textInputCancel(); break;
    default: break;
    }
}

// One row of the table that HostKeyCodeFromSDL searches from top to bottom.
struct KeyPair
{
    int32_t sdl;
    int32_t engine;
};

// Keys whose SDL codes differ from the engine's (printable ASCII and the
// control characters below 128 are the same in both).
const KeyPair kKeyPairs[] = {
    {SDLK_UP, 273}, {SDLK_DOWN, 274}, {SDLK_RIGHT, 275}, {SDLK_LEFT, 276}, {SDLK_INSERT, 277}, {SDLK_HOME, 278},
    {SDLK_END, 279}, {SDLK_PAGEUP, 280}, {SDLK_PAGEDOWN, 281}, {SDLK_F1, 282}, {SDLK_F2, 283}, {SDLK_F3, 284},
    {SDLK_F4, 285}, {SDLK_F5, 286}, {SDLK_F6, 287}, {SDLK_F7, 288}, {SDLK_F8, 289}, {SDLK_F9, 290},
    {SDLK_F10, 291}, {SDLK_F11, 292}, {SDLK_F12, 293}, {SDLK_F13, 294}, {SDLK_F14, 295}, {SDLK_F15, 296},
    {SDLK_NUMLOCKCLEAR, 300}, {SDLK_CAPSLOCK, 301}, {SDLK_SCROLLLOCK, 302}, {SDLK_RSHIFT, 303},
    {SDLK_LSHIFT, 304}, {SDLK_RCTRL, 305}, {SDLK_LCTRL, 306}, {SDLK_RALT, 307}, {SDLK_LALT, 308},
    {SDLK_RGUI, 309}, {SDLK_LGUI, 310}, {SDLK_KP_0, 256}, {SDLK_KP_1, 257}, {SDLK_KP_2, 258}, {SDLK_KP_3, 259},
    {SDLK_KP_4, 260}, {SDLK_KP_5, 261}, {SDLK_KP_6, 262}, {SDLK_KP_7, 263}, {SDLK_KP_8, 264}, {SDLK_KP_9, 265},
    {SDLK_KP_PERIOD, 266}, {SDLK_KP_DIVIDE, 267}, {SDLK_KP_MULTIPLY, 268}, {SDLK_KP_MINUS, 269},
    {SDLK_KP_PLUS, 270}, {SDLK_KP_ENTER, 271}, {SDLK_KP_EQUALS, 272},
};

bool HandleKey(const SDL_KeyboardEvent& key)
{
    const bool down = key.type == SDL_KEYDOWN;
    if (KeyboardDelegate* keyboard = FocusedKeyboard())
    {
        // Only the editing keys act here; characters arrive separately as SDL_TEXTINPUT. Releases
        // and other keys are consumed as well, so no key state reaches the input manager while the
        // keyboard has the focus.
        if (down)
        {
            if (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER)
                keyboard->textInputDone();
            else if (key.keysym.sym == SDLK_ESCAPE)
                keyboard->textInputCancel();
            else if (key.keysym.sym == SDLK_BACKSPACE)
                keyboard->deleteBackward();
        }
        return true;
    }
    // SDL repeats the key-down event of a held key; only the first one sets the state.
    if (key.repeat == 0)
        HostSetKeyState(HostKeyCodeFromSDL(key.keysym.sym), down);
    return true;
}
}  // namespace

int32_t HostKeyCodeFromSDL(int32_t sdlKey)
{
    // Codes 1 to 127 pass through unchanged, so SDLK_a stays 97. SDL's codes for keys without a
    // character lie far above that and need the table, for example SDLK_UP to 273.
    if (sdlKey > 0 && sdlKey < 128)
        return sdlKey;
    for (const KeyPair& pair : kKeyPairs)
        if (pair.sdl == sdlKey)
            return pair.engine;
    return 0;
}

void HostSetKeyState(int32_t keyCode, bool down)
{
    // Drops the 0 that HostKeyCodeFromSDL returns for keys the engine does not know.
    if (keyCode <= 0)
        return;
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(keyCode, down);
}

namespace
{
// While this is empty, shot events are dropped without a message.
std::string s_HostShotsFolder;
}

void SetHostShotsFolder(const std::string& folder)
{
    s_HostShotsFolder = folder;
}

void ApplyHostPlayerInput(const HostInputEvent& event)
{
    // What the values mean depends on the kind: x and y for a touch, three axes for an
    // acceleration, five readings for a location or a heading.
    const double* v = event.values;
    switch (event.kind)
    {
    case kHostEventTouch:
        switch (event.action)
        {
        case kHostActionDown: HostFingerDown(event.finger, float(v[0]), float(v[1]), event.time); break;
        case kHostActionMove: HostFingerMove(event.finger, float(v[0]), float(v[1]), event.time); break;
        case kHostActionUp: HostFingerUp(event.finger, float(v[0]), float(v[1]), event.time); break;
        // Every action other than down, move and up ends the touch as cancelled, and a cancel
        // needs no position.
        default: HostFingerCancel(event.finger, event.time); break;
        }
        break;
    case kHostEventKey:
    {
        // Names resolve straight to engine codes, so kKeyPairs plays no part here. Any action
        // other than down releases the key.
        const int32_t code = TavixKeyCodeFromName(event.text.c_str());
        if (code == 0)
            ErrorString(FormatString("Input file: unknown key name \"%s\"", event.text.c_str()));
        else
            HostSetKeyState(code, event.action == kHostActionDown);
        break;
    }
    case kHostEventKeyboard: ApplyKeyboardAction(event.action, event.text.c_str()); break;
    case kHostEventAcceleration:
        // Without a motion manager the sample is lost; the manager itself also drops samples while
        // its accelerometer is off.
        if (HostMotionManager* motion = TavixGetMotionManager())
            motion->pushAcceleration(v[0], v[1], v[2], event.time);
        break;
    case kHostEventLocation:
    {
        // The time comes first in a location but last in the heading below, so the two
        // initialisers cannot be swapped or merged.
        const HostLocation location = {event.time, v[0], v[1], v[2], v[3], v[4]};
        s_LocationDelegate.didUpdateLocations(&location, 1);
        break;
    }
    case kHostEventHeading:
        s_LocationDelegate.didUpdateHeading({v[0], v[1], v[2], v[3], v[4], event.time});
        break;
    case kHostEventScreen:
        // The finger field carries the screen's number here, and in the rotate event the value
        // handed to deviceDidRotate.
        if (event.action == kHostActionConnect)
            HostConnectExternalScreen(event.finger, float(v[0]), float(v[1]), float(v[2]));
        else
            HostDisconnectExternalScreen(event.finger);
        break;
    case kHostEventRotate:
        if (TavixAppController* controller = GetAppController())
            controller->deviceDidRotate(event.finger);
        else
            LogString("Input file: no application runs; the rotate line is ignored");
        break;
    case kHostEventGameCenter:
        if (!GameKitDismissPresentedView())
            LogString("Input file: no game-services view is shown; the gamecenter line is ignored");
        break;
    // With the folder "shots" and the text "menu" the frame is queued as "shots/menu.png".
    case kHostEventShot:
        // The name was checked when the file was read: it stays in the folder.
        if (!s_HostShotsFolder.empty())
            QueueScreenshot(s_HostShotsFolder + "/" + event.text + ".png");
        break;
    default: break;
    }
}

bool HandleHostWindowInputEvent(const void* sdlEvent)
{
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    const float width = GetHostMainViewWidth(), height = GetHostMainViewHeight();
    switch (event.type)
    {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    {
        // SDL gives fingers in 0-1 of the window; the mouse is a finger too.
        const SDL_TouchFingerEvent& finger = event.tfinger;
        // The touch device goes into the upper half of the id, so finger 1 of device 2
        // (0x200000001) stays apart from finger 1 of device 3 (0x300000001). Down, move and up
        // must all build the id this way to reach the same touch.
        const int64_t id = int64_t(finger.fingerId) ^ (int64_t(finger.touchId) << 32);
        // Scaled to the main view's size: 0.5 across a view 1024 wide gives 512.
        const float x = finger.x * width, y = finger.y * height;
        // SDL counts milliseconds and the touch table is given seconds: 1500 becomes 1.5.
        const double time = finger.timestamp / 1000.0;
        if (event.type == SDL_FINGERDOWN)
            HostFingerDown(id, x, y, time);
        else if (event.type == SDL_FINGERMOTION)
            HostFingerMove(id, x, y, time);
        else
            HostFingerUp(id, x, y, time);
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: return HandleKey(event.key);
    case SDL_TEXTINPUT:
        // Text that arrives without a focused keyboard is discarded, yet still reported as
        // handled.
        if (KeyboardDelegate* keyboard = FocusedKeyboard())
            keyboard->typeText(event.text.text);
        return true;
    default: return false;
    }
}
