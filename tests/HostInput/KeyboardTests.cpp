#include <cstdarg>
#include <cstdio>

#include "Classes/Tavix/HostRunLoop.h"
#include "Classes/UI/Keyboard.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/DeviceInfo.h"
#include "tests/HostInput/HostInputFixture.h"

namespace
{
// The host's keyboard over a 1024 x 768 main view: the simulated system
// keyboard covers y 552-768, the single-line toolbar sits on it at 488.
class OnScreenKeyboard : public HostInputTest
{
protected:
    void SetUp() override
    {
        HostInputTest::SetUp();
        ResetHostRunLoop();
        ResetKeyboardInputHiddenRequest();
        KeyboardDelegate::DestroyForTests();
        KeyboardDelegate::Initialize();
    }
    void TearDown() override
    {
        KeyboardDelegate::DestroyForTests();
        ResetKeyboardInputHiddenRequest();
        ResetHostRunLoop();
        TavixSetDeviceModel(nullptr);
        HostInputTest::TearDown();
    }
    KeyboardDelegate& keyboard() { return KeyboardDelegate::Instance(); }
    void NextTurn() { HostRunLoopRunTurn(false); }
};

TEST_F(OnScreenKeyboard, AnEmailKeyboardTakesNoCapitalsAndHiddenInputMakesReturnDone)
{
    TavixKeyboardSetInputHidden(true);
    TavixKeyboardSetParams(7, 1, false, false, 0, "me@example.org", "address");
    TavixKeyboardShow();
    const HostTextInput& field = keyboard().textField();
    EXPECT_EQ(field.autocapitalizationType, 0);
    EXPECT_EQ(field.autocorrectionType, 0);
    EXPECT_EQ(field.placeholder, "address");
    EXPECT_TRUE(field.frame.hidden);
    EXPECT_TRUE(keyboard().editViewHidden());
    EXPECT_EQ(field.returnKeyType, 9);
    EXPECT_TRUE(TavixKeyboardIsActive());

    // A number pad keeps its input visible whatever was asked (shown as the
    // engine shows it: on the next frame, after the views went).
    TavixKeyboardSetParams(4, 0, false, false, 0, "12", "");
    NextTurn();
    TavixKeyboardShow();
    EXPECT_FALSE(keyboard().textField().frame.hidden);
    EXPECT_EQ(keyboard().textField().returnKeyType, 0);
    EXPECT_EQ(keyboard().textField().autocapitalizationType, 2);
    EXPECT_EQ(keyboard().textField().autocorrectionType, 1);
}

TEST_F(OnScreenKeyboard, CancelAfterTypingGivesBackTheInitialTextAndANullTextStartsEmpty)
{
    TavixKeyboardSetParams(0, 1, false, false, 0, "draft", "");
    TavixKeyboardShow();
    keyboard().typeText(" more");
    EXPECT_STREQ(TavixKeyboardGetText(), "draft more");
    keyboard().textInputCancel();
    EXPECT_TRUE(TavixKeyboardIsDone());
    EXPECT_TRUE(TavixKeyboardWasCanceled());
    EXPECT_STREQ(TavixKeyboardGetText(), "draft");
    EXPECT_TRUE(keyboard().inputIsFirstResponder());  // the views go on the next turn
    NextTurn();
    EXPECT_FALSE(keyboard().inputIsFirstResponder());
    EXPECT_FALSE(TavixKeyboardIsActive());

    TavixKeyboardSetParams(0, 1, false, false, 0, nullptr, nullptr);
    EXPECT_FALSE(TavixKeyboardIsDone());
    EXPECT_STREQ(TavixKeyboardGetText(), "");
    TavixKeyboardShow();
    keyboard().typeText("h\xC3\xA9");
    keyboard().deleteBackward();  // one character, two bytes
    EXPECT_STREQ(TavixKeyboardGetText(), "h");
    keyboard().textInputCancel();
    EXPECT_STREQ(TavixKeyboardGetText(), "");
}

TEST_F(OnScreenKeyboard, TheInputSitsOnTheSimulatedKeyboardAndTheAreaCoversBoth)
{
    TavixKeyboardSetParams(0, 1, false, false, 0, "", "");
    TavixKeyboardShow();
    const HostToolbar& toolbar = keyboard().fieldToolbar();
    EXPECT_EQ(toolbar.frame.y, 768.0f - 216.0f - 64.0f);
    EXPECT_EQ(toolbar.frame.width, 1024.0f);
    EXPECT_EQ(keyboard().textField().frame.width, 1024.0f - 154.0f);
    const KeyboardRect area = keyboard().queryArea();
    EXPECT_EQ(area.y, 488.0);
    EXPECT_EQ(area.height, 280.0);

    // A frame below the main view is the system hiding the keyboard.
    keyboard().keyboardDidChangeFrame({0.0, 768.0, 1024.0, 216.0});
    EXPECT_FALSE(keyboard().active());
    EXPECT_EQ(keyboard().queryArea().width, 0.0);
}

TEST_F(OnScreenKeyboard, TheMultiLineInputIsLowerOnDenseScreens)
{
    struct Case { const char* model; float height; };
    for (const Case& c : {Case{"iPhone7,1", 75.0f}, Case{"iPad5,1", 100.0f}})
    {
        TavixSetDeviceModel(c.model);
        TavixKeyboardSetParams(0, 1, true, false, 0, "lines", "");
        TavixKeyboardShow();
        EXPECT_EQ(keyboard().textView().frame.height, c.height) << c.model;
        EXPECT_EQ(keyboard().textView().frame.y, 552.0f - 64.0f);
        EXPECT_STREQ(TavixKeyboardGetText(), "lines");
        TavixKeyboardHide();
        NextTurn();
    }
}

TEST_F(OnScreenKeyboard, TouchesOnTheToolbarAndTheKeyboardNeverReachTheGame)
{
    TavixKeyboardSetParams(0, 1, false, false, 0, "", "");
    TavixKeyboardShow();
    HostFingerDown(1, 500.0f, 500.0f, 1.0);  // the toolbar
    HostFingerDown(2, 500.0f, 700.0f, 1.0);  // the simulated keyboard
    HostFingerDown(3, 500.0f, 100.0f, 1.0);  // the game
    Frame();
    ASSERT_EQ(TavixGetTouchCount(), 1);
    TouchRecord touch;
    ASSERT_TRUE(TavixGetTouch(0, &touch));
    EXPECT_FLOAT_EQ(touch.positionY, 668.0f);

    // Once hidden, the same places are the game's again.
    TavixKeyboardHide();
    NextTurn();
    HostFingerDown(4, 500.0f, 500.0f, 1.5);
    Frame();
    EXPECT_EQ(TavixGetTouchCount(), 2);
}

TEST_F(OnScreenKeyboard, ASecondInitializeFailsTheShellAssertion)
{
    EXPECT_DEATH(
        {
            SetConsoleHook([](int32_t, const char* format, va_list args) {
                std::vfprintf(stderr, format, args);
                return 0;
            });
            KeyboardDelegate::Initialize();
        },
        "called after creating keyboard");
}
}  // namespace
