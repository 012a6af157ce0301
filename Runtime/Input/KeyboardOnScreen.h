#pragma once
// The engine's side of the on-screen keyboard that scripts open: one object
// per script keyboard, forwarding to the host's keyboard (one per process)
// through KeyboardSeams. A new keyboard is shown before the next frame, not
// during the script call that made it; SetActive and Hide act at once.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "Runtime/Utilities/Seam.h"

// The host's keyboard. Null entries: no keyboard (queries answer false, the
// text is empty).
TAVIX_SEAMS(KeyboardSeams,
    // Keyboard type 0-7, autocorrection 0/1, alert appearance 0/1; text may be
    // null (empty).
    void (*setParams)(int32_t type, int32_t autocorrection, bool multiline, bool secure, int32_t alert,
                      const char* text, const char* placeholder);
    void (*show)();
    void (*hide)();
    void (*setText)(const char* text);
    // UTF-8, valid until the next keyboard call.
    const char* (*getText)();
    bool (*isActive)();
    bool (*isDone)();
    bool (*wasCanceled)();
    void (*setInputHidden)(bool hidden);
)

class KeyboardOnScreen
{
public:
    KeyboardOnScreen(const char* text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure,
                     bool alert, const char* placeholder);

    bool IsActive() const;
    bool IsDone() const;
    bool WasCanceled() const;
    static void SetInputHidden(bool hidden);
    std::string GetText() const;
    void SetText(const char* text);
    void SetActive(bool active);
    // Also called when a scene load is integrated.
    static void Hide();

    int32_t GetKeyboardType() const { return m_KeyboardType; }
    const std::string& GetPlaceholder() const { return m_Placeholder; }

private:
    int32_t m_KeyboardType;
    std::string m_Placeholder;
};

// Before each frame: shows a keyboard a script made since the last frame.
void ShowPendingOnScreenKeyboard();
// Forgets a pending show (tests, engine start).
void ClearPendingOnScreenKeyboard();
