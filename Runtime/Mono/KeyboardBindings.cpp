// The native side of TavixEngine.TouchScreenKeyboard: each managed keyboard
// holds one KeyboardOnScreen in its handle. A keyboard without one (never
// made, or destroyed) answers false and "" and ignores what is set.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Input/KeyboardOnScreen.h"
#include "Runtime/Mono/FinalizerReleases.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingValueTypes.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

namespace
{
KeyboardOnScreen* Keyboard(ScriptingObject* self)
{
    return GetNativeHandle<KeyboardOnScreen>(self);
}

void ReleaseKeyboard(void* keyboard)
{
    TAVIX_DELETE(static_cast<KeyboardOnScreen*>(keyboard), kMemDefault);
}
}

// The host shows the keyboard before the next frame, not during this call.
void TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper(ScriptingObject* self,
                                                                       ScriptingKeyboardArguments* arguments,
                                                                       ScriptingString* text,
                                                                       ScriptingString* textPlaceholder)
{
    if (self == nullptr || arguments == nullptr)
        return;
    const std::string initial = ScriptingStringToUTF8(text);
    const std::string placeholder = ScriptingStringToUTF8(textPlaceholder);
    KeyboardOnScreen* keyboard = TAVIX_NEW(KeyboardOnScreen, kMemDefault)(
        initial.c_str(), int32_t(arguments->keyboardType), arguments->autocorrection != 0, arguments->multiline != 0,
        arguments->secure != 0, arguments->alert != 0, placeholder.c_str());
    // A second construction of the same object must not lose the first record.
    ReleaseOnMainThread(&ReleaseKeyboard, Keyboard(self));
    ScriptingObjectSetNativeHandle(self, keyboard);
}

// Also the finaliser's call (finaliser thread): the record is released on
// the main thread.
void TouchScreenKeyboard_Destroy(ScriptingObject* self)
{
    KeyboardOnScreen* keyboard = Keyboard(self);
    if (keyboard == nullptr)
        return;
    ScriptingObjectSetNativeHandle(self, nullptr);
    ReleaseOnMainThread(&ReleaseKeyboard, keyboard);
}

ScriptingString* TouchScreenKeyboard_get_text(ScriptingObject* self)
{
    KeyboardOnScreen* keyboard = Keyboard(self);
    return ScriptingStringNew(keyboard != nullptr ? keyboard->GetText().c_str() : "");
}

void TouchScreenKeyboard_set_text(ScriptingObject* self, ScriptingString* value)
{
    if (KeyboardOnScreen* keyboard = Keyboard(self))
        keyboard->SetText(ScriptingStringToUTF8(value).c_str());
}

void TouchScreenKeyboard_set_hideInput(ScriptingBool value)
{
    // Static: the host's one keyboard, made or not.
    KeyboardOnScreen::SetInputHidden(value != 0);
}

ScriptingBool TouchScreenKeyboard_get_active(ScriptingObject* self)
{
    KeyboardOnScreen* keyboard = Keyboard(self);
    return keyboard != nullptr && keyboard->IsActive();
}

void TouchScreenKeyboard_set_active(ScriptingObject* self, ScriptingBool value)
{
    if (KeyboardOnScreen* keyboard = Keyboard(self))
        keyboard->SetActive(value != 0);
}

ScriptingBool TouchScreenKeyboard_get_done(ScriptingObject* self)
{
    KeyboardOnScreen* keyboard = Keyboard(self);
    return keyboard != nullptr && keyboard->IsDone();
}

ScriptingBool TouchScreenKeyboard_get_wasCanceled(ScriptingObject* self)
{
    KeyboardOnScreen* keyboard = Keyboard(self);
    return keyboard != nullptr && keyboard->WasCanceled();
}
