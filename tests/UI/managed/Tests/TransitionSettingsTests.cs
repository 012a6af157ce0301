using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class TransitionSettingsTests
    {
        public TransitionSettingsTests()
        {
            Selectable.ActiveSelectables.Clear();
        }

        static void AreColor(float r, float g, float b, float a, Color actual, string what)
        {
            Assert.AreEqual(new Color(r, g, b, a), actual, what);
            Assert.IsTrue(actual.r == r && actual.g == g && actual.b == b && actual.a == a, what + " exactly");
        }

        [Test]
        public void DefaultColorsAreBytesOver255AndAZeroedBlockIsAllZero()
        {
            ColorBlock block = ColorBlock.DefaultColors;
            AreColor(1f, 1f, 1f, 1f, block.normalColor, "normal");
            AreColor(245f / 255f, 245f / 255f, 245f / 255f, 1f, block.highlightedColor, "highlighted");
            AreColor(200f / 255f, 200f / 255f, 200f / 255f, 1f, block.pressedColor, "pressed");
            AreColor(200f / 255f, 200f / 255f, 200f / 255f, 128f / 255f, block.disabledColor, "disabled");
            Assert.AreEqual(1f, block.colorMultiplier);
            Assert.AreEqual(0.1f, block.fadeDuration);

            var zeroed = new ColorBlock();
            foreach (Color c in new[] { zeroed.normalColor, zeroed.highlightedColor, zeroed.pressedColor,
                                        zeroed.disabledColor })
                AreColor(0f, 0f, 0f, 0f, c, "zeroed");
            Assert.AreEqual(0f, zeroed.colorMultiplier);
            Assert.AreEqual(0f, zeroed.fadeDuration);

            Navigation navigation = Navigation.defaultNavigation;
            Assert.AreEqual(NavigationMode.Automatic, navigation.mode);
            Assert.AreEqual(3, (int)navigation.mode);
            Assert.IsNull(navigation.selectOnUp);
            Assert.IsNull(navigation.selectOnDown);
            Assert.IsNull(navigation.selectOnLeft);
            Assert.IsNull(navigation.selectOnRight);
        }

        // Each assignment either re-shows the control's state (a change) or
        // does nothing.
        [Test]
        public void OnlyARealChangeOfARecordReShowsTheState()
        {
            var control = new GameObject("control").AddComponent<RecordingSelectable>();
            var other = new GameObject("other").AddComponent<RecordingSelectable>();
            control.Take();

            ColorBlock colors = ColorBlock.DefaultColors;
            control.colors = colors;
            Assert.AreEqual("", control.Take(), "an equal colour block");
            colors.fadeDuration = 0.2f;
            control.colors = colors;
            Assert.AreEqual("Normal", control.Take(), "a block differing only in fade");
            colors.pressedColor = new Color(float.NaN, 0f, 0f, 1f);
            control.colors = colors;
            control.Take();
            control.colors = colors;
            Assert.AreEqual("", control.Take(), "a NaN tint stored once is no change the second time");

            AnimationTriggers triggers = control.animationTriggers;
            control.animationTriggers = triggers;
            Assert.AreEqual("", control.Take(), "the same triggers");
            control.animationTriggers = new AnimationTriggers();
            Assert.AreEqual("Normal", control.Take(), "other triggers with equal names");

            Navigation navigation = Navigation.defaultNavigation;
            control.navigation = navigation;
            Assert.AreEqual("", control.Take(), "an equal navigation");
            navigation.selectOnRight = other;
            control.navigation = navigation;
            Assert.AreEqual("Normal", control.Take(), "another explicit target");

            var sprites = new SpriteState();
            control.spriteState = sprites;
            control.transition = TransitionKind.TintColor;
            control.interactable = true;
            control.targetGraphic = null;
            Assert.AreEqual("", control.Take(), "nothing changed");
            control.interactable = false;
            Assert.AreEqual("Disabled", control.Take());
        }
    }
}
