/*
 * Forwards on-screen keyboard calls to the host through function pointers, testing each one before
 * the call. Text and activity live with the host, so all objects act on the same keyboard, and an
 * object itself keeps only its type and placeholder. Construction hands over the parameters at
 * once but merely marks the show as pending; ShowPendingOnScreenKeyboard carries it out.
 */
#include "Runtime/Input/KeyboardOnScreen.h"

namespace
{
// One flag for all objects: two keyboards made before the next frame lead to a single show call.
bool s_PendingShow = false;
}

KeyboardOnScreen::KeyboardOnScreen(const char* text, int32_t keyboardType, bool autocorrection, bool multiline,
                                   bool secure, bool alert, const char* placeholder)
    : m_KeyboardType(keyboardType), m_Placeholder(placeholder != nullptr ? placeholder : "")
{
    const KeyboardSeams& host = Seam<KeyboardSeams>();
    if (host.setParams != nullptr)
        host.setParams(keyboardType, autocorrection ? 1 : 0, multiline, secure, alert ? 1 : 0, text,
                       m_Placeholder.c_str());
    // Shown before the next frame: the script's call may come mid-frame.
    s_PendingShow = true;
}

bool KeyboardOnScreen::IsActive() const
{
    return Seam<KeyboardSeams>().isActive != nullptr && Seam<KeyboardSeams>().isActive();
}

bool KeyboardOnScreen::IsDone() const
{
    return Seam<KeyboardSeams>().isDone != nullptr && Seam<KeyboardSeams>().isDone();
}

bool KeyboardOnScreen::WasCanceled() const
{
    return Seam<KeyboardSeams>().wasCanceled != nullptr && Seam<KeyboardSeams>().wasCanceled();
}

void KeyboardOnScreen::SetInputHidden(bool hidden)
{
    if (Seam<KeyboardSeams>().setInputHidden != nullptr)
        Seam<KeyboardSeams>().setInputHidden(hidden);
}

std::string KeyboardOnScreen::GetText() const
{
    const char* text = Seam<KeyboardSeams>().getText != nullptr ? Seam<KeyboardSeams>().getText() : nullptr;
    // Copied at once, since the host's pointer lasts only until the next keyboard call.
    return text != nullptr ? std::string(text) : std::string();
}

void KeyboardOnScreen::SetText(const char* text)
{
    if (Seam<KeyboardSeams>().setText != nullptr)
        Seam<KeyboardSeams>().setText(text != nullptr ? text : "");
}

void KeyboardOnScreen::SetActive(bool active)
{
    const KeyboardSeams& host = Seam<KeyboardSeams>();
    void (*call)() = active ? host.show : host.hide;
    if (call != nullptr)
        call();
}

void KeyboardOnScreen::Hide()
{
    if (Seam<KeyboardSeams>().hide != nullptr)
        Seam<KeyboardSeams>().hide();
}

void ShowPendingOnScreenKeyboard()
{
    if (!s_PendingShow)
        return;
    // Cleared before the call, so a keyboard created while show runs stays pending for the next
    // frame.
    s_PendingShow = false;
    if (Seam<KeyboardSeams>().show != nullptr)
        Seam<KeyboardSeams>().show();
}

void ClearPendingOnScreenKeyboard() { s_PendingShow = false; }
