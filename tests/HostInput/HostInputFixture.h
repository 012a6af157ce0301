#pragma once
// A fresh input world per test: the device screen (1024 x 768, main view
// 1024 x 768 points), an input manager in the context, the GUI event queue
// empty, the touch table and the shell's input state reset, and the shell's
// mouse and controller steps installed on the touch update.

#include <gtest/gtest.h>

#include "Classes/Tavix/HostGameControllers.h"
#include "Classes/Tavix/HostTouches.h"
#include "Classes/Tavix/ScreenManagerIPhone.h"
#include "Classes/iPhone_Sensors.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/SensorInput.h"
#include "Runtime/Input/TouchInput.h"

class HostInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetScreenState();
        InstallIPhoneScreenManager();
        InitScreenManager();
        TavixUpdateScreenSize(1024, 768, kLandscapeLeft);
        SetHostMainViewSize(1024.0f, 768.0f);
        ManagerContext::Initialize();
        input = static_cast<InputManager*>(
            Object::Produce(kClassInputManager, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        if (GUIEventManager* events = GetGUIEventManagerPtr())
            events->Clear();
        ResetHostTouches();
        TavixInputInit();
        TavixResetSensorState();
        ResetMouseEmulationState();
        ResetGameControllerState();
        HostRemoveScriptedGameControllers();
        SetContentOrientationSource(nullptr);
        Seam<TouchInputSeams>() = TouchInputSeams();
        InstallSensorEntries();
    }

    void TearDown() override
    {
        Seam<TouchInputSeams>() = TouchInputSeams();
        TavixResetTouches();
        ResetHostTouches();
        HostRemoveScriptedGameControllers();
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        Object::DestroySingleObject(input);
        ReleaseScreenManager();
    }

    // One frame's input step: the touch table (with the mouse and pads),
    // then the end of the frame for the input manager.
    void Frame()
    {
        TavixUpdateTouches();
    }
    void EndFrame() { input->InputEndFrame(); }

    InputManager* input = nullptr;
};
