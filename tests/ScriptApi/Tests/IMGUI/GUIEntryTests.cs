using System;
using System.Reflection;

namespace TavixEngine.Tests
{
    // The GUI's script entry points: the content temporaries, the brackets of
    // an OnGUI call, the exit exception, display targets and the controls'
    // failures.
    public class GUIEntryTests : IDisposable
    {
        const int kRepaint = 7;
        const int kLayout = 8;

        readonly GUISkin m_DefaultSkin;

        public GUIEntryTests()
        {
            m_DefaultSkin = ScriptableObject.CreateInstance<GUISkin>();
            DrawingFakes.SetGUIObjects(m_DefaultSkin, null, null);
        }

        public void Dispose()
        {
            DrawingFakes.Reset();
            Object.DestroyImmediate(m_DefaultSkin);
        }

        [Test]
        public void TheTemporariesAreSharedAndClearedAtTheEndOfAPass()
        {
            GUIContent a = GUIContent.Temp("a");
            GUIContent b = GUIContent.Temp("b");
            Assert.AreSame(a, b);
            Assert.AreEqual("b", a.text);
            Texture image = DrawingFakes.NewTexture("image");
            GUIContent pictured = GUIContent.Temp(image);
            Assert.AreSame(image, pictured.image);

            DrawingFakes.SetGUIState(1, kRepaint);
            GUIUtility.EndGUI(1);
            Assert.IsNull(a.text);
            Assert.IsNull(pictured.image);
        }

        [Test]
        public void OnlyAGUIExitExceptionItselfOrWrappedOnceEndsThePassQuietly()
        {
            var cases = new[]
            {
                new { exception = (Exception)new GUIExitException(), quiet = true },
                new { exception = (Exception)new InvalidOperationException("outer", new GUIExitException()), quiet = true },
                new { exception = (Exception)new InvalidOperationException("plain"), quiet = false },
                new { exception = (Exception)new Exception("a", new Exception("b", new GUIExitException())), quiet = false },
                new { exception = (Exception)null, quiet = false },
            };
            foreach (var c in cases)
                Assert.AreEqual(c.quiet, GUIUtility.EndGUIFromException(c.exception),
                                c.exception == null ? "null" : c.exception.ToString());
        }

        class NoTarget : MonoBehaviour
        {
            void OnGUI() { }
        }

        class TwoDisplays : MonoBehaviour
        {
            [GUITarget(0, 1)]
            void OnGUI() { }
        }

        class NoOnGUI : MonoBehaviour
        {
        }

        [Test]
        public void TheDisplayMaskIsTheTargetAttributesOrMinusOne()
        {
            Assert.AreEqual(-1, GUITargetAttribute.GetGUITargetAttrValue(typeof(NoTarget), "OnGUI"));
            Assert.AreEqual(3, GUITargetAttribute.GetGUITargetAttrValue(typeof(TwoDisplays), "OnGUI"));
            Assert.AreEqual(-1, GUITargetAttribute.GetGUITargetAttrValue(typeof(NoOnGUI), "OnGUI"));
        }

        [Test]
        public void BeginGUIWithoutLayoutResetsTheSkinAndChangedButNotTheLayout()
        {
            DrawingFakes.SetGUIState(1, kLayout);
            GUI.skin = ScriptableObject.CreateInstance<GUISkin>();
            GUI.changed = true;
            LayoutGroup kept = GUILayoutUtility.current.topLevel;
            GUIUtility.BeginGUI(0, 4321, 0);
            Assert.AreSame(m_DefaultSkin, GUI.skin);
            Assert.AreEqual(0, GUIHost.Changed());
            Assert.AreSame(kept, GUILayoutUtility.current.topLevel);

            // With layout, a Layout event builds the instance's tree anew and
            // the events after it reuse it.
            GUIUtility.BeginGUI(0, 4321, 1);
            LayoutGroup built = GUILayoutUtility.current.topLevel;
            Assert.IsTrue(built != kept);
            DrawingFakes.SetGUIState(1, kRepaint);
            GUIUtility.BeginGUI(0, 4321, 1);
            Assert.AreSame(built, GUILayoutUtility.current.topLevel);

            DrawingFakes.SetGUIState(0, kLayout);
            Assert.Throws<ArgumentException>(() => GUIUtility.BeginGUI(0, 4321, 0));
        }

        [Test]
        public void EndGUIReselectsTheOwnersLayoutAndRaisesWithoutAnEvent()
        {
            DrawingFakes.SetGUIState(1, kRepaint);
            GUIUtility.BeginGUI(0, 777, 1);
            LayoutGroup owners = GUILayoutUtility.current.topLevel;
            GUILayoutUtility.SelectIDList(5, true);
            Assert.IsTrue(GUILayoutUtility.current.topLevel != owners);
            GUIUtility.EndGUI(1);
            Assert.AreSame(owners, GUILayoutUtility.current.topLevel);

            Event saved = Event.s_Current;
            Event.s_Current = null;
            try
            {
                Assert.Throws<NullReferenceException>(() => GUIUtility.EndGUI(1));
            }
            finally
            {
                Event.s_Current = saved;
            }
        }

        [Test]
        public void ANullWindowFunctionRaisesWithTheWindowsSkinLeftCurrent()
        {
            DrawingFakes.SetGUIState(1, kLayout);
            GUI.skin = m_DefaultSkin;
            GUISkin windowSkin = ScriptableObject.CreateInstance<GUISkin>();
            Assert.Throws<NullReferenceException>(
                () => GUI.CallWindowDelegate(null, 3, windowSkin, 1, 20f, 10f, GUIStyle.none));
            Assert.AreSame(windowSkin, GUI.skin);
            Assert.AreEqual(3, GUILayoutUtility.current.topLevel.windowID, "the window's layout began");
            Object.DestroyImmediate(windowSkin);
        }

        [Test]
        public void ControlsOutsideOnGUIOrWithoutAButtonStyleRaise()
        {
            Rect where = new Rect(0f, 0f, 10f, 10f);
            DrawingFakes.SetGUIState(0, kRepaint);
            Assert.Throws<ArgumentException>(() => GUI.Button(where, "Go"));
            Assert.Throws<ArgumentException>(() => GUI.ModalWindow(1, where, id => { }, "W"));

            DrawingFakes.SetGUIState(1, kRepaint);
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            GUI.skin = skin;
            typeof(GUISkin).GetField("m_Button", BindingFlags.Instance | BindingFlags.NonPublic).SetValue(skin, null);
            Assert.Throws<NullReferenceException>(() => GUI.Button(where, "Go"));
        }
    }
}
