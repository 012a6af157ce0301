// The input tests' helpers (TavixEngine.Tests.InputFixtures): a fresh input
// manager whose key sets, axes, mouse and composition fields the tests set,
// touches published through the real touch table, and the real natives of
// the Input calls that other tests answer with recording fakes (registered
// here under the fixture's own names, so both live in one process).
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"
#include "tests/ScriptApi/TestInternalCalls.h"

namespace
{
Object* s_PreviousInput = nullptr;
InputManager* s_Input = nullptr;
HostTouch s_Fingers[4];
TouchInputSeams s_PreviousTouchSeams;

void EndInputCalls()
{
    TavixResetTouches();
    for (HostTouch& finger : s_Fingers)
        finger = HostTouch();
    if (s_Input == nullptr)
        return;
    SetManagerPtrInContext(ManagerContext::kInputManager, s_PreviousInput);
    Object::DestroySingleObject(s_Input);
    s_Input = nullptr;
    s_PreviousInput = nullptr;
    Seam<TouchInputSeams>() = s_PreviousTouchSeams;
}

// A new input manager without axes, no touches.
void BeginInputCalls()
{
    EndInputCalls();
    s_PreviousInput = GetManagerFromContext(ManagerContext::kInputManager);
    s_Input = static_cast<InputManager*>(
        Object::Produce(kClassInputManager, 0, kMemManager, kCreateObjectDefault));
    s_Input->GetAxes().clear();
    SetManagerPtrInContext(ManagerContext::kInputManager, s_Input);
    s_PreviousTouchSeams = Seam<TouchInputSeams>();
    Seam<TouchInputSeams>() = TouchInputSeams();
    TavixInputInit();
}

// Without any input manager (the calls' fallbacks).
void Remove()
{
    SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
}

void SetKey(int32_t key, ScriptingBool down)
{
    s_Input->SetKeyState(key, down);
}

void EndFrame()
{
    s_Input->InputEndFrame();
}

void AddAxis(ScriptingString* name, int32_t kind, int32_t positiveButton, float value)
{
    InputAxis axis(ScriptingStringToUTF8(name));
    axis.type = kind;
    axis.positiveButton = positiveButton;
    axis.value = value;
    axis.rawValue = value;
    s_Input->GetAxes().push_back(axis);
}

void SetPointer(float x, float y, float scrollX, float scrollY)
{
    s_Input->m_MousePosition = Vector2f(x, y);
    s_Input->m_ScrollDelta = Vector2f(scrollX, scrollY);
}

void SetComposition(ScriptingString* text)
{
    s_Input->m_CompositionString = ScriptingStringToUTF8(text);
}

int32_t GetCompositionMode()
{
    return s_Input->m_IMECompositionMode;
}

void GetCompositionCursor(Vector2f* cursor)
{
    *cursor = s_Input->m_CompositionCursorPos;
}

// count fingers down (at most 4), each with its own position, tap count,
// type and radius, published by a frame of the touch table.
void PublishTouches(int32_t count)
{
    HostTouch* live[4];
    for (int32_t i = 0; i < count && i < 4; ++i)
    {
        HostTouch& finger = s_Fingers[i];
        finger.mainWidth = 320.0f;
        finger.mainHeight = 480.0f;
        finger.x = finger.previousX = 10.0f + 20.0f * float(i);
        finger.y = finger.previousY = 100.0f + 5.0f * float(i);
        finger.phase = kTouchBegan;
        finger.tapCount = 1 + i;
        finger.type = i % 3;
        finger.majorRadius = 4.0f + float(i);
        finger.majorRadiusTolerance = 0.5f;
        live[i] = &finger;
    }
    TavixSendTouchesBegin({live, count}, {live, count});
    TavixUpdateTouches();
}

// The published record as the table's reader gives it.
void ReadPublishedTouch(int32_t index, TouchRecord* record)
{
    *record = TouchRecord();
    TavixGetTouch(index, record);
}
}

void RegisterInputTestCalls()
{
    static const struct
    {
        const char* name;
        const void* function;
    } kCalls[] = {
        {"TavixEngine.Tests.InputFixtures::Begin", reinterpret_cast<const void*>(&BeginInputCalls)},
        {"TavixEngine.Tests.InputFixtures::End", reinterpret_cast<const void*>(&EndInputCalls)},
        {"TavixEngine.Tests.InputFixtures::Remove", reinterpret_cast<const void*>(&Remove)},
        {"TavixEngine.Tests.InputFixtures::SetKey", reinterpret_cast<const void*>(&SetKey)},
        {"TavixEngine.Tests.InputFixtures::EndFrame", reinterpret_cast<const void*>(&EndFrame)},
        {"TavixEngine.Tests.InputFixtures::AddAxis", reinterpret_cast<const void*>(&AddAxis)},
        {"TavixEngine.Tests.InputFixtures::SetPointer", reinterpret_cast<const void*>(&SetPointer)},
        {"TavixEngine.Tests.InputFixtures::SetComposition", reinterpret_cast<const void*>(&SetComposition)},
        {"TavixEngine.Tests.InputFixtures::GetCompositionMode", reinterpret_cast<const void*>(&GetCompositionMode)},
        {"TavixEngine.Tests.InputFixtures::GetCompositionCursor", reinterpret_cast<const void*>(&GetCompositionCursor)},
        {"TavixEngine.Tests.InputFixtures::PublishTouches", reinterpret_cast<const void*>(&PublishTouches)},
        {"TavixEngine.Tests.InputFixtures::ReadPublishedTouch", reinterpret_cast<const void*>(&ReadPublishedTouch)},
        // The real natives of the calls the recording fakes answer.
        {"TavixEngine.Tests.InputFixtures::GetKeyInt", reinterpret_cast<const void*>(&Input_GetKeyInt)},
        {"TavixEngine.Tests.InputFixtures::GetMouseButton", reinterpret_cast<const void*>(&Input_GetMouseButton)},
        {"TavixEngine.Tests.InputFixtures::GetMouseButtonDown",
         reinterpret_cast<const void*>(&Input_GetMouseButtonDown)},
        {"TavixEngine.Tests.InputFixtures::get_touchCount", reinterpret_cast<const void*>(&Input_get_touchCount)},
        {"TavixEngine.Tests.InputFixtures::INTERNAL_get_mousePosition",
         reinterpret_cast<const void*>(&Input_INTERNAL_get_mousePosition)},
    };
    for (const auto& call : kCalls)
        ScriptingAddInternalCall(call.name, call.function);
}
