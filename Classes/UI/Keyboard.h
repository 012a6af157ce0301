#pragma once
// The on-screen keyboard of the Linux host: a single-line text field and a
// multi-line text view, each with a toolbar carrying Done and Cancel, shown
// above a simulated system keyboard that occupies the bottom of the main
// view. The views are rectangles registered with the host's touch input as
// overlays (the toolbars are ignored by the game's touches). Text comes
// from SDL text input in a window (Return = Done, Escape = Cancel) or from
// the input file's "kbd" lines headless.
//
// The engine's keyboard object drives it through the free functions below
// (KeyboardSeams); three flags answer its polls: active, done, canceled.
//
// Main thread only; hiding the views waits for the next run-loop turn.

#include <cstdint>
#include <string>

#include "Classes/Tavix/HostTouches.h"
#include "Runtime/Allocator/MemoryMacros.h"

struct KeyboardRect
{
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
};

// The parameters of one request, as setKeyboardParams: takes them.
struct KeyboardParams
{
    const char* text;         // null means empty
    const char* placeholder;  // the single-line field's
    int64_t keyboardType;
    int64_t autocorrectionType;
    int64_t keyboardAppearance;
    bool multiline;
    bool secure;
};

// A text input of the host (the field or the view) and its traits.
struct HostTextInput
{
    HostOverlayView frame;
    std::string text;
    std::string placeholder;
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t keyboardAppearance = 0;
    int64_t autocapitalizationType = 0;
    int64_t returnKeyType = 0;
    bool secureTextEntry = false;
    float fontSize = 0.0f;
};

struct HostToolbar
{
    HostOverlayView frame;
    bool holdsTextField = false;  // items: [text field], Done, Cancel
};

class KeyboardDelegate
{
public:
    // At launch; a second creation fails a shell assertion.
    static void Initialize();
    static KeyboardDelegate& Instance();
    static KeyboardDelegate* InstanceIfExists();
    static void StartReorientation();
    static void FinishReorientation();
    // Tests: forget the instance (its views unregistered).
    static void DestroyForTests();
    // The height of the multi-line input over the keyboard, in points: lower
    // on dense screens (the device's dots per inch).
    static float MultiLineInputHeight();

    void setKeyboardParams(const KeyboardParams& params);
    void show();
    void hide();
    void showUI();
    void hideUI();
    void systemHideKeyboard();
    void updateInputHidden();
    void shouldHideInput(bool hide);
    void positionInput(const KeyboardRect& keyboard, float x, float y);
    std::string getText() const;
    void setText(const char* text);
    bool active() const { return m_Active; }
    bool done() const { return m_Done; }
    bool canceled() const { return m_Canceled; }
    KeyboardRect queryArea() const;

    // The user's side: Done, Cancel, the return key, and typing.
    bool textFieldShouldReturn();
    void textInputDone();
    void textInputCancel();
    bool textViewShouldBeginEditing();
    void typeText(const char* utf8);
    void deleteBackward();

    // The simulated system keyboard's notifications (rectangles in main-view
    // points).
    void keyboardDidShow(const KeyboardRect& frame);
    void keyboardWillHide();
    void keyboardDidChangeFrame(const KeyboardRect& frame);

    // What the host shows, for tests and the window.
    const HostTextInput& textField() const { return m_TextField; }
    const HostTextInput& textView() const { return m_TextView; }
    const HostToolbar& fieldToolbar() const { return m_FieldToolbar; }
    bool multiline() const { return m_Multiline; }
    bool inputHidden() const { return m_InputHidden; }
    bool editViewHidden() const { return EditFrame().hidden; }
    bool inputIsFirstResponder() const { return m_FirstResponder; }
    // The simulated keyboard's frame (main-view points).
    static KeyboardRect SystemKeyboardFrame();

private:
    KeyboardDelegate();
    ~KeyboardDelegate();
    template<class T> friend void ::DeleteWithLabel(T* ptr, int32_t label);
    void createToolbar(HostToolbar& toolbar, bool withTextField);
    HostOverlayView& EditFrame();
    const HostOverlayView& EditFrame() const;
    HostOverlayView& InputFrame();
    void setTextInputTraits(HostTextInput& input, const KeyboardParams& params, int64_t capitalization);
    void becomeFirstResponder();
    void resignFirstResponder();
    static void FinishHideUI(void* self);

    HostTextInput m_TextView;
    HostToolbar m_ViewToolbar;
    HostTextInput m_TextField;
    HostToolbar m_FieldToolbar;
    KeyboardRect m_Area;
    std::string m_InitialText;
    int64_t m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
    bool m_Rotating = false;
    bool m_FirstResponder = false;
    bool m_EditViewInMainView = false;
    int32_t m_PendingHides = 0;
};

// The engine's keyboard entries.
void TavixKeyboardSetParams(int32_t keyboardType, int32_t autocorrection, bool multiline, bool secure, int32_t alert,
                            const char* text, const char* placeholder);
void TavixKeyboardShow();
void TavixKeyboardHide();
void TavixKeyboardSetText(const char* text);
const char* TavixKeyboardGetText();
bool TavixKeyboardIsActive();
bool TavixKeyboardIsDone();
bool TavixKeyboardWasCanceled();
void TavixKeyboardSetInputHidden(bool hidden);
// Resets the request to hide the input (tests).
void ResetKeyboardInputHiddenRequest();

// Fills the engine's keyboard seams with the entries above.
void InstallKeyboardEntries();
