using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class SelectableTests
    {
        const float kFrame = 1f / 32f;

        readonly EventSystem m_System;

        // An event system in charge (no input module: the tests deliver the
        // events) and no controls left from earlier tests.
        public SelectableTests()
        {
            Selectable.ActiveSelectables.Clear();
            EventSystem.currentSystem = null;
            AnimatorFakes.Reset(true);
            m_System = new GameObject("system").AddComponent<EventSystem>();
            EventSystem.currentSystem = m_System;
        }

        // A control over a graphic of its own object, which it tints.
        static RecordingSelectable MakeControl(string name, Transform parent = null)
        {
            var go = new GameObject(name);
            go.AddComponent<RectTransform>();
            if (parent != null)
                go.transform.SetParent(parent, false);
            go.AddComponent<TestGraphic>();
            var control = go.AddComponent<RecordingSelectable>();
            control.Take();
            return control;
        }

        PointerEventData Pointer(PointerButton button, GameObject pressTarget = null)
        {
            var data = new PointerEventData(m_System);
            data.button = button;
            data.pressTarget = pressTarget;
            return data;
        }

        static void Near(float expected, float actual, string note)
        {
            Assert.IsTrue(System.Math.Abs(expected - actual) <= 1e-6f, note + ": " + expected + " against " + actual);
        }

        static Color Tint(Selectable control)
        {
            return control.targetGraphic.canvasRenderer.GetColor();
        }

        [Test]
        public void TheTargetGraphicIsFoundAtAwakeAndTheStateShownAtOnceOnEnable()
        {
            var go = new GameObject("control");
            go.AddComponent<RectTransform>();
            var graphic = go.AddComponent<TestGraphic>();
            var control = go.AddComponent<RecordingSelectable>();
            Assert.AreSame(graphic, control.targetGraphic);
            Assert.AreEqual("Normal!", control.Take());
            Assert.AreSame(control, Selectable.ActiveSelectables[0]);
            control.interactable = false;
            control.enabled = false;
            Assert.AreEqual(0, Selectable.ActiveSelectables.Count);
            control.Take();
            control.enabled = true;
            Assert.AreEqual("Disabled!", control.Take(), "not interactable");
            Assert.AreEqual(ColorBlock.DefaultColors.disabledColor, Tint(control));
        }

        [Test]
        public void DisablingClearsPointerAndSelectionAndReEnablingShowsNormal()
        {
            RecordingSelectable control = MakeControl("control");
            control.OnPointerEnter(Pointer(PointerButton.Left));
            control.OnPointerDown(Pointer(PointerButton.Left, control.gameObject));
            Assert.AreSame(control.gameObject, m_System.selectedObject, "a press selects");
            Assert.IsTrue(control.hasSelection && control.pointerDown && control.pointerInside);
            Assert.AreEqual(SelectionState.Pressed, control.state);
            Assert.AreEqual("Highlighted|Highlighted|Pressed", control.Take(), "enter, select, press");

            control.enabled = false;
            Assert.IsFalse(control.hasSelection || control.pointerDown || control.pointerInside);
            Assert.AreEqual(Color.white, Tint(control), "cleared at once to white, not to the normal tint");
            control.enabled = true;
            Assert.AreEqual("Normal!", control.Take());
            Assert.AreEqual(SelectionState.Normal, control.state);
        }

        [Test]
        public void PressesOtherThanLeftAndOnAControlThatCannotBeUsed()
        {
            RecordingSelectable control = MakeControl("control");
            control.OnPointerDown(Pointer(PointerButton.Right));
            control.OnPointerUp(Pointer(PointerButton.Middle));
            Assert.IsFalse(control.pointerDown);
            Assert.IsNull(m_System.selectedObject);
            Assert.AreEqual("", control.Take(), "a right-button press changes nothing");

            control.interactable = false;
            control.Take();
            control.OnPointerEnter(Pointer(PointerButton.Left));
            control.OnPointerDown(Pointer(PointerButton.Left, control.gameObject));
            Assert.IsTrue(control.pointerDown, "the press is recorded");
            Assert.IsNull(m_System.selectedObject, "but selects nothing");
            Assert.AreEqual(SelectionState.Pressed, control.state);
            Assert.AreEqual("Disabled|Disabled", control.Take(), "shown disabled on top");

            var unnavigable = MakeControl("unnavigable");
            Navigation none = Navigation.defaultNavigation;
            none.mode = NavigationMode.None;
            unnavigable.navigation = none;
            unnavigable.OnPointerDown(Pointer(PointerButton.Left, unnavigable.gameObject));
            Assert.IsNull(m_System.selectedObject, "a control without navigation is not selected on press");
        }

        // Without a current event system there is no selection to take: Select
        // and the press do nothing to it, and nothing is logged.
        [Test]
        public void WithoutAnEventSystemSelectAndThePressDoNotSelect()
        {
            RecordingSelectable control = MakeControl("control");
            EventSystem.currentSystem = null;
            Assert.AreEqual(0, TestLog.During(() =>
            {
                control.Select();
                control.OnPointerDown(Pointer(PointerButton.Left, control.gameObject));
            }).Count);
            Assert.IsTrue(control.pointerDown);
            Assert.IsFalse(control.hasSelection);

            EventSystem.currentSystem = m_System;
            control.Select();
            Assert.AreSame(control.gameObject, m_System.selectedObject);
            Assert.IsTrue(control.hasSelection);
        }

        [Test]
        public void DraggingOffKeepsTheHighlightAndReleasingElsewhereShowsTheSelection()
        {
            RecordingSelectable control = MakeControl("control");
            GameObject self = control.gameObject;
            control.OnPointerEnter(Pointer(PointerButton.Left));
            control.OnPointerDown(Pointer(PointerButton.Left, self));
            control.OnPointerExit(Pointer(PointerButton.Left, self));
            Assert.AreEqual(SelectionState.Highlighted, control.state, "pressed here, pointer moved off");
            control.OnPointerUp(Pointer(PointerButton.Left, self));
            Assert.AreEqual(SelectionState.Highlighted, control.state, "still selected");
            m_System.SetSelection(null);
            Assert.AreEqual(SelectionState.Normal, control.state);

            // Over the control with something else pressed: not highlighted.
            control.OnPointerEnter(Pointer(PointerButton.Left, m_System.gameObject));
            Assert.AreEqual(SelectionState.Normal, control.state);
            control.OnPointerEnter(Pointer(PointerButton.Left));
            Assert.AreEqual(SelectionState.Highlighted, control.state, "nothing pressed, pointer over it");
        }

        [Test]
        public void AnInactiveObjectRecordsButShowsNothing()
        {
            var parent = new GameObject("parent");
            parent.AddComponent<RectTransform>();
            RecordingSelectable control = MakeControl("control", parent.transform);
            parent.SetActive(false);
            control.OnPointerEnter(Pointer(PointerButton.Left));
            Assert.IsTrue(control.pointerInside, "recorded");
            Assert.AreEqual(SelectionState.Normal, control.state, "not derived");
            control.Apply(SelectionState.Pressed, true);
            Assert.AreEqual(Color.white, Tint(control), "the pressed tint is not shown");
        }

        [Test]
        public void TheTintIsTheStateColourTimesTheMultiplierAlphaIncluded()
        {
            RecordingSelectable control = MakeControl("control");
            ColorBlock colors = ColorBlock.DefaultColors;
            colors.colorMultiplier = 2f;
            control.colors = colors;
            control.Apply(SelectionState.Pressed, true);
            Color tint = Tint(control);
            Assert.AreEqual(new Color(400f / 255f, 400f / 255f, 400f / 255f, 2f), tint);
            Assert.AreEqual(2f, tint.a, "alpha may exceed 1");

            control.Apply((SelectionState)7, true);
            Assert.AreEqual(new Color(0f, 0f, 0f, 2f), Tint(control), "an unknown state is opaque black");
        }

        [Test]
        public void ANonInstantTintFadesOnUnscaledTime()
        {
            RecordingSelectable control = MakeControl("control");
            UITestHost.Step(1, kFrame);
            Time.timeScale = 0f;
            try
            {
                control.OnPointerEnter(Pointer(PointerButton.Left));
                float start = 1f, end = 245f / 255f;
                float[] expected = { 0.3125f, 0.625f, 0.9375f, 1f };
                Near(start + (end - start) * expected[0], Tint(control).r, "the first step at once");
                for (int i = 1; i < expected.Length; ++i)
                {
                    UITestHost.Step(1, kFrame);
                    Near(start + (end - start) * expected[i], Tint(control).r, "frame " + i);
                }
            }
            finally
            {
                Time.timeScale = 1f;
            }
        }

        // A group above forbids interaction unless a group that ignores its
        // parents sits in between; that group's own flag still counts.
        [Test]
        public void CanvasGroupsAboveDecideInteractability()
        {
            var top = new GameObject("top");
            top.AddComponent<RectTransform>();
            var middle = new GameObject("middle");
            middle.AddComponent<RectTransform>();
            middle.transform.SetParent(top.transform, false);
            RecordingSelectable control = MakeControl("control", middle.transform);
            CanvasGroup topGroup = top.AddComponent<CanvasGroup>();
            UITestHost.SetGroupInteractable(topGroup, false);
            UITestHost.SendEngineMessage(control.gameObject, "OnCanvasGroupChanged");
            Assert.IsFalse(control.IsInteractable(), "a forbidding group two levels up");
            Assert.AreEqual("Disabled", control.Take());

            CanvasGroup middleGroup = middle.AddComponent<CanvasGroup>();
            UITestHost.SetGroupRaycastFlags(middleGroup, true, true);
            UITestHost.SendEngineMessage(control.gameObject, "OnCanvasGroupChanged");
            Assert.IsTrue(control.IsInteractable(), "an ignore-parents group in between");
            Assert.AreEqual("Normal", control.Take());

            UITestHost.SetGroupInteractable(middleGroup, false);
            UITestHost.SendEngineMessage(control.gameObject, "OnCanvasGroupChanged");
            Assert.IsFalse(control.IsInteractable(), "both on one object");
            UITestHost.SendEngineMessage(control.gameObject, "OnCanvasGroupChanged");
            Assert.AreEqual("Disabled", control.Take(), "an unchanged result re-shows nothing");
        }

        [Test]
        public void TheAnimationTransitionResetsTheFourTriggersThenSetsOne()
        {
            RecordingSelectable control = MakeControl("control");
            control.gameObject.AddComponent<Animator>();
            control.transition = TransitionKind.FireTrigger;
            AnimatorFakes.TakeCalls();
            control.OnPointerEnter(Pointer(PointerButton.Left));
            Assert.AreEqual("reset Normal|reset Pressed|reset Highlighted|reset Disabled|set Highlighted",
                            AnimatorFakes.TakeCalls());
            control.enabled = false;
            Assert.AreEqual("reset Normal|reset Pressed|reset Highlighted|reset Disabled|set Normal",
                            AnimatorFakes.TakeCalls(), "the disable step fires the normal trigger");

            control.enabled = true;
            AnimatorFakes.Reset(false);
            control.OnPointerEnter(Pointer(PointerButton.Left));
            Assert.AreEqual("", AnimatorFakes.TakeCalls(), "an animator without a controller");

            AnimatorFakes.Reset(true);
            control.animationTriggers.pressedTrigger = "";
            control.Apply(SelectionState.Pressed, false);
            Assert.AreEqual("", AnimatorFakes.TakeCalls(), "an empty trigger name");

            control.animationTriggers = null;
            control.OnPointerExit(Pointer(PointerButton.Left));
            control.enabled = false;
            control.enabled = true;
            Assert.AreEqual("", AnimatorFakes.TakeCalls(), "no triggers, nothing fired");
        }

        static Sprite NewSprite()
        {
            var rect = new Rect(0f, 0f, 2f, 2f);
            var border = Vector4.zero;
            return UITestHost.NewSprite(Texture2D.whiteTexture, ref rect, ref border, 100f);
        }

        // The state's sprite overrides the image's own; the normal state and
        // a state without a sprite give the image its own sprite back.
        [Test]
        public void TheSpriteSwapOverridesTheImagesOwnSprite()
        {
            var go = new GameObject("control");
            go.AddComponent<RectTransform>();
            Image image = go.AddComponent<Image>();
            Sprite own = NewSprite(), highlighted = NewSprite(), pressed = NewSprite();
            image.sprite = own;
            var control = go.AddComponent<RecordingSelectable>();
            Assert.AreSame(image, control.image);
            control.transition = TransitionKind.SwapSprite;
            var sprites = new SpriteState();
            sprites.highlightedSprite = highlighted;
            sprites.pressedSprite = pressed;
            control.spriteState = sprites;

            control.OnPointerEnter(Pointer(PointerButton.Left));
            Assert.AreSame(highlighted, image.overrideSprite);
            control.OnPointerDown(Pointer(PointerButton.Left, go));
            Assert.AreSame(pressed, image.overrideSprite);
            control.interactable = false;
            Assert.AreSame(own, image.overrideSprite, "no disabled sprite: the image's own");
            control.interactable = true;
            control.enabled = false;
            Assert.AreSame(own, image.overrideSprite, "cleared on disable");

            control.enabled = true;
            control.spriteState = new SpriteState();
            foreach (SelectionState state in new[] { SelectionState.Highlighted, SelectionState.Pressed,
                                                     SelectionState.Disabled })
            {
                control.Apply(state, false);
                Assert.AreSame(own, image.overrideSprite, state.ToString());
            }

            control.image = null;
            Assert.IsNull(control.targetGraphic);
            control.Apply(SelectionState.Pressed, true);
        }
    }
}
