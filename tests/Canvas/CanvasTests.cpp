/*
 * Exercises the canvas layer on live game objects: nesting, listing and sorting, fitting to a
 * screen or camera, setter limits, and the hooks and default material set up around it. A test
 * builds its objects through the fixture, changes something and reads the result back from the
 * canvas getters, the manager's list or the counts in MessageCounter. Counters are compared with a
 * value taken just before the step under test, since building canvases can send messages too. The
 * manager, the hook table and the script mapper are shared between tests, so a test that replaces
 * one puts it back before it ends.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ConsistencyCheckBatch.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/GfxDevice/GfxResourceRelease.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "tests/Support/LogCapture.h"
#include "tests/Canvas/CanvasTestSupport.h"

using UI::Canvas;
using UI::CanvasManager;
using UI::GetCanvasManager;

namespace
{
// Looks at the direct child list alone, so a canvas two levels down is not found under the top
// one. The nesting tests rely on that to tell which ancestor holds a canvas.
bool IsChild(Canvas& parent, Canvas* child)
{
    for (Canvas* listed : parent.GetChildCanvases())
        if (listed == child)
            return true;
    return false;
}

// The result of IsRectTransform is dereferenced unchecked, so the canvas must sit on an object
// with a RectTransform, as those from MakeCanvas do.
RectTransform& RectOf(Canvas& canvas)
{
    return *IsRectTransform(canvas.GetGameObject().GetTransformPtr());
}

// ---------------------------------------------------------------------------
// Nesting

TEST_F(CanvasTest, ACanvasUnderADisabledOneAttachesAboveItAndMovesUnderItOnceEnabled)
{
    Canvas* top = MakeCanvas("Top");
    Canvas* middle = MakeCanvas("Middle", &top->GetGameObject());
    middle->SetEnabled(false);
    // Made while the middle canvas is already disabled, so the search for a parent has to pass
    // over it and go on up to the top one.
    Canvas* inner = MakeCanvas("Inner", &middle->GetGameObject());

    EXPECT_EQ(top, inner->GetParentCanvas());
    EXPECT_TRUE(IsChild(*top, inner));
    // Top is the one listed root: Inner hangs under it, and the disabled Middle is in no list.
    EXPECT_EQ(1u, GetCanvasManager().GetCanvases().size());

    // Enabling puts Middle between two canvases that are already linked, so Inner has to leave
    // Top's child list as it joins Middle's. Held by both, it would belong to two parents.
    middle->SetEnabled(true);
    EXPECT_EQ(top, middle->GetParentCanvas());
    EXPECT_EQ(middle, inner->GetParentCanvas());
    EXPECT_TRUE(IsChild(*top, middle));
    EXPECT_FALSE(IsChild(*top, inner));
    EXPECT_TRUE(IsChild(*middle, inner));
    EXPECT_EQ(1u, GetCanvasManager().GetCanvases().size());
    EXPECT_TRUE(top->GetHierarchyDirty());

    // Disabled again, the middle one hands the inner one back to the top.
    middle->SetEnabled(false);
    // The transform still sits under Top; what a disabled canvas loses is its link to the parent
    // canvas.
    EXPECT_EQ(nullptr, middle->GetParentCanvas());
    EXPECT_EQ(top, inner->GetParentCanvas());
    EXPECT_TRUE(IsChild(*top, inner));
    EXPECT_FALSE(IsChild(*top, middle));

    // Re-parented to the top level, the inner canvas becomes a listed root.
    inner->GetGameObject().GetTransform().SetParent(nullptr);
    // Inner no longer hangs under Top's game object, so the fixture has to hold it as a root of
    // its own to take it down.
    roots.push_back(&inner->GetGameObject());
    EXPECT_EQ(nullptr, inner->GetParentCanvas());
    EXPECT_TRUE(GetCanvasManager().IsListed(inner));
    EXPECT_FALSE(IsChild(*top, inner));
}

TEST_F(CanvasTest, AnOverridingNestedCanvasIsListedYetSharesItsRootsSettings)
{
    Canvas* root = MakeCanvas("Root");
    root->SetScaleFactor(2.0f);
    root->SetTargetDisplay(1);
    // The world mode given here is the nested canvas's own setting. The overlay mode read further
    // down can therefore come only from the root.
    Canvas* nested = MakeCanvas("Nested", &root->GetGameObject(), UI::kRenderModeWorld);
    EXPECT_TRUE(IsChild(*root, nested));

    nested->SetOverrideSorting(true);
    nested->SetSortingOrder(5);
    // Overriding moves the canvas from its parent's child list to the manager's list, but the
    // parent link stays. Mode, scale factor and display are still read through that link, while
    // the sorting order is its own.
    EXPECT_TRUE(GetCanvasManager().IsListed(nested));
    EXPECT_FALSE(IsChild(*root, nested));
    EXPECT_EQ(root, nested->GetParentCanvas());
    EXPECT_EQ(UI::kRenderModeOverlay, nested->GetRenderMode());
    EXPECT_EQ(2.0f, nested->GetScaleFactor());
    EXPECT_EQ(1, nested->GetTargetDisplay());
    EXPECT_EQ(5, nested->GetSortingOrder());
    EXPECT_EQ(0, root->GetSortingOrder());
    // Order 5 sorts after the root's 0, so the root is drawn at place 0 and this one at place 1.
    EXPECT_EQ(1, nested->GetRenderOrder());

    // Back off: it returns to its parent's child list and takes the root's order.
    nested->SetOverrideSorting(false);
    EXPECT_FALSE(GetCanvasManager().IsListed(nested));
    EXPECT_TRUE(IsChild(*root, nested));
    // The 5 set above no longer shows: without the override the getter answers with the root's 0.
    EXPECT_EQ(0, nested->GetSortingOrder());
}

TEST_F(CanvasTest, DestroyingAParentLeavesNoListHoldingIt)
{
    Canvas* root = MakeCanvas("Root");
    // A plain object without a canvas lies between the two, so the parent has to be found across
    // it.
    GameObject* holder = MakeObject("Holder", &root->GetGameObject());
    Canvas* nested = MakeCanvas("Nested", holder);
    ASSERT_EQ(root, nested->GetParentCanvas());
    // What is destroyed is the canvas component, not its game object. Holder and Nested stay
    // alive, and Nested, with no canvas above it, has to become a listed root.
    DestroyObjectHighLevel(root, true);
    EXPECT_EQ(nullptr, nested->GetParentCanvas());
    EXPECT_TRUE(GetCanvasManager().IsListed(nested));
}

TEST_F(CanvasTest, ALoadsCheckDoesNotWalkAHierarchyTheLoadHasNotRepairedYet)
{
    Canvas* canvas = MakeCanvas("Looped");
    GameObject* other = MakeObject("Other");
    Transform& a = canvas->GetGameObject().GetTransform();
    Transform& b = other->GetTransform();
    // Freshly loaded lists that name each other as children.
    a.GetChildrenInternal().push_back(&b);
    // Now the lists form a loop, a to b to a, and a walk down the children from the canvas would
    // not end. The entries go straight into the lists because this state is meant to bypass the
    // normal parenting calls.
    b.GetChildrenInternal().push_back(&a);
    {
        // The batch stands for a load in progress for as long as it lives, so the check has to run
        // inside this block.
        ConsistencyCheckBatch batch;
        canvas->CheckConsistency();
    }
    // The loop must be gone before the next check, which does walk the hierarchy, and before the
    // fixture takes the objects down.
    a.GetChildrenInternal().clear();
    b.GetChildrenInternal().clear();
    // Outside a load the check tells the hierarchy.
    const int told = Counter(*canvas).hierarchyChanged;
    canvas->CheckConsistency();
    EXPECT_EQ(told + 1, Counter(*canvas).hierarchyChanged);
}

// ---------------------------------------------------------------------------
// Order

TEST_F(CanvasTest, OverlayRootsAreOrderedBySortingOrderAndReSortedOnChange)
{
    // Added in descending order, 3, 1, -1, so the expected places 2, 1, 0 cannot come from
    // insertion order.
    Canvas* three = MakeOrderedCanvas("Three", 3);
    Canvas* one = MakeOrderedCanvas("One", 1);
    Canvas* minusOne = MakeOrderedCanvas("MinusOne", -1);
    EXPECT_EQ(2, three->GetRenderOrder());
    EXPECT_EQ(1, one->GetRenderOrder());
    EXPECT_EQ(0, minusOne->GetRenderOrder());

    // The orders are now -1, 0 and 1, so Three moves in front of One without an explicit call to
    // sort.
    three->SetSortingOrder(0);
    EXPECT_EQ(1, three->GetRenderOrder());
    EXPECT_EQ(2, one->GetRenderOrder());
    EXPECT_EQ(0, minusOne->GetRenderOrder());

    Canvas* nested = MakeCanvas("Nested", &one->GetGameObject());
    // One is the last root, at place 2, and its nested canvas takes the next place after it.
    EXPECT_EQ(3, nested->GetRenderOrder());
    nested->SetSortingOrder(-7);
    EXPECT_EQ(1, nested->GetSortingOrder()) << "a non-overriding nested canvas reads its sorting root's order";
}

TEST_F(CanvasTest, AddingKeepsInsertionOrderAmongEqualOrders)
{
    Canvas* first = MakeCanvas("First");
    Canvas* second = MakeCanvas("Second");
    EXPECT_EQ(0, first->GetRenderOrder());
    EXPECT_EQ(1, second->GetRenderOrder());
    // Both canvases have order 0, so nothing but insertion order separates them. A sort that is
    // not stable on ties could swap them here.
    GetCanvasManager().SortCanvases();
    EXPECT_EQ(0, first->GetRenderOrder());
    EXPECT_EQ(1, second->GetRenderOrder());
}

TEST_F(CanvasTest, AListMixingTheThreeModesReSortsSafely)
{
    GameObject* cameraObject = MakeObject("Camera");
    Camera* camera = static_cast<Camera*>(AddComponent(*cameraObject, kClassCamera));
    std::vector<Canvas*> made;
    // Column i of the three arrays describes one canvas. Entries of mode 0 differ in sorting order
    // (4, -2, 9, 1), the others in plane distance, so each mode has a key that tells its canvases
    // apart.
    const int32_t modes[] = {2, 0, 1, 2, 0, 1, 0, 2, 1, 0};
    const float distances[] = {5, 0, 30, 1, 0, 10, 0, 2, 20, 0};
    const int32_t orders[] = {0, 4, 0, 0, -2, 0, 9, 0, 0, 1};
    for (int i = 0; i < 10; ++i)
    {
        Canvas* canvas = MakeCanvas("Mixed", nullptr, modes[i]);
        // A camera-mode canvas without a camera reads as overlay, which would put it in the wrong
        // group in the comparison below.
        canvas->SetCamera(camera);
        canvas->SetPlaneDistance(distances[i]);
        canvas->SetSortingOrder(orders[i]);
        made.push_back(canvas);
    }
    CanvasManager& manager = GetCanvasManager();
    manager.SortCanvases();
    ASSERT_EQ(10u, manager.GetCanvases().size());
    // Ten entries in the list and ten different canvases found in it mean that the sort neither
    // lost nor doubled one.
    for (Canvas* canvas : made)
        EXPECT_TRUE(manager.IsListed(canvas));
    // Within one mode the relation is a real order, so each mode's canvases
    // come out ordered.
    const dynamic_array<Canvas*>& list = manager.GetCanvases();
    // Compares all pairs and not just neighbours, because canvases of other modes may lie between
    // two of the same mode.
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
        {
            if (list[i]->GetRenderMode() != list[j]->GetRenderMode())
                continue;
            if (list[i]->GetRenderMode() == UI::kRenderModeCamera)
            {
                // Camera canvases run from far to near: 30, 20, 10.
                EXPECT_GE(list[i]->GetPlaneDistance(), list[j]->GetPlaneDistance());
            }
            if (list[i]->GetRenderMode() == UI::kRenderModeOverlay)
            {
                // Overlay canvases run upwards: -2, 1, 4, 9.
                EXPECT_LE(list[i]->GetSortingOrder(), list[j]->GetSortingOrder());
            }
        }
}

// ---------------------------------------------------------------------------
// Fit and place

TEST_F(CanvasTest, AnOverlayRootTakesTheScreenAndASecondFitChangesNothing)
{
    Canvas* canvas = MakeCanvas("Overlay");
    canvas->SetScaleFactor(2.0f);
    canvas->FitToScreen(false);
    RectTransform& rect = RectOf(*canvas);
    // The size is the screen divided by the scale factor: 800 / 2 = 400 and 600 / 2 = 300.
    EXPECT_EQ(Vector2f(400.0f, 300.0f), rect.GetSizeDelta());
    EXPECT_EQ(Vector3f(2.0f, 2.0f, 2.0f), rect.GetLocalScale());
    // With the pivot in the middle, the position is the centre of the 800 by 600 screen, in pixels
    // and not divided by the scale.
    EXPECT_EQ(Vector3f(400.0f, 300.0f, 0.0f), rect.GetLocalPosition());
    EXPECT_EQ(Vector2f(0.0f, 0.0f), rect.GetAnchorMax());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rect.GetPivot());

    // Taken after the first fit, so a message counted later comes from the second one.
    const int before = Counter(*canvas).transformChanged;
    canvas->FitToScreen(false);
    EXPECT_EQ(before, Counter(*canvas).transformChanged);

    // A tilted canvas is turned back and told so.
    rect.SetRotationWithoutNotification(Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f));
    // The rotation above is 45 degrees about y, as 0.38268343 is the sine of 22.5 degrees. It was
    // set without notification, so the one message counted here has to come from the fit.
    canvas->FitToScreen(false);
    EXPECT_EQ(before + 1, Counter(*canvas).transformChanged);
    EXPECT_EQ(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), rect.GetRotation());
}

TEST_F(CanvasTest, ACameraCanvasFitsTheViewportAndStandsInFrontOfTheCamera)
{
    SetScreenSize(1600, 1000);
    GameObject* cameraObject = MakeObject("Camera");
    Camera* camera = static_cast<Camera*>(AddComponent(*cameraObject, kClassCamera));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(5.0f);
    const Quaternionf turn(0.0f, 0.70710677f, 0.0f, 0.70710677f);  // 90 degrees about y
    cameraObject->GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    cameraObject->GetTransform().SetRotation(turn);

    Canvas* canvas = MakeCanvas("InFront", nullptr, UI::kRenderModeCamera);
    canvas->SetCamera(camera);
    ASSERT_EQ(UI::kRenderModeCamera, canvas->GetRenderMode());
    // The argument asks the fit to place the canvas as well as size it.
    canvas->FitToScreen(true);
    RectTransform& rect = RectOf(*canvas);
    // The orthographic size is half the view's height, so 2 * 5 = 10 units cover 1000 pixels,
    // which gives 0.01 units per pixel.
    EXPECT_FLOAT_EQ(0.01f, rect.GetLocalScale().x);
    EXPECT_EQ(Vector2f(1600.0f, 1000.0f), rect.GetSizeDelta());
    // No plane distance is set in this test, so 100 is what a new canvas has. The turn takes the z
    // axis to the x axis, which gives about (101, 2, 3).
    const Vector3f expected = Vector3f(1.0f, 2.0f, 3.0f) + 100.0f * (turn * Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(expected.x, rect.GetPosition().x, 1e-4f);
    EXPECT_NEAR(expected.y, rect.GetPosition().y, 1e-4f);
    EXPECT_NEAR(expected.z, rect.GetPosition().z, 1e-4f);
    EXPECT_EQ(camera->GetGameObject().GetTransform().GetRotation(), rect.GetRotation());

    // The fit without positioning leaves the place alone.
    cameraObject->GetTransform().SetPosition(Vector3f(50.0f, 0.0f, 0.0f));
    // The camera is now at x = 50, yet the canvas has to stay at about 101.
    canvas->FitToScreen(false);
    EXPECT_NEAR(expected.x, rect.GetPosition().x, 1e-4f);

    // Without a camera the canvas counts as overlay.
    canvas->SetCamera(nullptr);
    EXPECT_EQ(UI::kRenderModeOverlay, canvas->GetRenderMode());
}

TEST_F(CanvasTest, ACameraFitWithABrokenProjectionUsesOneUnitPerPixel)
{
    GameObject* cameraObject = MakeObject("Camera");
    Camera* camera = static_cast<Camera*>(AddComponent(*cameraObject, kClassCamera));
    camera->SetOrthographic(true);
    Canvas* canvas = MakeCanvas("Broken", nullptr, UI::kRenderModeCamera);
    canvas->SetCamera(camera);
    // Neither value gives a finite view height, so no units per pixel can be worked out and the
    // scale has to fall back to 1 instead of becoming infinite or NaN.
    const float sizes[] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float size : sizes)
    {
        camera->SetOrthographicSize(size);
        canvas->FitToScreen(false);
        EXPECT_EQ(1.0f, RectOf(*canvas).GetLocalScale().x) << size;
    }
}

TEST_F(CanvasTest, ACanvasHoldingItsOwnCameraIsFittedButNeverMoved)
{
    Canvas* canvas = MakeCanvas("Holder", nullptr, UI::kRenderModeCamera);
    // The camera is a child of the canvas it serves. Moving the canvas in front of the camera
    // would carry the camera along, and each further fit would move both again.
    GameObject* cameraObject = MakeObject("Camera", &canvas->GetGameObject());
    Camera* camera = static_cast<Camera*>(AddComponent(*cameraObject, kClassCamera));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(3.0f);
    canvas->SetCamera(camera);
    canvas->FitToScreen(true);
    // The scale is still fitted: 2 * 3 = 6 units over 600 pixels is 0.01.
    EXPECT_FLOAT_EQ(0.01f, RectOf(*canvas).GetLocalScale().x);
    // Positioning was asked for, and the canvas has to stay at the origin all the same.
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), RectOf(*canvas).GetPosition());
}

// ---------------------------------------------------------------------------
// Setters

TEST_F(CanvasTest, ScaleFactorIsClampedIgnoresNaNAndActsOnTheRoot)
{
    Canvas* root = MakeCanvas("Root");
    Canvas* nested = MakeCanvas("Nested", &root->GetGameObject());
    // The rows run in order on one canvas. The NaN row expects 0.0001 because that is what the row
    // before it left behind, which shows that NaN is ignored.
    const struct
    {
        float set;
        float stored;
    } cases[] = {{0.00001f, 0.0001f}, {std::numeric_limits<float>::quiet_NaN(), 0.0001f}, {-3.0f, 0.0001f},
                 {1.5f, 1.5f}};
    for (const auto& c : cases)
    {
        root->SetScaleFactor(c.set);
        EXPECT_EQ(c.stored, root->GetScaleFactor()) << c.set;
    }
    root->SetScaleFactor(0.00001f);
    root->CheckConsistency();
    // The two lower limits differ: the setter stores 0.00001 as 0.0001, and the consistency check
    // then raises that to 0.001.
    EXPECT_EQ(0.001f, root->GetScaleFactor());

    // Set on the nested canvas, the root takes it, refits and tells its tree.
    const int told = Counter(*nested).dimensionsChanged;
    nested->SetScaleFactor(4.0f);
    EXPECT_EQ(4.0f, root->GetScaleFactor());
    // The 800 by 600 screen at scale 4 gives 200 by 150, with no call to FitToScreen in the test.
    EXPECT_EQ(Vector2f(200.0f, 150.0f), RectOf(*root).GetSizeDelta());
    EXPECT_EQ(told + 1, Counter(*nested).dimensionsChanged);

    // Like the scale factor, this setter called on the nested canvas acts on the root, and zero is
    // raised to 0.0001.
    nested->SetReferencePixelsPerUnit(0.0f);
    EXPECT_EQ(0.0001f, root->GetReferencePixelsPerUnit());
}

TEST_F(CanvasTest, SettersThatDoNotApplyChangeNothing)
{
    Canvas* world = MakeCanvas("World", nullptr, UI::kRenderModeWorld);
    world->SetSortingLayerID(123456);
    EXPECT_EQ(0, world->GetSortingLayerID()) << "an unknown layer is stored as 0";

    Canvas* overlay = MakeCanvas("Overlay");
    overlay->SetOverrideSorting(true);
    EXPECT_FALSE(overlay->GetOverrideSorting()) << "a root ignores override sorting";

    overlay->SetSortingLayerID(0x7fffffff);
    EXPECT_EQ(0, overlay->GetSortingLayerID());
    Canvas* nested = MakeCanvas("Nested", &world->GetGameObject());
    nested->SetSortingOrder(4);
    EXPECT_EQ(0, nested->GetSortingOrder()) << "a non-overriding nested canvas ignores its own order";
}

TEST_F(CanvasTest, RectTransformSettersIgnoreChangesWithinTheTolerance)
{
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform& rect = RectOf(*canvas);
    rect.SetSizeDelta(Vector2f(10.0f, 20.0f));
    // A step of 0.00005 is dropped, so the stored value stays exactly 10 and the next call is
    // compared with 10. Its step of 0.0001 is large enough to be taken.
    rect.SetSizeDelta(Vector2f(10.00005f, 20.0f));
    EXPECT_EQ(Vector2f(10.0f, 20.0f), rect.GetSizeDelta());
    rect.SetSizeDelta(Vector2f(10.0001f, 20.0f));
    EXPECT_EQ(Vector2f(10.0001f, 20.0f), rect.GetSizeDelta());
    // Large values compare relatively.
    rect.SetAnchoredPosition(Vector2f(100000.0f, 0.0f));
    // The step of about 0.05 is hundreds of times the one accepted above, but tiny beside 100000,
    // so it is dropped.
    rect.SetAnchoredPosition(Vector2f(100000.05f, 0.0f));
    EXPECT_EQ(100000.0f, rect.GetAnchoredPosition().x);
}

// ---------------------------------------------------------------------------
// Class start-up, hooks, releases

TEST_F(CanvasTest, TheManagerFillsTheHooksAndEmptiesThemWhenDestroyed)
{
    // The reference is kept while the manager is destroyed and made again: the table outlives the
    // manager, which just fills and empties its entries.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    CallbackArray<GlobalCallbacks::CameraCallback>& cameras = GlobalCallbacks::Get().beforeStandaloneCameraRender;
    EXPECT_NE(nullptr, hooks.CanvasUpdate);
    EXPECT_NE(nullptr, hooks.CanvasCameraSpaceUpdate);
    EXPECT_NE(nullptr, hooks.CanvasWillRender);
    EXPECT_NE(nullptr, hooks.CanvasPrepareWorldSpace);
    EXPECT_NE(nullptr, hooks.CanvasPrepareCameraSpace);
    EXPECT_NE(nullptr, hooks.CanvasRenderOverlay);
    // Others may have registered callbacks too, so the test compares counts. The manager accounts
    // for exactly one.
    const uint32_t registered = cameras.GetCount();

    UI::DestroyCanvasManager();
    EXPECT_EQ(nullptr, hooks.CanvasUpdate);
    EXPECT_EQ(nullptr, hooks.CanvasCameraSpaceUpdate);
    EXPECT_EQ(nullptr, hooks.CanvasWillRender);
    EXPECT_EQ(nullptr, hooks.CanvasPrepareWorldSpace);
    EXPECT_EQ(nullptr, hooks.CanvasPrepareCameraSpace);
    EXPECT_EQ(nullptr, hooks.CanvasRenderOverlay);
    EXPECT_EQ(registered - 1, cameras.GetCount());

    // Brings the shared manager back for the fixture's teardown and the tests that follow.
    UI::CreateCanvasManager();
    EXPECT_EQ(registered, cameras.GetCount());
    EXPECT_NE(nullptr, hooks.CanvasUpdate);
}

TEST_F(CanvasTest, TheFitHookFitsEveryListedRoot)
{
    Canvas* a = MakeCanvas("A");
    Canvas* b = MakeCanvas("B");
    b->SetScaleFactor(2.0f);
    // The screen changes after both canvases exist, so the sizes checked below have to come from a
    // new fit.
    SetScreenSize(640, 480);
    CallPlayerLoopHook(GetPlayerLoopHooks().CanvasUpdate);
    EXPECT_EQ(Vector2f(640.0f, 480.0f), RectOf(*a).GetSizeDelta());
    // Scale factor 2 halves the screen for this root, 640 to 320 and 480 to 240. The hook has to
    // use each root's own factor.
    EXPECT_EQ(Vector2f(320.0f, 240.0f), RectOf(*b).GetSizeDelta());
}

TEST_F(CanvasTest, TheResourceReleaseListMarksEveryCanvasForARebuild)
{
    Canvas* a = MakeCanvas("A");
    // B is nested and so not in the manager's list of roots, which means that a release walking
    // just that list would miss it.
    Canvas* b = MakeCanvas("B", &a->GetGameObject());
    // Both are cleared first, or flags left over from building the canvases would let the checks
    // pass without the callback.
    a->ClearDirty();
    b->ClearDirty();
    GetGfxResourceReleaseCallbacks().Invoke();
    EXPECT_TRUE(a->GetBatchesDirty() && a->GetHierarchyDirty());
    EXPECT_TRUE(b->GetBatchesDirty() && b->GetHierarchyDirty());
}

TEST_F(CanvasTest, TheDefaultMaterialIsMadeOnceFromTheUIShader)
{
    // A mapper of the test's own starts without the UI shader, so both a failed and a successful
    // lookup can be shown whatever the shared one holds.
    ScriptMapper* mapper =
        static_cast<ScriptMapper*>(Object::Produce(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
    mapper->Reset();
    Object* previous = GetManagerFromContext(ManagerContext::kScriptMapper);
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    {
        LogCapture log;
        // The failed lookup must not be remembered: the same call has to succeed below once the
        // shader is added.
        EXPECT_EQ(nullptr, Canvas::GetDefaultCanvasMaterial());
        EXPECT_EQ(1, LogCapture::Count("UI/Default"));
    }
    Shader* shader = static_cast<Shader*>(Object::Produce(kClassShader, 0, kMemShader, kCreateObjectDefault));
    shader->Reset();
    mapper->AddShader(shader, "UI/Default");

    Material* material = Canvas::GetDefaultCanvasMaterial();
    ASSERT_NE(nullptr, material);
    EXPECT_STREQ("Default UI Material", material->GetName());
    EXPECT_EQ(61, material->GetHideFlags());
    EXPECT_EQ(shader, material->GetShader());
    EXPECT_EQ(material, Canvas::GetDefaultCanvasMaterial());

    // The old mapper goes back before the test's own is destroyed, so the context does not point
    // at a dead object. The material goes before the shader it refers to.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, previous);
    Object::DestroySingleObject(material);
    Object::DestroySingleObject(mapper);
    Object::DestroySingleObject(shader);
}
}
