#pragma once
// What the canvas tests share: a component that counts the messages the
// canvas layer sends, a screen manager of a chosen size, and a fixture that
// builds canvases on fresh game objects and takes them down again.
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"

enum : int32_t { kClassMessageCounter = 7 };

class MessageCounter : public Component
{
    DECLARE_OBJECT_CLASS(MessageCounter, Component, ClassID(kClassMessageCounter))
public:
    MessageCounter(int32_t label, int32_t mode) : Component(label, mode) {}
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    int hierarchyChanged = 0;
    int groupChanged = 0;
    int transformChanged = 0;
    int dimensionsChanged = 0;
};

void RegisterCanvasTestClasses();

class CanvasTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A game object with a RectTransform, a canvas and a message counter,
    // under parent when given.
    UI::Canvas* MakeCanvas(const char* name, GameObject* parent = nullptr, int32_t mode = UI::kRenderModeOverlay);
    // An overlay root that joins the manager with its sorting order set.
    UI::Canvas* MakeOrderedCanvas(const char* name, int32_t order);
    GameObject* MakeObject(const char* name, GameObject* parent = nullptr);
    static MessageCounter& Counter(Component& component);
    static void SetScreenSize(int32_t width, int32_t height);

    std::vector<GameObject*> roots;
};
