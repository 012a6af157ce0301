using System;
using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class ToggleTests
    {
        const float kFrame = 1f / 32f;

        // What every toggle's listeners heard, as "name on|name off".
        readonly List<string> m_Heard = new List<string>();

        public ToggleTests()
        {
            Selectable.ActiveSelectables.Clear();
            EventSystem.currentSystem = null;
        }

        Toggle MakeToggle(string name, ToggleGroup group = null, bool on = false)
        {
            var go = new GameObject(name);
            go.AddComponent<RectTransform>();
            var toggle = go.AddComponent<Toggle>();
            toggle.isOn = on;
            toggle.group = group;
            toggle.onValueChanged.AddListener(value => m_Heard.Add(name + (value ? " on" : " off")));
            return toggle;
        }

        static ToggleGroup MakeGroup(string name, bool allowAllOff = false)
        {
            var group = new GameObject(name).AddComponent<ToggleGroup>();
            group.allowAllOff = allowAllOff;
            return group;
        }

        string Heard()
        {
            string text = string.Join("|", m_Heard.ToArray());
            m_Heard.Clear();
            return text;
        }

        static PointerEventData LeftClick()
        {
            return new PointerEventData(null) { button = PointerButton.Left };
        }

        static string OnNames(ToggleGroup group)
        {
            var names = new List<string>();
            foreach (Toggle t in group.OnToggles())
                names.Add(t.name);
            return string.Join(",", names.ToArray());
        }

        [Test]
        public void SettingTheCurrentValueRaisesNothingAndClicksFlip()
        {
            Toggle toggle = MakeToggle("t");
            toggle.isOn = false;
            Assert.AreEqual("", Heard());
            toggle.OnPointerClick(LeftClick());
            Assert.AreEqual("t on", Heard());
            toggle.OnPointerClick(new PointerEventData(null) { button = PointerButton.Right });
            toggle.SetOn(false, false);
            Assert.IsFalse(toggle.isOn);
            Assert.AreEqual("", Heard(), "a right click, and a set without notification");
            toggle.OnSubmit(new BaseEventData(null));
            Assert.AreEqual("t on", Heard());
            toggle.interactable = false;
            toggle.OnSubmit(new BaseEventData(null));
            toggle.OnPointerClick(LeftClick());
            Assert.IsTrue(toggle.isOn, "a toggle that cannot be used ignores clicks and submits");
        }

        [Test]
        public void AGroupKeepsAtMostOneOnAndItsLastOneUnlessAllOffIsAllowed()
        {
            ToggleGroup group = MakeGroup("g");
            Toggle a = MakeToggle("a", group, true);
            Toggle b = MakeToggle("b", group);
            Toggle c = MakeToggle("c", group);
            Heard();

            b.isOn = true;
            Assert.AreEqual("a off|b on", Heard(), "the others off first, each told, then the new one");
            Assert.AreEqual("b", OnNames(group));
            b.OnPointerClick(LeftClick());
            Assert.IsTrue(b.isOn, "the last one on stays on");
            Assert.AreEqual("b on", Heard(), "and still tells true");

            group.allowAllOff = true;
            b.OnPointerClick(LeftClick());
            Assert.IsFalse(b.isOn);
            Assert.AreEqual("b off", Heard());
            Assert.IsFalse(group.AnyOn());

            group.allowAllOff = false;
            a.isOn = true;
            c.isOn = true;
            Heard();
            group.TurnAllOff();
            Assert.AreEqual("c off", Heard());
            Assert.IsFalse(group.AnyOn());
            Assert.IsFalse(group.allowAllOff, "the flag is left as it was");
        }

        [Test]
        public void OnTogglesIsEvaluatedWhenWalked()
        {
            ToggleGroup group = MakeGroup("g", true);
            Toggle a = MakeToggle("a", group);
            MakeToggle("b", group);
            IEnumerable<Toggle> on = group.OnToggles();
            a.isOn = true;
            var names = new List<string>();
            foreach (Toggle t in on)
                names.Add(t.name);
            Assert.AreEqual("a", string.Join(",", names.ToArray()));
        }

        [Test]
        public void ADisabledToggleLeavesItsGroupAndRejoinsChangingNoOne()
        {
            ToggleGroup group = MakeGroup("g", true);
            Toggle a = MakeToggle("a", group, true);
            Toggle b = MakeToggle("b", group);
            a.enabled = false;
            Assert.AreSame(group, a.group, "it keeps its group");
            Assert.IsFalse(group.AnyOn(), "but is no member while disabled");
            b.isOn = true;
            Assert.AreEqual("b", OnNames(group), "a, still on, is left alone");
            Heard();
            a.enabled = true;
            Assert.AreEqual("b,a", OnNames(group), "rejoining, last, changes no one, even when on");
            Assert.AreEqual("", Heard());
        }

        [Test]
        public void MovingAToggleThatIsOnTurnsTheNewGroupsOthersOff()
        {
            ToggleGroup first = MakeGroup("first", true);
            ToggleGroup second = MakeGroup("second", true);
            Toggle mover = MakeToggle("mover", first, true);
            Toggle resident = MakeToggle("resident", second, true);
            Heard();
            mover.group = second;
            Assert.AreEqual("resident off", Heard());
            Assert.AreEqual("mover", OnNames(second));
            Assert.AreEqual("", OnNames(first), "the old group no longer lists it");
            Assert.IsFalse(resident.isOn);
            Assert.Throws<ArgumentException>(() => first.NotifyOn(mover), "a stranger to the old group");
        }

        [Test]
        public void NotifyOnOfAStrangerIsAnArgumentError()
        {
            ToggleGroup group = MakeGroup("g");
            Toggle member = MakeToggle("member", group, true);
            Toggle stranger = MakeToggle("stranger");
            Heard();
            ArgumentException error = Assert.Throws<ArgumentException>(() => group.NotifyOn(stranger));
            Assert.IsTrue(error.Message.Contains("stranger") && error.Message.Contains("g"), error.Message);
            Assert.Throws<ArgumentException>(() => group.NotifyOn(null));
            Assert.IsTrue(member.isOn, "nothing changed");
            Assert.AreEqual("", Heard());
        }

        // The check mark fades over a fixed 0.1 s on unscaled time: 1/32 s
        // frames take it 0.3125 of the way at the flip and then in thirds.
        [Test]
        public void TheCheckMarkFadesOrSwitchesAtOnce()
        {
            foreach (float timeScale in new[] { 1f, 0f })
            {
                Toggle toggle = MakeToggle("t", null, true);
                var mark = new GameObject("mark");
                mark.AddComponent<RectTransform>();
                toggle.checkmark = mark.AddComponent<TestGraphic>();
                UITestHost.Step(1, kFrame);
                Time.timeScale = timeScale;
                try
                {
                    toggle.isOn = false;
                    var alphas = new List<string>();
                    for (int frame = 0; frame < 4; ++frame)
                    {
                        alphas.Add(toggle.checkmark.canvasRenderer.GetColor().a.ToString("0.####"));
                        UITestHost.Step(1, kFrame);
                    }
                    Assert.AreEqual("0.6875 0.375 0.0625 0", string.Join(" ", alphas.ToArray()),
                                    "time scale " + timeScale);
                }
                finally
                {
                    Time.timeScale = 1f;
                }

                toggle.effect = ToggleEffect.None;
                toggle.isOn = true;
                Assert.AreEqual(1f, toggle.checkmark.canvasRenderer.GetColor().a, "None: at once");
                toggle.isOn = false;
                Assert.AreEqual(0f, toggle.checkmark.canvasRenderer.GetColor().a);
                Object.DestroyImmediate(toggle.gameObject);
                Object.DestroyImmediate(mark);
            }
        }

        // Taps through the touch table, the standalone module and the
        // graphic raycaster: each flips the toggle once, however many frames
        // follow.
        [Test]
        public void EachTapFlipsTheToggleOnce()
        {
            var stage = new ControlStage();
            RectTransform rect = stage.Painted("toggle", new Vector2(100f, 100f), Color.white);
            Toggle toggle = rect.gameObject.AddComponent<Toggle>();
            toggle.onValueChanged.AddListener(value => m_Heard.Add("toggle" + (value ? " on" : " off")));
            const float centre = ControlStage.kScreen / 2;
            ControlStage.Frame();
            ControlStage.Tap(centre, centre);
            ControlStage.Frame(8);
            Assert.AreEqual("toggle on", Heard());
            Assert.IsTrue(toggle.isOn);
            ControlStage.Tap(centre, centre);
            ControlStage.Frame(8);
            Assert.AreEqual("toggle off", Heard());
            Assert.IsFalse(toggle.isOn);
        }
    }
}
