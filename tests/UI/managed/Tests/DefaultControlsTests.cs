using System;
using System.Collections.Generic;
using TavixEngine.Sprites;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class DefaultControlsTests
    {
        static readonly Color kWhite = new Color(1f, 1f, 1f, 1f);
        static readonly Color kPanel = new Color(1f, 1f, 1f, 0.392f);
        static readonly Color kTextGrey = new Color(50f / 255f, 50f / 255f, 50f / 255f, 1f);

        public DefaultControlsTests()
        {
            Selectable.ActiveSelectables.Clear();
            EventSystem.currentSystem = null;
        }

        // "name(child,child(grandchild))" in child order.
        static string Outline(Transform t)
        {
            string text = t.name;
            if (t.childCount == 0)
                return text;
            var children = new List<string>();
            for (int i = 0; i < t.childCount; i++)
                children.Add(Outline(t.GetChild(i)));
            return text + "(" + string.Join(",", children.ToArray()) + ")";
        }

        static RectTransform Rect(GameObject root, string path)
        {
            Transform t = root.transform;
            foreach (string name in path.Length == 0 ? new string[0] : path.Split('/'))
            {
                Transform parent = t;
                t = null;
                for (int i = 0; i < parent.childCount && t == null; i++)
                    if (parent.GetChild(i).name == name)
                        t = parent.GetChild(i);
                Assert.IsTrue(t != null, path + " exists under " + root.name);
            }
            return (RectTransform)t;
        }

        static void SameVector(Vector2 expected, Vector2 actual, string note)
        {
            Assert.IsTrue(Math.Abs(expected.x - actual.x) <= 1e-4f && Math.Abs(expected.y - actual.y) <= 1e-4f,
                          note + ": expected " + expected + ", was " + actual);
        }

        static void SameColor(Color expected, Color actual, string note)
        {
            Assert.IsTrue(Math.Abs(expected.r - actual.r) <= 1e-4f && Math.Abs(expected.g - actual.g) <= 1e-4f &&
                          Math.Abs(expected.b - actual.b) <= 1e-4f && Math.Abs(expected.a - actual.a) <= 1e-4f,
                          note + ": expected " + expected + ", was " + actual);
        }

        static ControlSprites DistinctSprites()
        {
            var texture = new Texture2D(4, 4);
            var sprites = new ControlSprites();
            sprites.standard = ImageScene.Sprite(texture, Vector4.zero);
            sprites.background = ImageScene.Sprite(texture, Vector4.zero);
            sprites.inputField = ImageScene.Sprite(texture, Vector4.zero);
            sprites.knob = ImageScene.Sprite(texture, Vector4.zero);
            sprites.checkmark = ImageScene.Sprite(texture, Vector4.zero);
            sprites.dropdown = ImageScene.Sprite(texture, Vector4.zero);
            sprites.mask = ImageScene.Sprite(texture, Vector4.zero);
            return sprites;
        }

        static Sprite Pick(ControlSprites sprites, string field)
        {
            switch (field)
            {
                case "standard": return sprites.standard;
                case "background": return sprites.background;
                case "inputField": return sprites.inputField;
                case "knob": return sprites.knob;
                case "checkmark": return sprites.checkmark;
                case "dropdown": return sprites.dropdown;
                case "mask": return sprites.mask;
                default: return null;
            }
        }

        struct Built
        {
            public Func<ControlSprites, GameObject> factory;
            public string outline;
            public Vector2 size;
            public Type component;

            public Built(Func<ControlSprites, GameObject> factory, string outline, Vector2 size, Type component)
            {
                this.factory = factory;
                this.outline = outline;
                this.size = size;
                this.component = component;
            }
        }

        static readonly Built[] kFactories =
        {
            new Built(DefaultControls.CreatePanel, "Panel", Vector2.zero, typeof(Image)),
            new Built(DefaultControls.CreateButton, "Button(Text)", new Vector2(160f, 30f), typeof(Button)),
            new Built(DefaultControls.CreateText, "Text", new Vector2(160f, 30f), typeof(Text)),
            new Built(DefaultControls.CreateImage, "Image", new Vector2(100f, 100f), typeof(Image)),
            new Built(DefaultControls.CreateRawImage, "Raw Image", new Vector2(100f, 100f), typeof(RawImage)),
            new Built(DefaultControls.CreateSlider, "Slider(Background,Fill Area(Fill),Handle Area(Handle))",
                      new Vector2(160f, 20f), typeof(Slider)),
            new Built(DefaultControls.CreateScrollbar, "Scrollbar(Sliding Area(Handle))", new Vector2(160f, 20f),
                      typeof(Scrollbar)),
            new Built(DefaultControls.CreateToggle, "Toggle(Background(Check Mark),Label)", new Vector2(160f, 20f),
                      typeof(Toggle)),
            new Built(DefaultControls.CreateInputField, "Input Field(Placeholder,Text)", new Vector2(160f, 30f),
                      typeof(InputField)),
            new Built(DefaultControls.CreateDropdown,
                      "Drop-down(Label,Arrow,Template(Viewport(Content(Item(Item Background,Item Check Mark,Item Label)))," +
                      "Scrollbar(Sliding Area(Handle))))",
                      new Vector2(160f, 30f), typeof(Dropdown)),
            new Built(DefaultControls.CreateScrollView,
                      "Scroll View(Viewport(Content),Horizontal Scrollbar(Sliding Area(Handle))," +
                      "Vertical Scrollbar(Sliding Area(Handle)))",
                      new Vector2(200f, 200f), typeof(ScrollRect)),
        };

        // Every factory, with no sprites at all (as in the player) and with
        // a full set: an unparented root of its size and component, its
        // children named and ordered, every object a rect transform on the
        // default layer, and nothing logged.
        [Test]
        public void EachFactoryBuildsItsHierarchyWithOrWithoutSprites()
        {
            var logged = TestLog.During(() =>
            {
                foreach (ControlSprites sprites in new[] { new ControlSprites(), DistinctSprites() })
                {
                    foreach (Built built in kFactories)
                    {
                        GameObject root = built.factory(sprites);
                        Assert.AreEqual(built.outline, Outline(root.transform));
                        Assert.IsTrue(root.transform.parent == null, built.outline + " has no parent");
                        SameVector(built.size, Rect(root, "").sizeDelta, built.outline + " size");
                        Assert.IsTrue(root.GetComponent(built.component) != null, built.outline + " " + built.component);
                        foreach (Transform t in root.GetComponentsInChildren<Transform>(true))
                        {
                            Assert.IsTrue(t is RectTransform, t.name + " is a rect transform");
                            Assert.AreEqual(0, t.gameObject.layer, t.name);
                        }
                        Object.DestroyImmediate(root);
                    }
                }
            });
            Assert.AreEqual(0, logged.Count, "nothing logged");
        }

        // Which sprite each image draws, how, and in which colour.
        [Test]
        public void ImagesTakeTheirRolesSpriteTypeAndColour()
        {
            ControlSprites sprites = DistinctSprites();
            var cases = new[]
            {
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreatePanel, path = "",
                      sprite = "background", type = Image.Type.Sliced, color = kPanel },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateButton, path = "",
                      sprite = "standard", type = Image.Type.Sliced, color = kWhite },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateImage, path = "",
                      sprite = "", type = Image.Type.Simple, color = kWhite },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateSlider, path = "Background",
                      sprite = "background", type = Image.Type.Sliced, color = kWhite },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateSlider,
                      path = "Fill Area/Fill", sprite = "standard", type = Image.Type.Sliced, color = kWhite },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateSlider,
                      path = "Handle Area/Handle", sprite = "knob", type = Image.Type.Simple, color = kWhite },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateScrollbar, path = "",
                      sprite = "background", type = Image.Type.Sliced, color = kWhite },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateScrollbar,
                      path = "Sliding Area/Handle", sprite = "standard", type = Image.Type.Sliced, color = kWhite },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateToggle, path = "Background",
                      sprite = "standard", type = Image.Type.Sliced, color = kWhite },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateToggle,
                      path = "Background/Check Mark", sprite = "checkmark", type = Image.Type.Simple, color = kWhite },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateInputField, path = "",
                      sprite = "inputField", type = Image.Type.Sliced, color = kWhite },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateDropdown, path = "",
                      sprite = "standard", type = Image.Type.Sliced, color = kWhite },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateDropdown, path = "Arrow",
                      sprite = "dropdown", type = Image.Type.Simple, color = kWhite },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateDropdown, path = "Template",
                      sprite = "standard", type = Image.Type.Sliced, color = kWhite },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateDropdown,
                      path = "Template/Viewport", sprite = "mask", type = Image.Type.Sliced, color = kWhite },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateDropdown,
                      path = "Template/Viewport/Content/Item/Item Background", sprite = "", type = Image.Type.Simple,
                      color = new Color(245f / 255f, 245f / 255f, 245f / 255f, 1f) },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateDropdown,
                      path = "Template/Viewport/Content/Item/Item Check Mark", sprite = "checkmark",
                      type = Image.Type.Simple, color = kWhite },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateDropdown,
                      path = "Template/Scrollbar/Sliding Area/Handle", sprite = "standard", type = Image.Type.Sliced,
                      color = kWhite },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateScrollView, path = "",
                      sprite = "background", type = Image.Type.Sliced, color = kPanel },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateScrollView,
                      path = "Viewport", sprite = "mask", type = Image.Type.Sliced, color = kWhite },
            };
            foreach (var c in cases)
            {
                GameObject root = c.factory(sprites);
                string note = root.name + "/" + c.path;
                Image image = Rect(root, c.path).GetComponent<Image>();
                Assert.IsTrue(image != null, note + " has an image");
                Assert.IsTrue(image.sprite == Pick(sprites, c.sprite), note + " draws " + c.sprite);
                Assert.AreEqual(c.type, image.type, note);
                SameColor(c.color, image.color, note);
                Object.DestroyImmediate(root);
            }
        }

        // The rect transforms the factories set (slider's fill and handle
        // anchors are the slider's own, placed for its value 0).
        [Test]
        public void ChildrenSitWhereTheirControlsDrawThem()
        {
            var cases = new[]
            {
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateButton, path = "Text",
                      min = Vector2.zero, max = Vector2.one, position = Vector2.zero, size = Vector2.zero },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreatePanel, path = "",
                      min = Vector2.zero, max = Vector2.one, position = Vector2.zero, size = Vector2.zero },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateToggle, path = "Background",
                      min = new Vector2(0f, 1f), max = new Vector2(0f, 1f), position = new Vector2(10f, -10f),
                      size = new Vector2(20f, 20f) },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateToggle,
                      path = "Background/Check Mark", min = new Vector2(0.5f, 0.5f), max = new Vector2(0.5f, 0.5f),
                      position = Vector2.zero, size = new Vector2(20f, 20f) },
                // Offsets (23, 1) and (-5, -2) from the corners.
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateToggle, path = "Label",
                      min = Vector2.zero, max = Vector2.one, position = new Vector2(9f, -0.5f),
                      size = new Vector2(-28f, -3f) },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateSlider, path = "Background",
                      min = new Vector2(0f, 0.25f), max = new Vector2(1f, 0.75f), position = Vector2.zero,
                      size = Vector2.zero },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateSlider, path = "Fill Area",
                      min = new Vector2(0f, 0.25f), max = new Vector2(1f, 0.75f), position = new Vector2(-5f, 0f),
                      size = new Vector2(-20f, 0f) },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateSlider,
                      path = "Fill Area/Fill", min = Vector2.zero, max = new Vector2(0f, 1f), position = Vector2.zero,
                      size = new Vector2(10f, 0f) },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateSlider, path = "Handle Area",
                      min = Vector2.zero, max = Vector2.one, position = Vector2.zero, size = new Vector2(-20f, 0f) },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateSlider,
                      path = "Handle Area/Handle", min = Vector2.zero, max = new Vector2(0f, 1f),
                      position = Vector2.zero, size = new Vector2(20f, 0f) },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateScrollbar,
                      path = "Sliding Area", min = Vector2.zero, max = Vector2.one, position = Vector2.zero,
                      size = new Vector2(-20f, -20f) },
                // Offsets (10, 6) and (-10, -7).
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateInputField, path = "Text",
                      min = Vector2.zero, max = Vector2.one, position = new Vector2(0f, -0.5f),
                      size = new Vector2(-20f, -13f) },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateInputField,
                      path = "Placeholder", min = Vector2.zero, max = Vector2.one, position = new Vector2(0f, -0.5f),
                      size = new Vector2(-20f, -13f) },
                // Offsets (10, 6) and (-25, -7), clear of the arrow.
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateDropdown, path = "Label",
                      min = Vector2.zero, max = Vector2.one, position = new Vector2(-7.5f, -0.5f),
                      size = new Vector2(-35f, -13f) },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateDropdown, path = "Arrow",
                      min = new Vector2(1f, 0.5f), max = new Vector2(1f, 0.5f), position = new Vector2(-15f, 0f),
                      size = new Vector2(20f, 20f) },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateDropdown, path = "Template",
                      min = Vector2.zero, max = new Vector2(1f, 0f), position = new Vector2(0f, 2f),
                      size = new Vector2(0f, 150f) },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateDropdown,
                      path = "Template/Viewport", min = Vector2.zero, max = Vector2.one, position = Vector2.zero,
                      size = new Vector2(-18f, 0f) },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateDropdown,
                      path = "Template/Viewport/Content", min = new Vector2(0f, 1f), max = Vector2.one,
                      position = Vector2.zero, size = new Vector2(0f, 28f) },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateDropdown,
                      path = "Template/Viewport/Content/Item", min = new Vector2(0f, 0.5f), max = new Vector2(1f, 0.5f),
                      position = Vector2.zero, size = new Vector2(0f, 20f) },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateDropdown,
                      path = "Template/Viewport/Content/Item/Item Check Mark", min = new Vector2(0f, 0.5f),
                      max = new Vector2(0f, 0.5f), position = new Vector2(10f, 0f), size = new Vector2(20f, 20f) },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateDropdown,
                      path = "Template/Viewport/Content/Item/Item Label", min = Vector2.zero, max = Vector2.one,
                      position = new Vector2(5f, -0.5f), size = new Vector2(-30f, -3f) },
                // The bar turned upright on the template's right edge.
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateDropdown,
                      path = "Template/Scrollbar", min = new Vector2(1f, 0f), max = Vector2.one,
                      position = Vector2.zero, size = new Vector2(20f, 0f) },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateScrollView,
                      path = "Horizontal Scrollbar", min = Vector2.zero, max = new Vector2(1f, 0f),
                      position = Vector2.zero, size = new Vector2(0f, 20f) },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateScrollView,
                      path = "Vertical Scrollbar", min = new Vector2(1f, 0f), max = Vector2.one,
                      position = Vector2.zero, size = new Vector2(20f, 0f) },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateScrollView, path = "Viewport",
                      min = Vector2.zero, max = Vector2.one, position = Vector2.zero, size = Vector2.zero },
                new { factory = (Func<ControlSprites, GameObject>)DefaultControls.CreateScrollView,
                      path = "Viewport/Content", min = new Vector2(0f, 1f), max = Vector2.one, position = Vector2.zero,
                      size = new Vector2(0f, 300f) },
            };
            foreach (var c in cases)
            {
                GameObject root = c.factory(new ControlSprites());
                RectTransform rect = Rect(root, c.path);
                string note = root.name + "/" + c.path;
                SameVector(c.min, rect.anchorMin, note + " anchor min");
                SameVector(c.max, rect.anchorMax, note + " anchor max");
                SameVector(c.position, rect.anchoredPosition, note + " anchored position");
                SameVector(c.size, rect.sizeDelta, note + " size delta");
                Object.DestroyImmediate(root);
            }
        }

        // The controls' colour blocks and the texts' settings.
        [Test]
        public void ControlsTakeTheGreyTransitionsAndTextsTheirLook()
        {
            foreach (Func<ControlSprites, GameObject> factory in new Func<ControlSprites, GameObject>[]
                     {
                         DefaultControls.CreateButton, DefaultControls.CreateSlider, DefaultControls.CreateScrollbar,
                         DefaultControls.CreateToggle, DefaultControls.CreateInputField, DefaultControls.CreateDropdown
                     })
            {
                GameObject root = factory(new ControlSprites());
                ColorBlock colors = root.GetComponent<Selectable>().colors;
                SameColor(new Color(0.882f, 0.882f, 0.882f, 1f), colors.highlightedColor, root.name);
                SameColor(new Color(0.698f, 0.698f, 0.698f, 1f), colors.pressedColor, root.name);
                SameColor(new Color(0.521f, 0.521f, 0.521f, 1f), colors.disabledColor, root.name);
                SameColor(ColorBlock.DefaultColors.normalColor, colors.normalColor, root.name + " normal");
                Assert.AreEqual(ColorBlock.DefaultColors.fadeDuration, colors.fadeDuration, root.name);
                Object.DestroyImmediate(root);
            }

            GameObject button = DefaultControls.CreateButton(new ControlSprites());
            Text label = button.GetComponentInChildren<Text>();
            Assert.AreEqual("Button", label.text);
            Assert.AreEqual((TextAnchor)4, label.alignment, "centred");
            SameColor(kTextGrey, label.color, "button label");

            GameObject text = DefaultControls.CreateText(new ControlSprites());
            Assert.IsTrue(text.GetComponent<Text>().text.Length > 0, "a default text");
            SameColor(kTextGrey, text.GetComponent<Text>().color, "text");

            GameObject toggle = DefaultControls.CreateToggle(new ControlSprites());
            Assert.AreEqual("Toggle", Rect(toggle, "Label").GetComponent<Text>().text);

            InputField field = DefaultControls.CreateInputField(new ControlSprites()).GetComponent<InputField>();
            Assert.IsTrue(field.textComponent == Rect(field.gameObject, "Text").GetComponent<Text>(), "text wired");
            Assert.IsTrue(field.placeholder == Rect(field.gameObject, "Placeholder").GetComponent<Text>(),
                          "placeholder wired");
            Assert.AreEqual("", field.textComponent.text);
            Assert.IsFalse(field.textComponent.supportRichText, "plain text");
            SameColor(kTextGrey, field.textComponent.color, "entered text");
            var placeholder = (Text)field.placeholder;
            Assert.IsTrue(placeholder.text.Length > 0, "a placeholder text");
            Assert.AreEqual((FontStyle)2, placeholder.fontStyle, "italic");
            SameColor(new Color(50f / 255f, 50f / 255f, 50f / 255f, 0.5f), placeholder.color, "half-faded placeholder");
        }

        [Test]
        public void ControlsAreWiredToTheirParts()
        {
            GameObject sliderRoot = DefaultControls.CreateSlider(new ControlSprites());
            Slider slider = sliderRoot.GetComponent<Slider>();
            Assert.IsTrue(slider.fillRect == Rect(sliderRoot, "Fill Area/Fill"), "fill rect");
            Assert.IsTrue(slider.handleRect == Rect(sliderRoot, "Handle Area/Handle"), "handle rect");
            Assert.IsTrue(slider.targetGraphic == slider.handleRect.GetComponent<Image>(), "tints the handle");
            Assert.AreEqual(SliderDirection.LeftToRight, slider.direction);

            GameObject barRoot = DefaultControls.CreateScrollbar(new ControlSprites());
            Scrollbar bar = barRoot.GetComponent<Scrollbar>();
            Assert.IsTrue(bar.handleRect == Rect(barRoot, "Sliding Area/Handle"), "bar handle");
            Assert.IsTrue(bar.targetGraphic == bar.handleRect.GetComponent<Image>(), "tints the bar's handle");

            GameObject toggleRoot = DefaultControls.CreateToggle(new ControlSprites());
            Toggle toggle = toggleRoot.GetComponent<Toggle>();
            Assert.IsTrue(toggle.isOn, "on");
            Assert.IsTrue(toggle.checkmark == Rect(toggleRoot, "Background/Check Mark").GetComponent<Image>());
            Assert.IsTrue(toggle.targetGraphic == Rect(toggleRoot, "Background").GetComponent<Image>());

            GameObject viewRoot = DefaultControls.CreateScrollView(new ControlSprites());
            ScrollRect view = viewRoot.GetComponent<ScrollRect>();
            Assert.IsTrue(view.viewport == Rect(viewRoot, "Viewport") && view.content == Rect(viewRoot, "Viewport/Content"));
            Assert.IsTrue(view.horizontalScrollbar == Rect(viewRoot, "Horizontal Scrollbar").GetComponent<Scrollbar>());
            Assert.IsTrue(view.verticalScrollbar == Rect(viewRoot, "Vertical Scrollbar").GetComponent<Scrollbar>());
            Assert.AreEqual(ScrollbarDirection.LeftToRight, view.horizontalScrollbar.direction);
            Assert.AreEqual(ScrollbarDirection.BottomToTop, view.verticalScrollbar.direction);
            Assert.AreEqual(ScrollbarMode.AutoHideAndExpand, view.horizontalScrollbarVisibility);
            Assert.AreEqual(ScrollbarMode.AutoHideAndExpand, view.verticalScrollbarVisibility);
            Assert.AreEqual(-3f, view.horizontalScrollbarSpacing);
            Assert.AreEqual(-3f, view.verticalScrollbarSpacing);
            Assert.IsFalse(Rect(viewRoot, "Viewport").GetComponent<Mask>().showMaskGraphic, "hidden mask graphic");

            GameObject dropdownRoot = DefaultControls.CreateDropdown(new ControlSprites());
            Dropdown dropdown = dropdownRoot.GetComponent<Dropdown>();
            RectTransform template = Rect(dropdownRoot, "Template");
            Assert.IsTrue(dropdown.template == template, "template");
            Assert.IsTrue(dropdown.captionText == Rect(dropdownRoot, "Label").GetComponent<Text>(), "caption");
            Assert.IsTrue(dropdown.itemText == Rect(dropdownRoot, "Template/Viewport/Content/Item/Item Label")
                              .GetComponent<Text>(), "item text");
            Assert.IsTrue(dropdown.targetGraphic == dropdownRoot.GetComponent<Image>(), "tints its box");
            Toggle item = Rect(dropdownRoot, "Template/Viewport/Content/Item").GetComponent<Toggle>();
            Assert.IsTrue(item.isOn && item.checkmark == Rect(dropdownRoot,
                              "Template/Viewport/Content/Item/Item Check Mark").GetComponent<Image>(), "item toggle");
            Assert.IsTrue(item.targetGraphic == Rect(dropdownRoot,
                              "Template/Viewport/Content/Item/Item Background").GetComponent<Image>());
            ScrollRect list = template.GetComponent<ScrollRect>();
            Assert.IsTrue(list.content == Rect(dropdownRoot, "Template/Viewport/Content"), "list content");
            Assert.IsTrue(list.viewport == Rect(dropdownRoot, "Template/Viewport"), "list viewport");
            Assert.IsFalse(list.horizontal, "scrolls vertically only");
            Assert.AreEqual(ContentLimit.Clamped, list.movementType);
            Assert.IsTrue(list.verticalScrollbar == Rect(dropdownRoot, "Template/Scrollbar").GetComponent<Scrollbar>());
            Assert.AreEqual(ScrollbarDirection.BottomToTop, list.verticalScrollbar.direction);
            Assert.AreEqual(ScrollbarMode.AutoHideAndExpand, list.verticalScrollbarVisibility);
            Assert.AreEqual(-3f, list.verticalScrollbarSpacing);
            Assert.IsFalse(Rect(dropdownRoot, "Template/Viewport").GetComponent<Mask>().showMaskGraphic);
        }

        // The drop-down's list hangs from the control's bottom edge, its top
        // 2 above that edge, as wide as the control and hidden; three
        // options, the first shown. The scroll view's content hangs from the
        // top of its viewport.
        [Test]
        public void TheDropdownHangsItsListAndTheScrollViewItsContent()
        {
            GameObject root = DefaultControls.CreateDropdown(new ControlSprites());
            Dropdown dropdown = root.GetComponent<Dropdown>();
            RectTransform template = Rect(root, "Template");
            Assert.IsFalse(template.gameObject.activeSelf, "the template is hidden");
            Near.Check(150f, template.rect.height, 1e-4f, "template height");
            Near.Check(160f, template.rect.width, 1e-4f, "as wide as the control");
            Near.Check(Rect(root, "").rect.yMin + 2f, template.localPosition.y + template.rect.yMax, 1e-4f,
                       "top edge 2 above the control's bottom");
            Assert.AreEqual(3, dropdown.options.Count);
            Assert.AreEqual(0, dropdown.value);
            Assert.AreEqual(dropdown.options[0].text, dropdown.captionText.text);
            Assert.AreEqual(dropdown.options[0].text, dropdown.itemText.text);
            Assert.IsTrue(dropdown.options[1].text != dropdown.options[0].text &&
                          dropdown.options[2].text != dropdown.options[1].text, "three different options");

            GameObject view = DefaultControls.CreateScrollView(new ControlSprites());
            RectTransform viewport = Rect(view, "Viewport");
            RectTransform content = Rect(view, "Viewport/Content");
            Near.Check(200f, Rect(view, "").rect.height, 1e-4f);
            Near.Check(300f, content.rect.height, 1e-4f, "content height");
            Near.Check(viewport.rect.yMax, content.localPosition.y + content.rect.yMax, 1e-4f, "content at the top");
            Near.Check(viewport.rect.width, content.rect.width, 1e-4f, "content as wide as the viewport");
        }

        // A control placed under a layer-5 object is layer 5 all the way
        // down; a missing parent leaves it alone.
        [Test]
        public void PlacingAControlPassesTheParentsLayerDown()
        {
            var parent = new GameObject("layer 5");
            parent.AddComponent<RectTransform>();
            parent.layer = 5;
            GameObject slider = DefaultControls.CreateSlider(new ControlSprites());
            DefaultControls.SetParentAndAlign(slider, null);
            Assert.AreEqual(0, slider.layer, "no parent");
            Assert.IsTrue(slider.transform.parent == null);
            Vector2 position = new Vector2(3f, 4f);
            Rect(slider, "").anchoredPosition = position;
            DefaultControls.SetParentAndAlign(slider, parent);
            Assert.IsTrue(slider.transform.parent == parent.transform);
            SameVector(position, Rect(slider, "").anchoredPosition, "placed as set");
            foreach (Transform t in slider.GetComponentsInChildren<Transform>(true))
                Assert.AreEqual(5, t.gameObject.layer, t.name);
        }

        // Built controls work: on an overlay canvas the button clicks, the
        // toggle flips and fades its check mark out, the slider jumps to a
        // press at its middle.
        [Test]
        public void BuiltControlsWorkUnderTheMouse()
        {
            var stage = new ControlStage();
            float centre = ControlStage.kScreen / 2f;

            GameObject button = DefaultControls.CreateButton(new ControlSprites());
            DefaultControls.SetParentAndAlign(button, stage.canvas.gameObject);
            int clicks = 0;
            button.GetComponent<Button>().onClick.AddListener(() => ++clicks);
            ControlStage.Frame(2);
            ControlStage.Press(centre, centre);
            ControlStage.Release(centre, centre);
            Assert.AreEqual(1, clicks, "clicked");
            Object.DestroyImmediate(button);

            GameObject toggleRoot = DefaultControls.CreateToggle(new ControlSprites());
            DefaultControls.SetParentAndAlign(toggleRoot, stage.canvas.gameObject);
            Toggle toggle = toggleRoot.GetComponent<Toggle>();
            ControlStage.Frame();
            Near.Check(1f, toggle.checkmark.canvasRenderer.GetColor().a, 1e-4f, "check mark shown");
            ControlStage.Press(centre, centre);
            ControlStage.Release(centre, centre);
            Assert.IsFalse(toggle.isOn, "flipped");
            ControlStage.Frame(4);
            Near.Check(0f, toggle.checkmark.canvasRenderer.GetColor().a, 1e-4f, "check mark faded out");
            Object.DestroyImmediate(toggleRoot);

            GameObject sliderRoot = DefaultControls.CreateSlider(new ControlSprites());
            DefaultControls.SetParentAndAlign(sliderRoot, stage.canvas.gameObject);
            Slider slider = sliderRoot.GetComponent<Slider>();
            ControlStage.Frame();
            // The handle's track is 140 wide about the centre: 35 right of
            // the centre is three quarters.
            ControlStage.Press(centre + 35f, centre);
            ControlStage.Release(centre + 35f, centre);
            Near.Check(0.75f, slider.value, 1e-4f, "value");
            Near.Check(0.75f, slider.fillRect.anchorMax.x, 1e-4f, "fill");
            Near.Check(0.75f, slider.handleRect.anchorMin.x, 1e-4f, "handle");
            Object.DestroyImmediate(sliderRoot);

            GameObject dropdownRoot = DefaultControls.CreateDropdown(new ControlSprites());
            DefaultControls.SetParentAndAlign(dropdownRoot, stage.canvas.gameObject);
            Dropdown dropdown = dropdownRoot.GetComponent<Dropdown>();
            int[] heard = { -1, 0 };
            dropdown.onValueChanged.AddListener(value => { heard[0] = value; ++heard[1]; });
            ControlStage.Frame();
            ControlStage.Press(centre, centre);
            ControlStage.Release(centre, centre);
            Transform shown = null;
            for (int i = 0; i < dropdownRoot.transform.childCount; ++i)
                if (dropdownRoot.transform.GetChild(i).gameObject.activeSelf &&
                    dropdownRoot.transform.GetChild(i).GetComponent<Canvas>() != null)
                    shown = dropdownRoot.transform.GetChild(i);
            Assert.IsTrue(shown != null, "the list is shown");
            Toggle[] rows = shown.GetComponentsInChildren<Toggle>(false);
            Assert.AreEqual(3, rows.Length, "one row per option");
            Assert.IsTrue(rows[0].isOn && !rows[1].isOn && !rows[2].isOn, "the first is the current one");
            ControlStage.Frame(5);
            Vector3 third = rows[2].transform.position;
            Assert.IsTrue(third.y < centre, "the rows hang below the control");
            ControlStage.Press(third.x, third.y);
            ControlStage.Release(third.x, third.y);
            Assert.AreEqual(2, dropdown.value, "the third chosen");
            Assert.AreEqual(2, heard[0]);
            Assert.AreEqual(1, heard[1], "told once");
            Assert.AreEqual(dropdown.options[2].text, dropdown.captionText.text, "caption");
        }

        static void Tap(float x, float y)
        {
            UITestHost.Mouse(x, y, 0, 0f);
            ControlStage.Frame();
            ControlStage.Press(x, y);
            ControlStage.Release(x, y);
        }

        // On the GLES device: a drop-down near the bottom of an overlay
        // canvas over a blue background opens its list above itself (there is
        // no room below), and a tap elsewhere clears it after the fade.
        [Test]
        public void ADropdownAtTheBottomDrawsItsListAbove()
        {
            var stage = new ControlStage();
            int centre = ControlStage.kScreen / 2;
            stage.Painted("Background", new Vector2(ControlStage.kScreen, ControlStage.kScreen),
                          new Color(0f, 0f, 0.5f, 1f));
            GameObject root = DefaultControls.CreateDropdown(new ControlSprites());
            DefaultControls.SetParentAndAlign(root, stage.canvas.gameObject);
            // The control spans y 45 to 75; a list hung below would reach y -73.
            Rect(root, "").anchoredPosition = new Vector2(0f, 60f - centre);
            ControlStage.Frame(2);
            Color32 background = UITestHost.ReadPixel(centre, 20);
            Assert.AreEqual(background, UITestHost.ReadPixel(centre, 100), "nothing above before the tap");

            Tap(centre, 60f);
            ControlStage.Frame(5);
            Color32 above = UITestHost.ReadPixel(centre, 100);
            Assert.IsTrue(above.r >= 240 && above.g >= 240 && above.b >= 240, "the list above: " + above);
            Assert.AreEqual(background, UITestHost.ReadPixel(centre, 20), "below stays background");

            Tap(20f, 380f);
            ControlStage.Frame(8);
            Assert.AreEqual(background, UITestHost.ReadPixel(centre, 100), "cleared after the fade");
            Assert.AreEqual(3, root.transform.childCount, "the list is gone: label, arrow and template are left");
        }
    }
}
