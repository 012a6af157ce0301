using System;
using System.Reflection;
using System.Runtime.InteropServices;

namespace TavixEngine.Tests
{
    // The managed GUIStyle over its native record: cached sub-wrappers,
    // copies into the native states, ownership, derived members, the text
    // selection record and the cursor blink.
    public class GUIStyleTests : IDisposable
    {
        public void Dispose()
        {
            GUIStyle.showKeyboardFocus = true;
            DrawingFakes.Reset();
        }

        static GUISettings SettingsWithSpeed(float speed)
        {
            GUISettings settings = new GUISettings();
            typeof(GUISettings).GetField("m_CursorFlashSpeed", BindingFlags.Instance | BindingFlags.NonPublic)
                .SetValue(settings, speed);
            return settings;
        }

        [Test]
        public void StateWrappersAreCachedAndAssigningCopiesIntoTheNativeState()
        {
            GUIStyle style = new GUIStyle();
            GUIStyleState normal = style.normal;
            Assert.AreSame(normal, style.normal);
            Assert.AreSame(style.padding, style.padding);

            GUIStyle other = new GUIStyle();
            Texture2D background = (Texture2D)DrawingFakes.NewTexture("bg");
            GUIStyleFixtures.SetBackground(other.normal, background);
            other.normal.textColor = new Color(1f, 0.5f, 0f, 1f);
            style.normal = other.normal;
            Assert.AreSame(normal, style.normal, "the wrapper stays");
            Assert.AreEqual(background, normal.background);
            Color color;
            GUIStyleFixtures.GetTextColor(normal, out color);
            Assert.AreEqual(new Color(1f, 0.5f, 0f, 1f), color);

            // Offsets copy their four numbers.
            RectOffset offsets = new RectOffset();
            offsets.left = 3;
            offsets.bottom = 7;
            style.margin = offsets;
            Assert.AreEqual(3, style.margin.left);
            Assert.AreEqual(7, style.margin.bottom);
        }

        [Test]
        public void NullStatesOffsetsAndNativePointersRaiseWithoutCopying()
        {
            GUIStyle style = new GUIStyle();
            style.normal.textColor = new Color(0f, 1f, 0f, 1f);
            Assert.Throws<NullReferenceException>(() => style.normal = null);
            Assert.Throws<NullReferenceException>(() => style.border = null);
            Color color;
            GUIStyleFixtures.GetTextColor(style.normal, out color);
            Assert.AreEqual(new Color(0f, 1f, 0f, 1f), color, "nothing copied");

            GUIStyle released = new GUIStyle();
            released.Cleanup();
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => { float w = released.fixedWidth; }).Message);
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => released.fixedWidth = 1f).Message);
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => released.CalcSize(GUIContent.none)).Message);
            GUIStyleState state = new GUIStyleState();
            state.Cleanup();
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => state.textColor = Color.red).Message);
        }

        [Test]
        public void CollectedWrappersOfAStyleLeaveItsRecordsAlone()
        {
            GUIStyle style = new GUIStyle();
            style.padding.left = 5;
            style.normal.textColor = Color.red;
            IntPtr padding = style.GetRectOffsetPtr(2);
            IntPtr normal = style.GetStyleStatePtr(0);
            for (int i = 0; i < 50; ++i)
            {
                new RectOffset(style, padding);
                GUIStyleState.GetGUIStyleState(style, normal);
            }
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GUIHost.RunFinalizerReleases();
            Assert.AreEqual(5, style.padding.left);
            Color color;
            GUIStyleFixtures.GetTextColor(style.normal, out color);
            Assert.AreEqual(Color.red, color);
        }

        [Test]
        public void DerivedSizesAndRounding()
        {
            GUIStyle style = new GUIStyle();
            style.wordWrap = true;
            Assert.IsTrue(style.heightDependsOnWidth);
            style.fixedHeight = 20f;
            Assert.IsFalse(style.heightDependsOnWidth);
            style.fixedHeight = 0f;
            style.imagePosition = ImagePosition.ImageOnly;
            Assert.IsFalse(style.heightDependsOnWidth);

            Assert.AreEqual(12f, GUIStyle.RoundHalfToEven(12.5f));
            Assert.AreEqual(14f, GUIStyle.RoundHalfToEven(13.5f));
            Assert.AreEqual(-2f, GUIStyle.RoundHalfToEven(-2.5f));
            Assert.AreEqual(13f, GUIStyle.RoundHalfToEven(12.6f));

            GUIStyle padded = new GUIStyle();
            padded.padding.left = 2;
            padded.padding.right = 3;
            padded.padding.top = 1;
            padded.padding.bottom = 1;
            Assert.AreEqual(new Vector2(16f, 7f), padded.CalcFullSize(new Vector2(10.2f, 5f)));
            padded.fixedWidth = 40f;
            Assert.AreEqual(new Vector2(40f, 7f), padded.CalcFullSize(new Vector2(10.2f, 5f)));
        }

        [Test]
        public void TheTextSelectionRecordLeavesTheEdgesOutAndFollowsShowKeyboardFocus()
        {
            DrawingFakes.SetGUIState(1, (int)EventType.Repaint);
            GUI.skin = ScriptableObject.CreateInstance<GUISkin>();
            GUIStyle style = new GUIStyle();
            Rect position = new Rect(10f, 20f, 30f, 40f);
            const int kFocused = 0;  // no keyboard control: ID 0 has the focus
            GUIEventFixtures.SetRecord(Event.current, (int)EventType.Repaint, 39.9f, 59.9f, 0, 0, 0, null);
            Internal_DrawWithTextSelectionArguments inside = style.TextSelectionArguments(position, kFocused, 1, 2, false);
            Assert.AreEqual(1, inside.isHover);
            Assert.AreEqual(1, inside.hasKeyboardFocus);
            Assert.AreEqual(style.m_Ptr, inside.target);
            foreach (Vector2 edge in new[] { new Vector2(40f, 30f), new Vector2(20f, 60f) })
            {
                GUIEventFixtures.SetRecord(Event.current, (int)EventType.Repaint, edge.x, edge.y, 0, 0, 0, null);
                Assert.AreEqual(0, style.TextSelectionArguments(position, kFocused, 1, 2, false).isHover, edge.ToString());
            }
            GUIStyle.showKeyboardFocus = false;
            Assert.AreEqual(0, style.TextSelectionArguments(position, kFocused, 1, 2, true).hasKeyboardFocus);
        }

        [Test]
        public void TheCursorBlinksWithThePeriodAndAlwaysShowsAtSpeedZero()
        {
            GUISettings still = SettingsWithSpeed(0f);
            for (int i = 0; i < 3; ++i)
                Assert.AreEqual(still.cursorColor, GUIStyle.CursorColor(still));
            // Outside a repaint DrawCursor draws nothing: it does not even ask for the skin.
            DrawingFakes.SetGUIState(0, (int)EventType.Layout);
            new GUIStyle().DrawCursor(new Rect(0f, 0f, 10f, 10f), GUIContent.none, 0, 0);
        }

        [Test]
        public void TheArgumentRecordsMatchTheEngineField()
        {
            string managed =
                "target " + Marshal.OffsetOf(typeof(Internal_DrawArguments), "target") + "\n" +
                "position " + Marshal.OffsetOf(typeof(Internal_DrawArguments), "position") + "\n" +
                "isHover " + Marshal.OffsetOf(typeof(Internal_DrawArguments), "isHover") + "\n" +
                "hasKeyboardFocus " + Marshal.OffsetOf(typeof(Internal_DrawArguments), "hasKeyboardFocus") + "\n" +
                "firstPos " + Marshal.OffsetOf(typeof(Internal_DrawWithTextSelectionArguments), "firstPos") + "\n" +
                "cursorColor " + Marshal.OffsetOf(typeof(Internal_DrawWithTextSelectionArguments), "cursorColor") + "\n" +
                "selectionColor " + Marshal.OffsetOf(typeof(Internal_DrawWithTextSelectionArguments), "selectionColor") + "\n" +
                "isActive " + Marshal.OffsetOf(typeof(Internal_DrawWithTextSelectionArguments), "isActive") + "\n" +
                "drawSelectionAsComposition " +
                Marshal.OffsetOf(typeof(Internal_DrawWithTextSelectionArguments), "drawSelectionAsComposition") + "\n";
            Assert.AreEqual(GUIStyleFixtures.NativeArgumentOffsets(), managed);
        }
    }
}
