#include <SDL2/SDL.h>

#include "Runtime/Input/KeyNames.h"
#include "tests/HostInput/HostInputFixture.h"

namespace
{
// Two of SDL's virtual game controllers (standard mapping, no display).
class GameControllers : public HostInputTest
{
protected:
    void SetUp() override
    {
        HostInputTest::SetUp();
        HostShutdownGameControllers();
        HostSetGameControllerFrameworkAllowed(true);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        for (SDL_Joystick*& pad : pads)
        {
            const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                        SDL_CONTROLLER_BUTTON_MAX, 0);
            ASSERT_GE(index, 0) << SDL_GetError();
            pad = SDL_JoystickOpen(index);
            ASSERT_NE(pad, nullptr) << SDL_GetError();
        }
    }
    void TearDown() override
    {
        for (SDL_Joystick* pad : pads)
            if (pad != nullptr)
            {
                const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
                SDL_JoystickClose(pad);
                for (int i = 0; i < SDL_NumJoysticks(); ++i)
                    if (SDL_JoystickGetDeviceInstanceID(i) == id)
                        SDL_JoystickDetachVirtual(i);
            }
        HostShutdownGameControllers();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        HostInputTest::TearDown();
    }

    void Press(int pad, SDL_GameControllerButton button, bool down)
    {
        SDL_JoystickSetVirtualButton(pads[pad], button, down ? 1 : 0);
        SDL_GameControllerUpdate();
    }
    bool Held(const char* name) { return input->GetKey(StringToKey(name)); }

    SDL_Joystick* pads[2] = {nullptr, nullptr};
};

TEST_F(GameControllers, AButtonOnTheSecondPadPressesItsNameAndTheAggregatedOne)
{
    Press(1, SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    EXPECT_TRUE(Held("joystick 2 button 14"));
    EXPECT_TRUE(Held("joystick button 14"));
    EXPECT_FALSE(Held("joystick 1 button 14"));
    EXPECT_EQ(input->GetJoystickPosition(2, 14), 1.0f);
    EndFrame();

    Press(1, SDL_CONTROLLER_BUTTON_A, false);
    SDL_JoystickSetVirtualAxis(pads[0], SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384);  // half pressed
    SDL_JoystickSetVirtualAxis(pads[0], SDL_CONTROLLER_AXIS_LEFTY, -32767);       // stick up
    Frame();
    EXPECT_FALSE(Held("joystick 2 button 14"));
    EXPECT_FALSE(Held("joystick button 14"));
    EXPECT_EQ(input->GetJoystickPosition(1, 10), 1.0f);
    EXPECT_TRUE(Held("joystick 1 button 10"));
    EXPECT_FLOAT_EQ(input->GetJoystickPosition(1, 1), -1.0f);  // the profile's up (+1), negated
}

TEST_F(GameControllers, APausePressIsReportedOnceAndTwoPressesCancelOut)
{
    Frame();  // the pause handlers are installed on the first poll
    EndFrame();
    Press(0, SDL_CONTROLLER_BUTTON_START, true);
    Press(0, SDL_CONTROLLER_BUTTON_START, false);
    Frame();
    EXPECT_TRUE(input->GetKeyDown(StringToKey("joystick 1 button 0")));
    EXPECT_TRUE(Held("joystick button 0"));
    EndFrame();
    Frame();
    EXPECT_FALSE(Held("joystick 1 button 0"));
    EndFrame();

    for (int press = 0; press < 2; ++press)
    {
        Press(0, SDL_CONTROLLER_BUTTON_START, true);
        Press(0, SDL_CONTROLLER_BUTTON_START, false);
    }
    Frame();
    EXPECT_FALSE(Held("joystick 1 button 0"));
    EXPECT_FALSE(Held("joystick button 0"));
}

TEST_F(HostInputTest, ScriptedPadsUseTheExtendedProfileFirstAndReportMotionAxes)
{
    HostShutdownGameControllers();
    HostGameController* pad = HostAddScriptedGameController(true, true, true);
    ASSERT_NE(pad, nullptr);
    pad->extendedGamepad.dpadX = 1.0f;    // read only through the basic profile
    pad->extendedGamepad.leftStickX = -0.5f;
    pad->extendedGamepad.buttonB = {true, 1.0f};
    pad->motion.attitude[2] = 0.25f;
    pad->motion.gravity[0] = 0.5f;
    Frame();
    EXPECT_EQ(input->GetJoystickPosition(1, 0), -0.5f);
    EXPECT_TRUE(input->GetKey(StringToKey("joystick 1 button 13")));
    EXPECT_EQ(input->GetJoystickPosition(1, 26), 0.25f);
    EXPECT_EQ(input->GetJoystickPosition(1, 15), 0.5f);  // motion replaces button 15's axis

    HostPressControllerPause(pad);
    HostPressControllerPause(pad);
    HostPressControllerPause(pad);
    Frame();
    EXPECT_TRUE(input->GetKey(StringToKey("joystick 1 button 0")));
}

TEST_F(HostInputTest, WithoutTheSubsystemTheAggregatedButtonsAreReleasedEveryFrame)
{
    HostShutdownGameControllers();
    HostSetGameControllerFrameworkAllowed(false);
    HostAddScriptedGameController(true, false, false)->extendedGamepad.buttonA = {true, 1.0f};
    for (int frame = 0; frame < 2; ++frame)
    {
        input->SetKeyState(StringToKey("joystick button 3"), true);
        Frame();
        EXPECT_FALSE(input->GetKey(StringToKey("joystick 1 button 14")));  // no framework: no pads
        EXPECT_TRUE(input->GetKeyUp(StringToKey("joystick button 3")));
        EndFrame();
        EXPECT_FALSE(input->GetKey(StringToKey("joystick button 3")));
    }
    HostSetGameControllerFrameworkAllowed(true);
}
}  // namespace
