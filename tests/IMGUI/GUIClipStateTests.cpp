/*
 * Checks the GUI clip stack through its effect on input events, and the clip rectangle, texture
 * and materials through a recording graphics device. Begin puts a screen entry on the stack, Push
 * and SetMatrix re-express the event's mouse position in the new local space, and Pop and End undo
 * that in reverse order. The event is therefore changed in place, and one event has to be passed
 * through a whole Begin to End sequence. The resource tests share a global device, which their
 * fixture swaps in and puts back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Support/LogCapture.h"

namespace
{
InputEvent MouseEvent(uint64_t type, float x, float y, float dx = 0.0f, float dy = 0.0f)
{
    InputEvent event;
    event.type = type;
    event.mousePositionX = x;
    event.mousePositionY = y;
    event.deltaX = dx;
    event.deltaY = dy;
    return event;
}

// The checks are non-fatal, so one wrong edge still lets the other three be reported.
void ExpectRect(const Rectf& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}
}

class GUIClipStateTest : public testing::Test
{
protected:
    // Several tests end by expecting no messages at all, so output from earlier tests has to be
    // dropped first.
    void SetUp() override { LogCapture::Clear(); }

    // Must stay declared before clip: members are initialised in declaration order, and clip's
    // initialiser uses this value.
    float pixelsPerPoint = 1.0f;
    GUIClipState clip{pixelsPerPoint};
    const Vector2f zero{0.0f, 0.0f};
};

TEST_F(GUIClipStateTest, TheScreenEntryAloneLeavesTheEventAsItIs)
{
    InputEvent event = MouseEvent(InputEvent::kMouseDrag, 30.0f, 40.0f, 1.0f, 2.0f);
    clip.Begin(event);
    EXPECT_EQ(clip.GetCount(), 1);
    EXPECT_FLOAT_EQ(event.mousePositionX, 30.0f);
    EXPECT_FLOAT_EQ(event.mousePositionY, 40.0f);
    EXPECT_FLOAT_EQ(event.deltaX, 1.0f);
    EXPECT_FLOAT_EQ(event.deltaY, 2.0f);
    // The screen entry spans -10000 to 30000 on both axes, so the mouse at (30, 40) counts as
    // inside.
    ExpectRect(clip.GetVisibleRect(), -10000.0f, -10000.0f, 40000.0f, 40000.0f);
    EXPECT_TRUE(clip.IsMouseInside());
    clip.End(event);
    EXPECT_EQ(clip.GetCount(), 0);
    EXPECT_TRUE(LogCapture::Messages().empty());
}

TEST_F(GUIClipStateTest, ClipsAreCutToTheirParentAndTheMouseFollows)
{
    InputEvent event = MouseEvent(InputEvent::kMouseDown, 110.0f, 120.0f);
    clip.Begin(event);
    Vector2f windowScroll = zero;
    // Local position is the mouse minus the clip's origin: 110 - 100 = 10 and 120 - 100 = 20. The
    // scroll argument has to be a variable, because Push can write to it.
    clip.Push(event, Rectf(100.0f, 100.0f, 200.0f, 200.0f), windowScroll, zero);
    EXPECT_FLOAT_EQ(event.mousePositionX, 10.0f);
    EXPECT_FLOAT_EQ(event.mousePositionY, 20.0f);

    // Starting 30 left of the window: the overhang moves the scroll offset.
    Vector2f scroll = zero;
    // In window space the clip runs from x = -30 to 20. Cutting it at 0 leaves a width of 20 at
    // physical x = 100, and the lost 30 goes into the scroll offset. Content thus keeps its
    // coordinates: mouse x is 110 - 100 + 30 = 40, and the visible part is 30 to 50.
    clip.Push(event, Rectf(-30.0f, 10.0f, 50.0f, 50.0f), scroll, zero);
    EXPECT_FLOAT_EQ(scroll.x, -30.0f);
    EXPECT_FLOAT_EQ(scroll.y, 0.0f);
    ExpectRect(clip.GetTop().physicalRect, 100.0f, 110.0f, 20.0f, 50.0f);
    EXPECT_FLOAT_EQ(clip.GetTop().globalScrollOffset.x, -30.0f);
    EXPECT_FLOAT_EQ(event.mousePositionX, 40.0f);
    EXPECT_FLOAT_EQ(event.mousePositionY, 10.0f);
    ExpectRect(clip.GetVisibleRect(), 30.0f, 0.0f, 20.0f, 50.0f);
    EXPECT_TRUE(clip.IsMouseInside());
    clip.Pop(event);

    // Wholly outside the window: an empty clip at its far edge.
    Vector2f outsideScroll = zero;
    clip.Push(event, Rectf(500.0f, 500.0f, 10.0f, 10.0f), outsideScroll, zero);
    EXPECT_FLOAT_EQ(clip.GetTop().physicalRect.width, 0.0f);
    EXPECT_FLOAT_EQ(clip.GetTop().physicalRect.height, 0.0f);
    EXPECT_FALSE(clip.IsMouseInside());
    clip.Pop(event);
    clip.Pop(event);
    clip.End(event);
    // Both pops and the End have undone their offsets, so the event is back in screen coordinates.
    EXPECT_FLOAT_EQ(event.mousePositionX, 110.0f);
    EXPECT_TRUE(LogCapture::Messages().empty());
}

TEST_F(GUIClipStateTest, AScrollDeltaSurvivesClipsWhileAMouseDeltaIsReexpressed)
{
    Matrix4x4f doubled;
    doubled.SetScale(Vector3f(2.0f, 2.0f, 1.0f));
    InputEvent scroll = MouseEvent(InputEvent::kScrollWheel, 50.0f, 50.0f, 0.0f, 3.0f);
    clip.Begin(scroll);
    Vector2f offset = zero;
    clip.Push(scroll, Rectf(10.0f, 10.0f, 100.0f, 100.0f), offset, zero);
    // Changing the matrix inside a pushed clip covers both ways of altering local space. A wheel
    // delta is an amount, not a distance on screen, so it stays 3 where a drag delta would be
    // halved to 1.5.
    clip.SetMatrix(scroll, doubled);
    clip.Pop(scroll);
    EXPECT_FLOAT_EQ(scroll.deltaX, 0.0f);
    EXPECT_FLOAT_EQ(scroll.deltaY, 3.0f);
    clip.End(scroll);

    InputEvent drag = MouseEvent(InputEvent::kMouseDrag, 50.0f, 50.0f, 4.0f, 6.0f);
    clip.Begin(drag);
    // Under a scale of 2, local values are halved: position 50 becomes 25 and delta (4, 6) becomes
    // (2, 3). End restores the delta to 4.
    clip.SetMatrix(drag, doubled);
    EXPECT_FLOAT_EQ(drag.mousePositionX, 25.0f);
    EXPECT_FLOAT_EQ(drag.deltaX, 2.0f);
    EXPECT_FLOAT_EQ(drag.deltaY, 3.0f);
    clip.End(drag);
    EXPECT_FLOAT_EQ(drag.deltaX, 4.0f);
}

TEST_F(GUIClipStateTest, UnbalancedCallsAreReportedAndRepaired)
{
    InputEvent event = MouseEvent(InputEvent::kRepaint, 0.0f, 0.0f);
    clip.Begin(event);
    Vector2f a = zero, b = zero;
    clip.Push(event, Rectf(0.0f, 0.0f, 10.0f, 10.0f), a, zero);
    clip.Push(event, Rectf(0.0f, 0.0f, 10.0f, 10.0f), b, zero);
    {
        // Each capture gets its own scope, so a check sees only the messages of the calls beside
        // it.
        LogCapture log;
        clip.End(event);
        EXPECT_EQ(log.CountMessages("GUI Error: You are pushing more GUIClips than you are popping. Make sure they "
                                    "are balanced)"),
                  1);
    }
    // End removed just one of the three entries, even though two pushes were unmatched, and
    // reported once.
    EXPECT_EQ(clip.GetCount(), 2);

    clip.Begin(event);
    {
        LogCapture log;
        clip.Pop(event);
        EXPECT_TRUE(log.Contains("Invalid GUIClip stack popping"));
    }
    // Begin discarded the two leftover entries, and the rejected Pop left the screen entry in
    // place.
    EXPECT_EQ(clip.GetCount(), 1);
    clip.End(event);
    {
        LogCapture log;
        clip.End(event);
        EXPECT_TRUE(log.Contains("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are "
                                 "balanced)"));
        Vector2f c = zero;
        // With no entry there is no parent to cut against, so Push reports the error and adds
        // nothing.
        clip.Push(event, Rectf(0.0f, 0.0f, 1.0f, 1.0f), c, zero);
        EXPECT_TRUE(log.Contains("GUIClip pushing empty stack not allowed."));
    }
    EXPECT_EQ(clip.GetCount(), 0);
    // Ignored and used events end without the check.
    InputEvent used = MouseEvent(InputEvent::kUsed, 0.0f, 0.0f);
    LogCapture log;
    // The stack is empty here, the same state in which End with a repaint event reported an error.
    clip.End(used);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(GUIClipStateTest, AMatrixWithoutInverseIsRefused)
{
    InputEvent event = MouseEvent(InputEvent::kMouseDrag, 8.0f, 8.0f);
    clip.Begin(event);
    Matrix4x4f flat;
    // A zero Z scale makes the determinant 2 * 2 * 0 = 0, although X and Y alone could be
    // inverted.
    flat.SetScale(Vector3f(2.0f, 2.0f, 0.0f));
    LogCapture log;
    clip.SetMatrix(event, flat);
    EXPECT_TRUE(log.Contains("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. "
                             "Did you scale by 0 on Z-axis?"));
    // The identity matrix stays in force, so the mouse remains at 8 instead of moving to 4.
    EXPECT_FLOAT_EQ(clip.GetMatrix().Get(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(event.mousePositionX, 8.0f);
}

class GUIClipResourcesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = GetUncheckedGfxDevice();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // Resources are released while the recording device is still current. The saved device
        // goes back afterwards, since the global pointer must not outlive the fixture's device
        // member.
        ReleaseGUIDrawingResources();
        SetGfxDevice(m_Saved);
    }

    RecordingGfxDevice device;
    GfxDevice* m_Saved = nullptr;
};

TEST_F(GUIClipResourcesTest, TheClipRectangleMapsOntoTheTexturesInnerTexels)
{
    // The rectangle maps to 1/16 through 15/16 of the texture, a span of 0.875. For x the scale is
    // 0.875 / 100 = 0.00875 and the offset -0.025, so 10 gives 0.0625 and 110 gives 0.9375.
    SetGUIClipRect(Rectf(10.0f, 20.0f, 100.0f, 50.0f));
    const Matrix4x4f& c = device.GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClip);
    const Vector3f low = c.MultiplyPoint3(Vector3f(10.0f, 20.0f, 0.0f));
    const Vector3f high = c.MultiplyPoint3(Vector3f(110.0f, 70.0f, 0.0f));
    EXPECT_FLOAT_EQ(low.x, 0.0625f);
    EXPECT_FLOAT_EQ(low.y, 0.0625f);
    EXPECT_FLOAT_EQ(high.x, 0.9375f);
    EXPECT_FLOAT_EQ(high.y, 0.9375f);
    EXPECT_FLOAT_EQ(low.z, 1.0f);

    // Zero width divides 0.875 by 0, giving positive infinity, while the height of 10 still gives
    // 0.0875.
    SetGUIClipRect(Rectf(0.0f, 0.0f, 0.0f, 10.0f));
    const Matrix4x4f& empty = device.GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClip);
    EXPECT_TRUE(std::isinf(empty.Get(0, 0)) && empty.Get(0, 0) > 0.0f);
    EXPECT_FLOAT_EQ(empty.Get(1, 1), 0.0875f);
    EXPECT_FLOAT_EQ(GetGUIClipRect().height, 10.0f);
}

TEST_F(GUIClipResourcesTest, TheClipTextureHasATransparentBorder)
{
    Texture2D* texture = EnsureGUIClipTexture();
    // Fatal on null, because the following lines dereference the pointer.
    ASSERT_NE(texture, nullptr);
    // A second call returns the existing texture instead of creating another.
    EXPECT_EQ(EnsureGUIClipTexture(), texture);
    EXPECT_STREQ(texture->GetName(), "TavixGUIClip");
    EXPECT_EQ(texture->GetHideFlags(), 61);
    EXPECT_EQ(texture->GetDataWidth(), 16);
    EXPECT_EQ(texture->GetTextureFormat(), 1);
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 0);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 1);
    const uint8_t* texels = texture->GetTextureData()->GetData().data();
    // Texels are one byte each in rows of 16. The outer ring is 0 and the inner 14 by 14 block is
    // 255, so coordinates outside 1/16 to 15/16 land on the zero ring.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(texels[y * 16 + x], (x == 0 || y == 0 || x == 15 || y == 15) ? 0 : 255) << x << ", " << y;
    const ShaderPropertySheet& globals = GetDefaultPassContext().properties;
    const int32_t offset = globals.FindPropertyOffset(ShaderPropertyName("_GUIClipTexture").GetID());
    // A negative offset means the property was not found, so the test stops before using it to
    // read a record.
    ASSERT_GE(offset, 0);
    EXPECT_EQ(globals.GetTextureRecord(offset).textureID, texture->GetTextureID());
}

TEST_F(GUIClipResourcesTest, AMissingGUIShaderLeavesNoMaterial)
{
    // No built-in resources are loaded here.
    EXPECT_EQ(GetGUIClipMaterial(), nullptr);
    EXPECT_EQ(GetGUIBlitMaterial(), nullptr);
    // Asking made the clip texture all the same.
    EXPECT_NE(EnsureGUIClipTexture(), nullptr);
}
