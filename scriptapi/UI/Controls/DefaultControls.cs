using TavixEngine.Sprites;

namespace TavixEngine.UI
{
    // Ready-to-use control hierarchies built from game objects, rect
    // transforms and UI components. Each factory returns a new unparented
    // root for the caller to place; every child keeps its rect transform as
    // set here and takes its parent's layer. The factories may run in the
    // player, so any sprite may be null. Main thread only.
    public static class DefaultControls
    {
        static readonly Vector2 s_WideElementSize = new Vector2(160f, 30f);
        static readonly Vector2 s_ThinElementSize = new Vector2(160f, 20f);
        static readonly Vector2 s_ImageElementSize = new Vector2(100f, 100f);
        static readonly Color s_DefaultSelectableColor = new Color(1f, 1f, 1f, 1f);
        static readonly Color s_PanelColor = new Color(1f, 1f, 1f, 0.392f);
        static readonly Color s_TextColor = new Color(50f / 255f, 50f / 255f, 50f / 255f, 1f);

        // The text shapes of TextAnchor and FontStyle used here.
        const TextAnchor kMiddleLeft = (TextAnchor)3;
        const TextAnchor kMiddleCenter = (TextAnchor)4;
        const FontStyle kItalic = (FontStyle)2;

        static GameObject CreateUIElementRoot(string name, Vector2 size)
        {
            var child = new GameObject(name);
            RectTransform rectTransform = child.AddComponent<RectTransform>();
            rectTransform.sizeDelta = size;
            return child;
        }

        static GameObject CreateUIObject(string name, GameObject parent)
        {
            var go = new GameObject(name);
            go.AddComponent<RectTransform>();
            SetParentAndAlign(go, parent);
            return go;
        }

        internal static void SetParentAndAlign(GameObject child, GameObject parent)
        {
            if (parent == null)
                return;
            child.transform.SetParent(parent.transform, false);
            SetLayerRecursively(child, parent.layer);
        }

        internal static void SetLayerRecursively(GameObject go, int layer)
        {
            go.layer = layer;
            Transform t = go.transform;
            for (int i = 0; i < t.childCount; i++)
                SetLayerRecursively(t.GetChild(i).gameObject, layer);
        }

        static void SetDefaultTextValues(Text text)
        {
            text.color = s_TextColor;
        }

        static void SetDefaultColorTransitionValues(Selectable selectable)
        {
            ColorBlock colors = selectable.colors;
            colors.highlightedColor = new Color(0.882f, 0.882f, 0.882f, 1f);
            colors.pressedColor = new Color(0.698f, 0.698f, 0.698f, 1f);
            colors.disabledColor = new Color(0.521f, 0.521f, 0.521f, 1f);
            selectable.colors = colors;
        }

        static Image AddImage(GameObject go, Sprite sprite, Image.Type type, Color color)
        {
            Image image = go.AddComponent<Image>();
            image.sprite = sprite;
            image.type = type;
            image.color = color;
            return image;
        }

        static Image AddSlicedImage(GameObject go, Sprite sprite)
        {
            Image image = go.AddComponent<Image>();
            image.sprite = sprite;
            image.type = Image.Type.Sliced;
            return image;
        }

        static void Stretch(RectTransform rect)
        {
            rect.anchorMin = Vector2.zero;
            rect.anchorMax = Vector2.one;
            rect.sizeDelta = Vector2.zero;
        }

        public static GameObject CreatePanel(ControlSprites resources)
        {
            GameObject panelRoot = CreateUIElementRoot(UITexts.kControlPanel, s_WideElementSize);
            RectTransform rectTransform = panelRoot.GetComponent<RectTransform>();
            rectTransform.anchorMin = Vector2.zero;
            rectTransform.anchorMax = Vector2.one;
            rectTransform.anchoredPosition = Vector2.zero;
            rectTransform.sizeDelta = Vector2.zero;
            AddImage(panelRoot, resources.background, Image.Type.Sliced, s_PanelColor);
            return panelRoot;
        }

        public static GameObject CreateButton(ControlSprites resources)
        {
            GameObject buttonRoot = CreateUIElementRoot(UITexts.kControlButton, s_WideElementSize);
            // A plain object: the text graphic brings its rect transform.
            var childText = new GameObject(UITexts.kControlText);
            SetParentAndAlign(childText, buttonRoot);

            AddImage(buttonRoot, resources.standard, Image.Type.Sliced, s_DefaultSelectableColor);
            Button button = buttonRoot.AddComponent<Button>();
            SetDefaultColorTransitionValues(button);

            Text text = childText.AddComponent<Text>();
            text.text = UITexts.kControlButton;
            text.alignment = kMiddleCenter;
            SetDefaultTextValues(text);
            Stretch(childText.GetComponent<RectTransform>());
            return buttonRoot;
        }

        public static GameObject CreateText(ControlSprites resources)
        {
            GameObject go = CreateUIElementRoot(UITexts.kControlText, s_WideElementSize);
            Text text = go.AddComponent<Text>();
            text.text = UITexts.kControlDefaultText;
            SetDefaultTextValues(text);
            return go;
        }

        public static GameObject CreateImage(ControlSprites resources)
        {
            GameObject go = CreateUIElementRoot(UITexts.kControlImage, s_ImageElementSize);
            go.AddComponent<Image>();
            return go;
        }

        public static GameObject CreateRawImage(ControlSprites resources)
        {
            GameObject go = CreateUIElementRoot(UITexts.kControlRawImage, s_ImageElementSize);
            go.AddComponent<RawImage>();
            return go;
        }

        public static GameObject CreateSlider(ControlSprites resources)
        {
            GameObject root = CreateUIElementRoot(UITexts.kControlSlider, s_ThinElementSize);
            GameObject background = CreateUIObject(UITexts.kControlBackground, root);
            GameObject fillArea = CreateUIObject(UITexts.kControlFillArea, root);
            GameObject fill = CreateUIObject(UITexts.kControlFill, fillArea);
            GameObject handleArea = CreateUIObject(UITexts.kControlHandleArea, root);
            GameObject handle = CreateUIObject(UITexts.kControlHandle, handleArea);

            AddImage(background, resources.background, Image.Type.Sliced, s_DefaultSelectableColor);
            RectTransform backgroundRect = background.GetComponent<RectTransform>();
            backgroundRect.anchorMin = new Vector2(0f, 0.25f);
            backgroundRect.anchorMax = new Vector2(1f, 0.75f);
            backgroundRect.sizeDelta = Vector2.zero;

            RectTransform fillAreaRect = fillArea.GetComponent<RectTransform>();
            fillAreaRect.anchorMin = new Vector2(0f, 0.25f);
            fillAreaRect.anchorMax = new Vector2(1f, 0.75f);
            fillAreaRect.anchoredPosition = new Vector2(-5f, 0f);
            fillAreaRect.sizeDelta = new Vector2(-20f, 0f);

            AddImage(fill, resources.standard, Image.Type.Sliced, s_DefaultSelectableColor);
            fill.GetComponent<RectTransform>().sizeDelta = new Vector2(10f, 0f);

            RectTransform handleAreaRect = handleArea.GetComponent<RectTransform>();
            handleAreaRect.sizeDelta = new Vector2(-20f, 0f);
            handleAreaRect.anchorMin = Vector2.zero;
            handleAreaRect.anchorMax = Vector2.one;

            Image handleImage = handle.AddComponent<Image>();
            handleImage.sprite = resources.knob;
            handleImage.color = s_DefaultSelectableColor;
            handle.GetComponent<RectTransform>().sizeDelta = new Vector2(20f, 0f);

            Slider slider = root.AddComponent<Slider>();
            slider.fillRect = fill.GetComponent<RectTransform>();
            slider.handleRect = handle.GetComponent<RectTransform>();
            slider.targetGraphic = handleImage;
            slider.direction = SliderDirection.LeftToRight;
            SetDefaultColorTransitionValues(slider);
            return root;
        }

        public static GameObject CreateScrollbar(ControlSprites resources)
        {
            GameObject scrollbarRoot = CreateUIElementRoot(UITexts.kControlScrollbar, s_ThinElementSize);
            GameObject slidingArea = CreateUIObject(UITexts.kControlSlidingArea, scrollbarRoot);
            GameObject handle = CreateUIObject(UITexts.kControlHandle, slidingArea);

            AddImage(scrollbarRoot, resources.background, Image.Type.Sliced, s_DefaultSelectableColor);
            Image handleImage = AddImage(handle, resources.standard, Image.Type.Sliced, s_DefaultSelectableColor);
            handle.GetComponent<RectTransform>().sizeDelta = new Vector2(20f, 20f);

            RectTransform slidingAreaRect = slidingArea.GetComponent<RectTransform>();
            slidingAreaRect.sizeDelta = new Vector2(-20f, -20f);
            slidingAreaRect.anchorMin = Vector2.zero;
            slidingAreaRect.anchorMax = Vector2.one;

            Scrollbar scrollbar = scrollbarRoot.AddComponent<Scrollbar>();
            scrollbar.handleRect = handle.GetComponent<RectTransform>();
            scrollbar.targetGraphic = handleImage;
            SetDefaultColorTransitionValues(scrollbar);
            return scrollbarRoot;
        }

        public static GameObject CreateToggle(ControlSprites resources)
        {
            GameObject toggleRoot = CreateUIElementRoot(UITexts.kControlToggle, s_ThinElementSize);
            GameObject background = CreateUIObject(UITexts.kControlBackground, toggleRoot);
            GameObject checkmark = CreateUIObject(UITexts.kControlCheckmark, background);
            GameObject childLabel = CreateUIObject(UITexts.kControlLabel, toggleRoot);

            Toggle toggle = toggleRoot.AddComponent<Toggle>();
            toggle.isOn = true;

            Image backgroundImage = AddImage(background, resources.standard, Image.Type.Sliced, s_DefaultSelectableColor);
            RectTransform backgroundRect = background.GetComponent<RectTransform>();
            backgroundRect.anchorMin = new Vector2(0f, 1f);
            backgroundRect.anchorMax = new Vector2(0f, 1f);
            backgroundRect.anchoredPosition = new Vector2(10f, -10f);
            backgroundRect.sizeDelta = new Vector2(20f, 20f);

            Image checkmarkImage = checkmark.AddComponent<Image>();
            checkmarkImage.sprite = resources.checkmark;
            RectTransform checkmarkRect = checkmark.GetComponent<RectTransform>();
            checkmarkRect.anchorMin = new Vector2(0.5f, 0.5f);
            checkmarkRect.anchorMax = new Vector2(0.5f, 0.5f);
            checkmarkRect.anchoredPosition = Vector2.zero;
            checkmarkRect.sizeDelta = new Vector2(20f, 20f);

            Text label = childLabel.AddComponent<Text>();
            label.text = UITexts.kControlToggle;
            SetDefaultTextValues(label);
            RectTransform labelRect = childLabel.GetComponent<RectTransform>();
            labelRect.anchorMin = Vector2.zero;
            labelRect.anchorMax = Vector2.one;
            labelRect.offsetMin = new Vector2(23f, 1f);
            labelRect.offsetMax = new Vector2(-5f, -2f);

            toggle.checkmark = checkmarkImage;
            toggle.targetGraphic = backgroundImage;
            SetDefaultColorTransitionValues(toggle);
            return toggleRoot;
        }

        public static GameObject CreateInputField(ControlSprites resources)
        {
            GameObject root = CreateUIElementRoot(UITexts.kControlInputField, s_WideElementSize);
            GameObject childPlaceholder = CreateUIObject(UITexts.kControlPlaceholder, root);
            GameObject childText = CreateUIObject(UITexts.kControlText, root);

            AddImage(root, resources.inputField, Image.Type.Sliced, s_DefaultSelectableColor);
            InputField inputField = root.AddComponent<InputField>();
            SetDefaultColorTransitionValues(inputField);

            Text text = childText.AddComponent<Text>();
            text.text = "";
            text.supportRichText = false;
            SetDefaultTextValues(text);

            Text placeholder = childPlaceholder.AddComponent<Text>();
            placeholder.text = UITexts.kControlPlaceholderText;
            placeholder.fontStyle = kItalic;
            Color placeholderColor = text.color;
            placeholderColor.a *= 0.5f;
            placeholder.color = placeholderColor;

            InsetTextRect(childText.GetComponent<RectTransform>());
            InsetTextRect(childPlaceholder.GetComponent<RectTransform>());

            inputField.textComponent = text;
            inputField.placeholder = placeholder;
            return root;
        }

        static void InsetTextRect(RectTransform rect)
        {
            Stretch(rect);
            rect.offsetMin = new Vector2(10f, 6f);
            rect.offsetMax = new Vector2(-10f, -7f);
        }

        public static GameObject CreateDropdown(ControlSprites resources)
        {
            GameObject root = CreateUIElementRoot(UITexts.kControlDropdown, s_WideElementSize);
            GameObject label = CreateUIObject(UITexts.kControlLabel, root);
            GameObject arrow = CreateUIObject(UITexts.kControlArrow, root);
            GameObject template = CreateUIObject(UITexts.kControlTemplate, root);
            GameObject viewport = CreateUIObject(UITexts.kControlViewport, template);
            GameObject content = CreateUIObject(UITexts.kControlContent, viewport);
            GameObject item = CreateUIObject(UITexts.kControlItem, content);
            GameObject itemBackground = CreateUIObject(UITexts.kControlItemBackground, item);
            GameObject itemCheckmark = CreateUIObject(UITexts.kControlItemCheckmark, item);
            GameObject itemLabel = CreateUIObject(UITexts.kControlItemLabel, item);

            // The list scrolls with a vertical bar on the template's right edge.
            GameObject scrollbar = CreateScrollbar(resources);
            scrollbar.name = UITexts.kControlScrollbar;
            SetParentAndAlign(scrollbar, template);
            Scrollbar scrollbarScrollbar = scrollbar.GetComponent<Scrollbar>();
            scrollbarScrollbar.ChangeDirection(ScrollbarDirection.BottomToTop, true);
            RectTransform scrollbarRect = scrollbar.GetComponent<RectTransform>();
            scrollbarRect.anchorMin = Vector2.right;
            scrollbarRect.anchorMax = Vector2.one;
            scrollbarRect.pivot = Vector2.one;
            scrollbarRect.sizeDelta = new Vector2(scrollbarRect.sizeDelta.x, 0f);

            Text itemLabelText = itemLabel.AddComponent<Text>();
            SetDefaultTextValues(itemLabelText);
            itemLabelText.alignment = kMiddleLeft;

            Image itemBackgroundImage = itemBackground.AddComponent<Image>();
            itemBackgroundImage.color = new Color32(245, 245, 245, 255);

            Image itemCheckmarkImage = itemCheckmark.AddComponent<Image>();
            itemCheckmarkImage.sprite = resources.checkmark;

            Toggle itemToggle = item.AddComponent<Toggle>();
            itemToggle.targetGraphic = itemBackgroundImage;
            itemToggle.checkmark = itemCheckmarkImage;
            itemToggle.isOn = true;

            AddSlicedImage(template, resources.standard);
            ScrollRect templateScrollRect = template.AddComponent<ScrollRect>();
            templateScrollRect.content = content.GetComponent<RectTransform>();
            templateScrollRect.viewport = viewport.GetComponent<RectTransform>();
            templateScrollRect.horizontal = false;
            templateScrollRect.movementType = ContentLimit.Clamped;
            templateScrollRect.verticalScrollbar = scrollbarScrollbar;
            templateScrollRect.verticalScrollbarVisibility = ScrollbarMode.AutoHideAndExpand;
            templateScrollRect.verticalScrollbarSpacing = -3f;

            viewport.AddComponent<Mask>().showMaskGraphic = false;
            AddSlicedImage(viewport, resources.mask);

            Text labelText = label.AddComponent<Text>();
            SetDefaultTextValues(labelText);
            labelText.alignment = kMiddleLeft;

            Image arrowImage = arrow.AddComponent<Image>();
            arrowImage.sprite = resources.dropdown;

            Image backgroundImage = AddImage(root, resources.standard, Image.Type.Sliced, s_DefaultSelectableColor);
            Dropdown dropdown = root.AddComponent<Dropdown>();
            dropdown.targetGraphic = backgroundImage;
            SetDefaultColorTransitionValues(dropdown);
            dropdown.template = template.GetComponent<RectTransform>();
            dropdown.captionText = labelText;
            dropdown.itemText = itemLabelText;

            itemLabelText.text = UITexts.kControlOptionA;
            dropdown.options.Add(new OptionData(UITexts.kControlOptionA));
            dropdown.options.Add(new OptionData(UITexts.kControlOptionB));
            dropdown.options.Add(new OptionData(UITexts.kControlOptionC));
            dropdown.RefreshShownValue();

            RectTransform labelRect = label.GetComponent<RectTransform>();
            labelRect.anchorMin = Vector2.zero;
            labelRect.anchorMax = Vector2.one;
            labelRect.offsetMin = new Vector2(10f, 6f);
            labelRect.offsetMax = new Vector2(-25f, -7f);

            RectTransform arrowRect = arrow.GetComponent<RectTransform>();
            arrowRect.anchorMin = new Vector2(1f, 0.5f);
            arrowRect.anchorMax = new Vector2(1f, 0.5f);
            arrowRect.sizeDelta = new Vector2(20f, 20f);
            arrowRect.anchoredPosition = new Vector2(-15f, 0f);

            RectTransform templateRect = template.GetComponent<RectTransform>();
            templateRect.anchorMin = Vector2.zero;
            templateRect.anchorMax = Vector2.right;
            templateRect.pivot = new Vector2(0.5f, 1f);
            templateRect.anchoredPosition = new Vector2(0f, 2f);
            templateRect.sizeDelta = new Vector2(0f, 150f);

            RectTransform viewportRect = viewport.GetComponent<RectTransform>();
            viewportRect.anchorMin = Vector2.zero;
            viewportRect.anchorMax = Vector2.one;
            viewportRect.sizeDelta = new Vector2(-18f, 0f);
            viewportRect.pivot = Vector2.up;

            RectTransform contentRect = content.GetComponent<RectTransform>();
            contentRect.anchorMin = Vector2.up;
            contentRect.anchorMax = Vector2.one;
            contentRect.pivot = new Vector2(0.5f, 1f);
            contentRect.anchoredPosition = Vector2.zero;
            contentRect.sizeDelta = new Vector2(0f, 28f);

            RectTransform itemRect = item.GetComponent<RectTransform>();
            itemRect.anchorMin = new Vector2(0f, 0.5f);
            itemRect.anchorMax = new Vector2(1f, 0.5f);
            itemRect.sizeDelta = new Vector2(0f, 20f);

            Stretch(itemBackground.GetComponent<RectTransform>());

            RectTransform itemCheckmarkRect = itemCheckmark.GetComponent<RectTransform>();
            itemCheckmarkRect.anchorMin = new Vector2(0f, 0.5f);
            itemCheckmarkRect.anchorMax = new Vector2(0f, 0.5f);
            itemCheckmarkRect.sizeDelta = new Vector2(20f, 20f);
            itemCheckmarkRect.anchoredPosition = new Vector2(10f, 0f);

            RectTransform itemLabelRect = itemLabel.GetComponent<RectTransform>();
            itemLabelRect.anchorMin = Vector2.zero;
            itemLabelRect.anchorMax = Vector2.one;
            itemLabelRect.offsetMin = new Vector2(20f, 1f);
            itemLabelRect.offsetMax = new Vector2(-10f, -2f);

            // Shown only through the copies the drop-down makes of it.
            template.SetActive(false);
            return root;
        }

        public static GameObject CreateScrollView(ControlSprites resources)
        {
            GameObject root = CreateUIElementRoot(UITexts.kControlScrollView, new Vector2(200f, 200f));
            GameObject viewport = CreateUIObject(UITexts.kControlViewport, root);
            GameObject content = CreateUIObject(UITexts.kControlContent, viewport);

            GameObject hScrollbar = CreateScrollbar(resources);
            hScrollbar.name = UITexts.kControlHorizontalScrollbar;
            SetParentAndAlign(hScrollbar, root);
            RectTransform hScrollbarRect = hScrollbar.GetComponent<RectTransform>();
            hScrollbarRect.anchorMin = Vector2.zero;
            hScrollbarRect.anchorMax = new Vector2(1f, 0f);
            hScrollbarRect.pivot = Vector2.zero;
            hScrollbarRect.sizeDelta = new Vector2(0f, hScrollbarRect.sizeDelta.y);

            GameObject vScrollbar = CreateScrollbar(resources);
            vScrollbar.name = UITexts.kControlVerticalScrollbar;
            SetParentAndAlign(vScrollbar, root);
            vScrollbar.GetComponent<Scrollbar>().ChangeDirection(ScrollbarDirection.BottomToTop, true);
            RectTransform vScrollbarRect = vScrollbar.GetComponent<RectTransform>();
            vScrollbarRect.anchorMin = new Vector2(1f, 0f);
            vScrollbarRect.anchorMax = Vector2.one;
            vScrollbarRect.pivot = Vector2.one;
            vScrollbarRect.sizeDelta = new Vector2(vScrollbarRect.sizeDelta.x, 0f);

            RectTransform viewportRect = viewport.GetComponent<RectTransform>();
            Stretch(viewportRect);
            viewportRect.pivot = Vector2.up;

            RectTransform contentRect = content.GetComponent<RectTransform>();
            contentRect.anchorMin = Vector2.up;
            contentRect.anchorMax = Vector2.one;
            contentRect.sizeDelta = new Vector2(0f, 300f);
            contentRect.pivot = Vector2.up;

            ScrollRect scrollRect = root.AddComponent<ScrollRect>();
            scrollRect.content = contentRect;
            scrollRect.viewport = viewportRect;
            scrollRect.horizontalScrollbar = hScrollbar.GetComponent<Scrollbar>();
            scrollRect.verticalScrollbar = vScrollbar.GetComponent<Scrollbar>();
            scrollRect.horizontalScrollbarVisibility = ScrollbarMode.AutoHideAndExpand;
            scrollRect.verticalScrollbarVisibility = ScrollbarMode.AutoHideAndExpand;
            scrollRect.horizontalScrollbarSpacing = -3f;
            scrollRect.verticalScrollbarSpacing = -3f;
            AddImage(root, resources.background, Image.Type.Sliced, s_PanelColor);

            viewport.AddComponent<Mask>().showMaskGraphic = false;
            AddSlicedImage(viewport, resources.mask);
            return root;
        }
    }
}
