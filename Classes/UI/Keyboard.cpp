/*
 * Simulates the on-screen keyboard with one KeyboardDelegate that holds the text, the focus and
 * the overlay frames. The engine reaches it through the free functions at the end: parameters
 * first, then show, then polling of the text and the active, done and canceled flags. Showing
 * takes the focus, which lays out the edit view above the keyboard; hiding is queued and finishes
 * on the next run-loop turn. The request to hide the input lives outside the object, so it can be
 * made before a keyboard exists.
 */
#include "Classes/UI/Keyboard.h"

#include <algorithm>

#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/Tavix/ObjCRuntime.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Input/KeyboardOnScreen.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/DeviceInfo.h"

namespace
{
const char* const kKeyboardUnit = "Classes/UI/Keyboard";

// Keyboard types: 3 URL and 7 e-mail take no capitals; the pads (4, 5, 6)
// always show their input.
enum : int64_t
{
    kKeyboardTypeURL = 3,
    kKeyboardTypeEmailAddress = 7,
    kAutocapitalizationNone = 0,
    kAutocapitalizationSentences = 2,
    kReturnKeyDefault = 0,
    kReturnKeyDone = 9,
};

const double kToolbarHeight = 64.0;
// The simulated system keyboard: the height of a phone's portrait keyboard.
const double kSystemKeyboardHeight = 216.0;

// Set by Initialize or by the first call of Instance. FinishHideUI compares against it to drop a
// hide whose keyboard is gone.
KeyboardDelegate* s_Instance = nullptr;
bool s_HideInputRequested = false;
// True while the latest request has not yet gone through updateInputHidden, which clears it.
bool s_HideInputRequestPending = false;
// Owns the characters TavixKeyboardGetText returns, so that pointer holds until the next call
// replaces the text.
std::string s_TextCopy;

// The simulated system keyboard lies over the game: its touches never reach
// the engine.
HostOverlayView s_SystemKeyboardView;

void ShowSystemKeyboard(bool shown)
{
    // Worked out anew on each call, so a main view that has changed size gives the keyboard a new
    // place.
    const KeyboardRect frame = KeyboardDelegate::SystemKeyboardFrame();
    s_SystemKeyboardView = {float(frame.x), float(frame.y), float(frame.width), float(frame.height), !shown};
    if (shown)
    {
        RegisterHostOverlayView(&s_SystemKeyboardView);
        TavixRegisterOverlayView(&s_SystemKeyboardView, 0);
    }
    else
    {
        UnregisterHostOverlayView(&s_SystemKeyboardView);
        TavixUnregisterOverlayView(&s_SystemKeyboardView);
    }
}

// The smallest rectangle around both: a keyboard at y 264, 216 high, and a toolbar at y 200, 64
// high, give y 200 and height 280.
KeyboardRect Union(const KeyboardRect& a, const KeyboardRect& b)
{
    const double left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const double right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}
}  // namespace

// ---- Instance ----------------------------------------------------------------------------

KeyboardDelegate::KeyboardDelegate()
{
    // s_Instance is assigned after the constructor returns, so it is still null here for the first
    // keyboard.
    TavixShellAssert(s_Instance == nullptr, "You can have only one instance of KeyboardDelegate", kKeyboardUnit);
    m_TextView.frame = {0.0f, 480.0f, 480.0f, 30.0f, true};
    m_TextView.fontSize = 18.0f;
    m_TextField.frame = {0.0f, 0.0f, 120.0f, 30.0f, false};
    m_TextField.fontSize = 20.0f;
    createToolbar(m_ViewToolbar, false);
    createToolbar(m_FieldToolbar, true);
}

KeyboardDelegate::~KeyboardDelegate()
{
    // The overlay lists were given the addresses of these members, so they have to be withdrawn
    // before the memory goes. The text field's frame is not among them: it is not registered in
    // this code.
    for (const HostOverlayView* view : {&m_ViewToolbar.frame, &m_FieldToolbar.frame, &m_TextView.frame})
    {
        TavixUnregisterOverlayView(view);
        UnregisterHostOverlayView(view);
    }
    ShowSystemKeyboard(false);
}

void KeyboardDelegate::Initialize()
{
    // Has to come before the first call of Instance, which would create the keyboard by itself.
    TavixShellAssert(s_Instance == nullptr, "[KeyboardDelegate Initialize] called after creating keyboard",
                     kKeyboardUnit);
    s_Instance = TAVIX_NEW(KeyboardDelegate, kMemInput)();
}

KeyboardDelegate& KeyboardDelegate::Instance()
{
    if (s_Instance == nullptr)
        s_Instance = TAVIX_NEW(KeyboardDelegate, kMemInput)();
    return *s_Instance;
}

KeyboardDelegate* KeyboardDelegate::InstanceIfExists() { return s_Instance; }

void KeyboardDelegate::DestroyForTests()
{
    TAVIX_DELETE(s_Instance, kMemInput);
    s_Instance = nullptr;
}

void KeyboardDelegate::StartReorientation()
{
    if (s_Instance != nullptr && s_Instance->m_Active)
    {
        // hideUI and not hide: m_Done stays as it was, so a rotation does not look to the engine
        // like the end of the input.
        s_Instance->hideUI();
        s_Instance->m_Rotating = true;
    }
}

void KeyboardDelegate::FinishReorientation()
{
    // m_Rotating is tested and not m_Active, because the finished hide clears m_Active when the
    // focus goes.
    if (s_Instance != nullptr && s_Instance->m_Rotating)
    {
        s_Instance->showUI();
        s_Instance->m_Rotating = false;
    }
}

void KeyboardDelegate::createToolbar(HostToolbar& toolbar, bool withTextField)
{
    toolbar.frame = {0.0f, 160.0f, 320.0f, float(kToolbarHeight), false};
    toolbar.holdsTextField = withTextField;
    // The game never sees touches on the toolbar's buttons.
    TavixRegisterOverlayView(&toolbar.frame, 0);
}

// The view that is placed above the keyboard: the text view itself for multi-line input, else the
// toolbar that holds the text field. The answer follows m_Multiline and so can change with new
// parameters.
HostOverlayView& KeyboardDelegate::EditFrame() { return m_Multiline ? m_TextView.frame : m_FieldToolbar.frame; }
const HostOverlayView& KeyboardDelegate::EditFrame() const
{
    return m_Multiline ? m_TextView.frame : m_FieldToolbar.frame;
}
HostOverlayView& KeyboardDelegate::InputFrame() { return m_Multiline ? m_TextView.frame : m_TextField.frame; }

KeyboardRect KeyboardDelegate::SystemKeyboardFrame()
{
    const double width = GetHostMainViewWidth(), height = GetHostMainViewHeight();
    // A view lower than the keyboard is covered whole: height 480 puts the keyboard at y 264,
    // height 200 makes it 200 high at y 0.
    const double keyboard = std::min(kSystemKeyboardHeight, height);
    return {0.0, height - keyboard, width, keyboard};
}

// ---- Parameters --------------------------------------------------------------------------

void KeyboardDelegate::setKeyboardParams(const KeyboardParams& params)
{
    if (m_Active)
        hide();
    m_InitialText = params.text != nullptr ? params.text : "";
    m_KeyboardType = params.keyboardType;
    const int64_t capitalization =
        m_KeyboardType == kKeyboardTypeURL || m_KeyboardType == kKeyboardTypeEmailAddress ? kAutocapitalizationNone
                                                                                          : kAutocapitalizationSentences;
    m_Multiline = params.multiline;
    if (m_Multiline)
    {
        m_TextView.text = m_InitialText;
        setTextInputTraits(m_TextView, params, capitalization);
    }
    else
    {
        m_TextField.text = m_InitialText;
        setTextInputTraits(m_TextField, params, capitalization);
        m_TextField.placeholder = params.placeholder != nullptr ? params.placeholder : "";
    }
    // Needs the new m_KeyboardType, set above, since the type decides whether the request counts.
    shouldHideInput(s_HideInputRequested);
    // Cleared after the hide() at the top, which sets it; the other way round a new input would
    // begin as done.
    m_Done = false;
    m_Canceled = false;
    m_Active = true;
}

void KeyboardDelegate::setTextInputTraits(HostTextInput& input, const KeyboardParams& params, int64_t capitalization)
{
    input.keyboardType = params.keyboardType;
    input.autocorrectionType = params.autocorrectionType;
    input.secureTextEntry = params.secure;
    input.keyboardAppearance = params.keyboardAppearance;
    input.autocapitalizationType = capitalization;
}

// The request counts for types 0 to 3 and 7. For the others, hide = true still leaves
// m_InputHidden false.
void KeyboardDelegate::shouldHideInput(bool hide)
{
    switch (m_KeyboardType)
    {
    case 0: case 1: case 2: case kKeyboardTypeURL: case kKeyboardTypeEmailAddress: m_InputHidden = hide; break;
    default: m_InputHidden = false; break;
    }
}

void KeyboardDelegate::updateInputHidden()
{
    if (s_HideInputRequestPending)
    {
        shouldHideInput(s_HideInputRequested);
        s_HideInputRequestPending = false;
    }
    m_TextField.returnKeyType = m_InputHidden ? kReturnKeyDone : kReturnKeyDefault;
    // For multi-line input both calls give the same frame; for a single line the toolbar and the
    // field inside it are set alike.
    EditFrame().hidden = m_InputHidden;
    InputFrame().hidden = m_InputHidden;
}

// ---- Showing and hiding ------------------------------------------------------------------

void KeyboardDelegate::show() { showUI(); }

void KeyboardDelegate::hide()
{
    hideUI();
    // Set at once, while the views and the focus go on the next turn: until then the keyboard can
    // be both done and active.
    m_Done = true;
}

void KeyboardDelegate::showUI()
{
    HostOverlayView& edit = EditFrame();
    // Kept out of sight until it has its place: positionInput ends in updateInputHidden, which
    // shows it unless the input is to stay hidden.
    edit.hidden = true;
    if (!m_EditViewInMainView)
    {
        RegisterHostOverlayView(&edit);
        m_EditViewInMainView = true;
    }
    becomeFirstResponder();
}

void KeyboardDelegate::hideUI()
{
    // As the device's views go: after the current run-loop turn.
    ++m_PendingHides;
    HostPerformOnNextTurn(&KeyboardDelegate::FinishHideUI, this);
}

void KeyboardDelegate::FinishHideUI(void* self)
{
    KeyboardDelegate* keyboard = static_cast<KeyboardDelegate*>(self);
    // The keyboard may have been destroyed since the hide was queued, so the pointer is compared
    // before anything is read through it.
    if (keyboard != s_Instance)
        return;
    --keyboard->m_PendingHides;
    keyboard->resignFirstResponder();
    HostOverlayView& edit = keyboard->EditFrame();
    UnregisterHostOverlayView(&edit);
    keyboard->m_EditViewInMainView = false;
    // resignFirstResponder returns early when there is no focus and then hides nothing, so the
    // frame is hidden here as well.
    edit.hidden = true;
}

void KeyboardDelegate::becomeFirstResponder()
{
    if (m_Multiline)
        textViewShouldBeginEditing();
    // Read before the flag is set: keyboardDidShow, and with it the layout, runs only when the
    // focus is newly taken.
    const bool wasShown = m_FirstResponder;
    m_FirstResponder = true;
    ShowSystemKeyboard(true);
    if (!wasShown)
        keyboardDidShow(SystemKeyboardFrame());
}

void KeyboardDelegate::resignFirstResponder()
{
    if (!m_FirstResponder)
        return;
    // Has to be cleared before keyboardWillHide: systemHideKeyboard reads it, and a multi-line
    // keyboard would otherwise stay active.
    m_FirstResponder = false;
    keyboardWillHide();
    ShowSystemKeyboard(false);
}

void KeyboardDelegate::systemHideKeyboard()
{
    // Only the multi-line view can itself hold the focus.
    m_Active = m_Multiline && m_FirstResponder;
    EditFrame().hidden = true;
    // With the edit view hidden, queryArea returns this empty rectangle.
    m_Area = KeyboardRect();
}

float KeyboardDelegate::MultiLineInputHeight()
{
    // Exactly 300 DPI still gets the height of 100.
    return TavixGetDeviceDPI() > 300.0f ? 75.0f : 100.0f;
}

void KeyboardDelegate::positionInput(const KeyboardRect& keyboard, float x, float y)
{
    if (m_Multiline)
    {
        const float height = MultiLineInputHeight();
        m_TextView.frame.x = 0.0f;
        m_TextView.frame.y = y - float(kToolbarHeight);
        m_TextView.frame.width = float(keyboard.width);
        m_TextView.frame.height = height;
    }
    else
    {
        // No status bar on this host.
        const float statusBar = 0.0f;
        m_FieldToolbar.frame.x = 0.0f;
        // The toolbar ends where the keyboard begins: a keyboard at y 264 puts it at 200. With a
        // width of 320 the field inside is 166 wide.
        m_FieldToolbar.frame.y = y - float(kToolbarHeight) - statusBar;
        m_FieldToolbar.frame.width = float(keyboard.width);
        m_FieldToolbar.frame.height = float(kToolbarHeight);
        m_TextField.frame.width = float(keyboard.width) - 54.0f - 100.0f;
    }
    // The keyboard alone; queryArea adds the edit view when that is visible.
    m_Area = {x, y, keyboard.width, keyboard.height};
    updateInputHidden();
}

KeyboardRect KeyboardDelegate::queryArea() const
{
    const HostOverlayView& edit = EditFrame();
    if (edit.hidden)
        return m_Area;
    return Union(m_Area, {edit.x, edit.y, edit.width, edit.height});
}

// ---- Text --------------------------------------------------------------------------------

std::string KeyboardDelegate::getText() const
{
    // Edits stay in the input but are not reported after a cancel, until setKeyboardParams clears
    // the flag.
    if (m_Canceled)
        return m_InitialText;
    return m_Multiline ? m_TextView.text : m_TextField.text;
}

void KeyboardDelegate::setText(const char* text)
{
    (m_Multiline ? m_TextView : m_TextField).text = text != nullptr ? text : "";
}

void KeyboardDelegate::typeText(const char* utf8)
{
    if (m_FirstResponder && utf8 != nullptr)
        (m_Multiline ? m_TextView : m_TextField).text += utf8;
}

void KeyboardDelegate::deleteBackward()
{
    if (!m_FirstResponder)
        return;
    std::string& text = (m_Multiline ? m_TextView : m_TextField).text;
    // One UTF-8 character: continuation bytes are 10xxxxxx.
    while (!text.empty())
    {
        const unsigned char last = static_cast<unsigned char>(text.back());
        text.pop_back();
        // Stops after the byte that begins the character: for the bytes C3 A9, A9 is removed as a
        // continuation, then C3 is removed and ends the loop.
        if ((last & 0xC0) != 0x80)
            break;
    }
}

// ---- The user's buttons and the system keyboard ------------------------------------------

bool KeyboardDelegate::textFieldShouldReturn()
{
    hide();
    return true;
}

void KeyboardDelegate::textInputDone() { hide(); }

void KeyboardDelegate::textInputCancel()
{
    // hide() sets m_Done too, so a canceled input reads as both done and canceled.
    m_Canceled = true;
    hide();
}

bool KeyboardDelegate::textViewShouldBeginEditing()
{
    // The text view's toolbar rides above the keyboard as its accessory.
    return true;
}

void KeyboardDelegate::keyboardDidShow(const KeyboardRect& frame)
{
    positionInput(frame, float(frame.x), float(frame.y));
    m_Active = true;
}

void KeyboardDelegate::keyboardWillHide() { systemHideKeyboard(); }

void KeyboardDelegate::keyboardDidChangeFrame(const KeyboardRect& frame)
{
    // Set first because systemHideKeyboard may take it back: a frame at or below the view's bottom
    // edge counts as hidden, and then only a multi-line view with the focus stays active.
    m_Active = true;
    if (frame.y >= GetHostMainViewHeight())
        systemHideKeyboard();
    else
        positionInput(frame, float(frame.x), float(frame.y));
}

// ---- Engine entries ----------------------------------------------------------------------

void TavixKeyboardSetParams(int32_t keyboardType, int32_t autocorrection, bool multiline, bool secure, int32_t alert,
                            const char* text, const char* placeholder)
{
    if (keyboardType < 0 || keyboardType > 7 || autocorrection < 0 || autocorrection > 1 || alert < 0 || alert > 1)
    {
        ErrorString("TouchScreenKeyboard: unknown keyboard type, autocorrection or appearance; defaults used");
        // Each value is corrected by itself and good ones pass unchanged: type 9 becomes 0,
        // autocorrection 5 becomes 1, appearance 3 becomes 0.
        keyboardType = keyboardType < 0 || keyboardType > 7 ? 0 : keyboardType;
        autocorrection = autocorrection == 0 ? 0 : 1;
        alert = alert == 1 ? 1 : 0;
    }
    KeyboardParams params;
    params.text = text;
    params.placeholder = placeholder;
    params.keyboardType = keyboardType;
    // Index 0 turns autocorrection off (type 1), index 1 leaves the default (type 0).
    params.autocorrectionType = autocorrection == 0 ? 1 : 0;
    params.keyboardAppearance = alert;
    params.multiline = multiline;
    params.secure = secure;
    KeyboardDelegate::Instance().setKeyboardParams(params);
}

void TavixKeyboardShow()
{
    // Does nothing until a keyboard exists; setting the parameters or the text creates one.
    if (KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists())
        keyboard->show();
}

void TavixKeyboardHide()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists())
        keyboard->hide();
}

void TavixKeyboardSetText(const char* text) { KeyboardDelegate::Instance().setText(text); }

const char* TavixKeyboardGetText()
{
    s_TextCopy = KeyboardDelegate::Instance().getText();
    return s_TextCopy.c_str();
}

bool TavixKeyboardIsActive()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists();
    return keyboard != nullptr && keyboard->active();
}

bool TavixKeyboardIsDone()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists();
    return keyboard != nullptr && keyboard->done();
}

bool TavixKeyboardWasCanceled()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists();
    return keyboard != nullptr && keyboard->canceled();
}

void TavixKeyboardSetInputHidden(bool hidden)
{
    // Recorded even with no keyboard. An active one applies it now, a later one when it gets its
    // parameters.
    s_HideInputRequested = hidden;
    s_HideInputRequestPending = true;
    KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists();
    if (keyboard != nullptr && keyboard->active())
        keyboard->updateInputHidden();
}

void ResetKeyboardInputHiddenRequest()
{
    // Clears only the stored request; a keyboard that has applied it keeps its state.
    s_HideInputRequested = false;
    s_HideInputRequestPending = false;
}

void InstallKeyboardEntries()
{
    KeyboardSeams& engine = Seam<KeyboardSeams>();
    engine.setParams = &TavixKeyboardSetParams;
    engine.show = &TavixKeyboardShow;
    engine.hide = &TavixKeyboardHide;
    engine.setText = &TavixKeyboardSetText;
    engine.getText = &TavixKeyboardGetText;
    engine.isActive = &TavixKeyboardIsActive;
    engine.isDone = &TavixKeyboardIsDone;
    engine.wasCanceled = &TavixKeyboardWasCanceled;
    engine.setInputHidden = &TavixKeyboardSetInputHidden;
}
