/*
 * Checks how canvas groups announce changes and how their alphas combine for an element below
 * them. The first two tests read a MessageCounter on the game objects and compare its count before
 * and after a change, since building the hierarchy may already have sent messages. The third calls
 * UI::GetInheritedAlpha directly on a chain of canvas, two groups and leaf.
 */
#include <gtest/gtest.h>

#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Canvas/CanvasTestSupport.h"

using UI::CanvasGroup;

namespace
{
class CanvasGroupTest : public CanvasTest
{
protected:
    CanvasGroup* AddGroup(GameObject& go, float alpha)
    {
        CanvasGroup* group = static_cast<CanvasGroup*>(AddComponent(go, kClassCanvasGroup));
        group->SetAlpha(alpha);
        return group;
    }
};

TEST_F(CanvasGroupTest, SetAlphaClampsAndBroadcastsOnlyForADifferentValue)
{
    GameObject* top = MakeObject("Top");
    GameObject* child = MakeObject("Child", top);
    CanvasGroup* group = AddGroup(*top, 1.0f);
    MessageCounter& below = Counter(child->GetTransform());
    const int start = below.groupChanged;

    // The comparison comes before the clamp: 2 differs from 1, so a message goes out though the
    // stored alpha stays 1.
    group->SetAlpha(2.0f);
    EXPECT_EQ(1.0f, group->GetAlpha());
    EXPECT_EQ(start + 1, below.groupChanged);
    group->SetAlpha(2.0f);  // 2 differs from the stored 1
    EXPECT_EQ(start + 2, below.groupChanged);
    group->SetAlpha(1.0f);  // the current value
    EXPECT_EQ(start + 2, below.groupChanged);
    group->SetAlpha(-0.5f);
    EXPECT_EQ(0.0f, group->GetAlpha());

    // An inactive game object's group tells nobody.
    top->Deactivate();
    // Taken after Deactivate, so that messages sent by the deactivation itself are left out.
    const int quiet = below.groupChanged;
    group->SetAlpha(0.5f);
    EXPECT_EQ(quiet, below.groupChanged);
    top->Activate();
}

TEST_F(CanvasGroupTest, EnablingReparentingAndChildrenAnnounceTheGroup)
{
    GameObject* top = MakeObject("Top");
    CanvasGroup* group = AddGroup(*top, 0.5f);
    MessageCounter& own = Counter(*group);
    int count = own.groupChanged;
    group->SetEnabled(false);
    EXPECT_EQ(++count, own.groupChanged);
    group->SetEnabled(true);
    EXPECT_EQ(++count, own.groupChanged);
    MakeObject("Child", top);
    // Only growth is required, because adding a child may send more than one message.
    EXPECT_GT(own.groupChanged, count) << "a new child is told";
}

TEST_F(CanvasGroupTest, InheritedAlphaMultipliesEnabledGroupsUpToTheCanvas)
{
    UI::Canvas* canvas = MakeCanvas("Canvas");
    GameObject* upper = MakeObject("Upper", &canvas->GetGameObject());
    GameObject* lower = MakeObject("Lower", upper);
    GameObject* leaf = MakeObject("Leaf", lower);
    CanvasGroup* upperGroup = AddGroup(*upper, 0.5f);
    CanvasGroup* lowerGroup = AddGroup(*lower, 0.5f);
    const Transform& leafTransform = leaf->GetTransform();
    const Transform* canvasTransform = canvas->GetGameObject().GetTransformPtr();

    EXPECT_FLOAT_EQ(0.25f, UI::GetInheritedAlpha(leafTransform, canvasTransform, 1.0f));
    EXPECT_FLOAT_EQ(0.125f, UI::GetInheritedAlpha(leafTransform, canvasTransform, 0.5f)) << "canvas chains multiply";

    lowerGroup->SetIgnoreParentGroups(true);
    // Ignoring parents drops both the upper group and the passed-in 0.5, leaving the lower 0.5;
    // had the passed-in alpha counted, the result would be 0.25.
    EXPECT_FLOAT_EQ(0.5f, UI::GetInheritedAlpha(leafTransform, canvasTransform, 0.5f));
    lowerGroup->SetIgnoreParentGroups(false);

    // A disabled group neither multiplies nor stops the walk.
    upperGroup->SetAlpha(0.0f);
    // With alpha 0, counting this group would turn the result into 0 instead of the lower group's
    // 0.5.
    upperGroup->SetEnabled(false);
    EXPECT_FLOAT_EQ(0.5f, UI::GetInheritedAlpha(leafTransform, canvasTransform, 1.0f));
    // A group on the canvas's own game object belongs to the canvas above.
    AddGroup(canvas->GetGameObject(), 0.1f);
    // Including the canvas's own 0.1 would give 0.05.
    EXPECT_FLOAT_EQ(0.5f, UI::GetInheritedAlpha(leafTransform, canvasTransform, 1.0f));
}
}
