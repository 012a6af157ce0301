using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // An input field whose inner state the tests read and whose protected
    // operations they call.
    public class ProbeField : InputField
    {
        public readonly List<string> record = new List<string>();

        public ProbeField()
        {
            onValueChanged.AddListener(value => record.Add("changed " + value));
            onEndEdit.AddListener(value => record.Add("end " + value));
        }

        public string Take()
        {
            string all = string.Join("|", record.ToArray());
            record.Clear();
            return all;
        }

        public char Check(string text, int pos, char ch) { return Validate(text, pos, ch); }
        public void Type(char c) { Append(c); }
        public void Type(string s) { Append(s); }
        public int drawStart { get { return m_DrawStart; } }
        public int drawEnd { get { return m_DrawEnd; } }
        public string window { get { return m_DrawStart + "-" + m_DrawEnd; } }
        public TouchScreenKeyboard keyboard { get { return m_Keyboard; } }
        public bool caretVisible { get { return m_CaretVisible; } }
        public Mesh caretMesh { get { return m_Mesh; } }
        public void Label() { UpdateLabel(); }

        // The clicks the event system delivered.
        public int clicks;
        public override void OnPointerClick(PointerEventData eventData)
        {
            ++clicks;
            base.OnPointerClick(eventData);
        }
    }

    // A 200 x 100 overlay canvas with an event system and the standalone
    // module, and a field over a text graphic whose font advances every
    // character by 10 pixels on lines 20 high.
    public class InputFieldFixture
    {
        public const float kAdvance = 10f, kLineHeight = 20f;

        public readonly Canvas canvas;
        public readonly EventSystem system;
        public readonly Font font;

        public InputFieldFixture()
        {
            UITestHost.SetScreen(200, 100, 96f);
            EventSystem.currentSystem = null;
            RaycasterManager.All.Clear();
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            canvas = root.AddComponent<Canvas>();
            UITestHost.SetCanvasRenderMode(canvas, RenderMode.ScreenSpaceOverlay);
            var go = new GameObject("System");
            system = go.AddComponent<EventSystem>();
            go.AddComponent<StandaloneInputModule>();
            font = UITestHost.NewFont(kAdvance, kLineHeight);
            Frame();
        }

        public static void Frame(int frames = 1)
        {
            UITestHost.Step(frames, 0.02f);
        }

        // A field of the given text size; the text graphic fills it.
        public ProbeField Make(float width = 45f, float height = 20f, string name = "Field")
        {
            var go = new GameObject(name);
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.SetParent(canvas.transform, false);
            rt.sizeDelta = new Vector2(width, height);
            var textGo = new GameObject(name + " Text");
            RectTransform textRect = textGo.AddComponent<RectTransform>();
            textRect.SetParent(rt, false);
            textRect.sizeDelta = new Vector2(width, height);
            Text label = textGo.AddComponent<Text>();
            label.font = font;
            // The font's own size: one layout pixel a canvas unit.
            label.fontSize = 10;
            label.color = Color.black;
            go.SetActive(false);
            ProbeField field = go.AddComponent<ProbeField>();
            field.textComponent = label;
            go.SetActive(true);
            return field;
        }

        // Focus as a tap gives it: the selection, then the next LateUpdate.
        public static void Focus(InputField field)
        {
            EventSystem.currentSystem.SetSelection(null);
            EventSystem.currentSystem.SetSelection(field.gameObject);
            Frame();
            Assert.IsTrue(field.isFocused, "focused");
        }
    }
}
