using System;
using System.Collections;
using System.Collections.Generic;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // A control showing the current choice of a list of options in a caption
    // text and image. A click or a submit opens the list: a copy of the
    // template with one row per option, on its own canvas sorted above the
    // rest, and below it a transparent blocker over the whole canvas, so a
    // click anywhere else closes the list. The list fades in and out on
    // unscaled time and is destroyed once the fade-out is over.
    [ComponentMenuPath("UI/Dropdown", 35)]
    public class Dropdown : Selectable, IPointerClickReceiver, ISubmitReceiver, ICancelReceiver
    {
        const float kFadeDuration = 0.15f;
        // The list draws and is hit above everything of its canvas; its
        // blocker one order lower.
        const int kListSortingOrder = 30000;

        // Stands for the absent option while the list is empty.
        static readonly OptionData s_NoOptionData = new OptionData();
        static readonly Vector3[] s_Corners = new Vector3[4];

        [SerializeField]
        RectTransform m_Template;

        [SerializeField]
        Text m_CaptionText;

        [SerializeField]
        Image m_CaptionImage;

        [SerializeField]
        Text m_ItemText;

        [SerializeField]
        Image m_ItemImage;

        [SerializeField]
        int m_Value;

        [SerializeField]
        OptionDataList m_Options = new OptionDataList();

        [SerializeField]
        DropdownEvent m_OnValueChanged = new DropdownEvent();

        [NonSerialized]
        GameObject m_Dropdown;

        [NonSerialized]
        GameObject m_Blocker;

        [NonSerialized]
        List<DropdownItem> m_Items = new List<DropdownItem>();

        [NonSerialized]
        TweenRunner<FloatTween> m_AlphaTweenRunner;

        [NonSerialized]
        bool m_ValidTemplate;

        protected Dropdown()
        {
        }

        // ---- Settings ----

        public RectTransform template
        {
            get { return m_Template; }
            set
            {
                m_Template = value;
                RefreshShownValue();
            }
        }

        public Text captionText
        {
            get { return m_CaptionText; }
            set
            {
                m_CaptionText = value;
                RefreshShownValue();
            }
        }

        public Image captionImage
        {
            get { return m_CaptionImage; }
            set
            {
                m_CaptionImage = value;
                RefreshShownValue();
            }
        }

        public Text itemText
        {
            get { return m_ItemText; }
            set
            {
                m_ItemText = value;
                RefreshShownValue();
            }
        }

        public Image itemImage
        {
            get { return m_ItemImage; }
            set
            {
                m_ItemImage = value;
                RefreshShownValue();
            }
        }

        public List<OptionData> options
        {
            get { return m_Options.options; }
            set
            {
                m_Options.options = value;
                RefreshShownValue();
            }
        }

        public DropdownEvent onValueChanged
        {
            get { return m_OnValueChanged; }
            set { m_OnValueChanged = value; }
        }

        // Clamped to the options; only a real change is shown and told.
        public int value
        {
            get { return m_Value; }
            set
            {
                if (Application.isPlaying && (value == m_Value || options.Count == 0))
                    return;
                m_Value = Mathf.Clamp(value, 0, options.Count - 1);
                RefreshShownValue();
                m_OnValueChanged.Invoke(m_Value);
            }
        }

        // ---- Options ----

        public void RefreshShownValue()
        {
            OptionData data = s_NoOptionData;
            if (options.Count > 0)
                data = options[Mathf.Clamp(m_Value, 0, options.Count - 1)];
            if (m_CaptionText != null)
                m_CaptionText.text = data != null && data.text != null ? data.text : "";
            if (m_CaptionImage != null)
            {
                m_CaptionImage.sprite = data != null ? data.image : null;
                m_CaptionImage.enabled = m_CaptionImage.sprite != null;
            }
        }

        public void AddOptions(List<OptionData> options)
        {
            this.options.AddRange(options);
            RefreshShownValue();
        }

        public void AddOptions(List<string> options)
        {
            for (int i = 0; i < options.Count; ++i)
                this.options.Add(new OptionData(options[i]));
            RefreshShownValue();
        }

        public void AddOptions(List<Sprite> options)
        {
            for (int i = 0; i < options.Count; ++i)
                this.options.Add(new OptionData(options[i]));
            RefreshShownValue();
        }

        // The value keeps its number: the caption shows the empty option.
        public void ClearOptions()
        {
            options.Clear();
            RefreshShownValue();
        }

        // ---- Life cycle and receivers ----

        protected override void Awake()
        {
            base.Awake();
            m_AlphaTweenRunner = new TweenRunner<FloatTween>();
            m_AlphaTweenRunner.Init(this);
            if (m_CaptionImage != null)
                m_CaptionImage.enabled = m_CaptionImage.sprite != null;
            if (m_Template != null)
                m_Template.gameObject.SetActive(false);
        }

        public virtual void OnPointerClick(PointerEventData eventData)
        {
            Show();
        }

        public virtual void OnSubmit(BaseEventData eventData)
        {
            Show();
        }

        public virtual void OnCancel(BaseEventData eventData)
        {
            Hide();
        }

        // ---- The template ----

        // Checks the template once and prepares it: the row toggle gets its
        // DropdownItem, the template its own sorted canvas, raycaster and
        // canvas group, which every copy then carries.
        void SetupTemplate()
        {
            m_ValidTemplate = false;
            if (m_Template == null)
            {
                Debug.LogError(UITexts.kDropdownNoTemplate, this);
                return;
            }
            GameObject templateObject = m_Template.gameObject;
            templateObject.SetActive(true);
            Toggle itemToggle = m_Template.GetComponentInChildren<Toggle>();
            m_ValidTemplate = true;
            string error = null;
            if (itemToggle == null || itemToggle.transform == m_Template)
                error = UITexts.kDropdownNoItemToggle;
            else if (!(itemToggle.transform.parent is RectTransform))
                error = UITexts.kDropdownItemParentNotRect;
            else if (m_ItemText != null && !IsInside(m_ItemText.transform, itemToggle.transform))
                error = UITexts.kDropdownItemTextOutside;
            else if (m_ItemImage != null && !IsInside(m_ItemImage.transform, itemToggle.transform))
                error = UITexts.kDropdownItemImageOutside;
            if (error != null)
            {
                m_ValidTemplate = false;
                Debug.LogError(error, m_Template);
                templateObject.SetActive(false);
                return;
            }

            DropdownItem item = itemToggle.gameObject.AddComponent<DropdownItem>();
            item.text = m_ItemText;
            item.image = m_ItemImage;
            item.toggle = itemToggle;
            item.rectTransform = itemToggle.transform as RectTransform;

            Canvas listCanvas = GetOrAddComponent<Canvas>(templateObject);
            listCanvas.overrideSorting = true;
            listCanvas.sortingOrder = kListSortingOrder;
            GetOrAddComponent<GraphicRaycaster>(templateObject);
            GetOrAddComponent<CanvasGroup>(templateObject);
            templateObject.SetActive(false);
            m_ValidTemplate = true;
        }

        static bool IsInside(Transform child, Transform root)
        {
            return child == root || child.IsChildOf(root);
        }

        static T GetOrAddComponent<T>(GameObject go) where T : Component
        {
            T component = go.GetComponent<T>();
            if (component == null)
                component = go.AddComponent<T>();
            return component;
        }

        // ---- Showing ----

        public void Show()
        {
            if (!IsActive() || !IsInteractable() || m_Dropdown != null)
                return;
            if (!m_ValidTemplate)
            {
                SetupTemplate();
                if (!m_ValidTemplate)
                    return;
            }

            List<Canvas> canvases = ListPool<Canvas>.Get();
            gameObject.GetComponentsInParent(false, canvases);
            Canvas rootCanvas = canvases.Count > 0 ? canvases[0] : null;
            ListPool<Canvas>.Release(canvases);
            if (rootCanvas == null)
                return;

            m_Template.gameObject.SetActive(true);
            m_Dropdown = CreateDropdownList(m_Template.gameObject);
            m_Dropdown.name = UITexts.kDropdownListName;
            m_Dropdown.SetActive(true);
            RectTransform dropdownRect = m_Dropdown.transform as RectTransform;
            dropdownRect.SetParent(m_Template.transform.parent, false);

            DropdownItem itemTemplate = m_Dropdown.GetComponentInChildren<DropdownItem>();
            GameObject content = itemTemplate.rectTransform.parent.gameObject;
            RectTransform contentRect = content.transform as RectTransform;
            itemTemplate.rectTransform.gameObject.SetActive(true);

            Rect dropdownContentRect = contentRect.rect;
            Rect itemTemplateRect = itemTemplate.rectTransform.rect;
            Vector2 itemLocalPosition = itemTemplate.rectTransform.localPosition;
            Vector2 offsetMin = itemTemplateRect.min - dropdownContentRect.min + itemLocalPosition;
            Vector2 offsetMax = itemTemplateRect.max - dropdownContentRect.max + itemLocalPosition;
            Vector2 itemSize = itemTemplateRect.size;

            m_Items.Clear();
            Toggle prev = null;
            for (int i = 0; i < options.Count; ++i)
            {
                OptionData data = options[i];
                DropdownItem item = AddItem(data, itemTemplate, m_Items);
                if (item == null)
                    continue;
                Toggle toggle = item.toggle;
                toggle.isOn = i == m_Value;
                toggle.onValueChanged.AddListener(on => OnSelectItem(toggle));
                if (toggle.isOn)
                    toggle.Select();
                if (prev != null)
                {
                    Navigation prevNav = prev.navigation;
                    Navigation toggleNav = toggle.navigation;
                    prevNav.mode = NavigationMode.Explicit;
                    toggleNav.mode = NavigationMode.Explicit;
                    prevNav.selectOnDown = toggle;
                    prevNav.selectOnRight = toggle;
                    toggleNav.selectOnLeft = prev;
                    toggleNav.selectOnUp = prev;
                    prev.navigation = prevNav;
                    toggle.navigation = toggleNav;
                }
                prev = toggle;
            }

            // The content holds its rows exactly; the list shrinks to it but
            // never grows past the template's height (it scrolls instead).
            Vector2 sizeDelta = contentRect.sizeDelta;
            sizeDelta.y = offsetMin.y + itemSize.y * m_Items.Count - offsetMax.y;
            contentRect.sizeDelta = sizeDelta;
            float extraSpace = dropdownRect.rect.height - contentRect.rect.height;
            if (extraSpace > 0f)
                dropdownRect.sizeDelta = new Vector2(dropdownRect.sizeDelta.x, dropdownRect.sizeDelta.y - extraSpace);

            // A list leaving the canvas on an axis opens the other way.
            dropdownRect.GetWorldCorners(s_Corners);
            RectTransform canvasTransform = rootCanvas.transform as RectTransform;
            Rect canvasRect = canvasTransform.rect;
            for (int axis = 0; axis < 2; ++axis)
            {
                bool outside = false;
                for (int i = 0; i < 4; ++i)
                {
                    Vector3 corner = canvasTransform.InverseTransformPoint(s_Corners[i]);
                    if (corner[axis] < canvasRect.min[axis] || corner[axis] > canvasRect.max[axis])
                    {
                        outside = true;
                        break;
                    }
                }
                if (outside)
                    RectTransformUtility.FlipLayoutOnAxis(dropdownRect, axis, false, false);
            }

            // Rows from the top, each one item height below the previous,
            // placed from the content's bottom.
            int rows = m_Items.Count;
            for (int k = 0; k < rows; ++k)
            {
                RectTransform itemRect = m_Items[k].rectTransform;
                itemRect.anchorMin = new Vector2(itemRect.anchorMin.x, 0f);
                itemRect.anchorMax = new Vector2(itemRect.anchorMax.x, 0f);
                itemRect.anchoredPosition = new Vector2(itemRect.anchoredPosition.x,
                    offsetMin.y + itemSize.y * (rows - 1 - k) + itemSize.y * itemRect.pivot.y);
                itemRect.sizeDelta = new Vector2(itemRect.sizeDelta.x, itemSize.y);
            }

            AlphaFadeList(kFadeDuration, 0f, 1f);
            m_Template.gameObject.SetActive(false);
            itemTemplate.gameObject.SetActive(false);
            m_Blocker = CreateBlocker(rootCanvas);
        }

        DropdownItem AddItem(OptionData data, DropdownItem itemTemplate, List<DropdownItem> items)
        {
            DropdownItem item = CreateItem(itemTemplate);
            if (item == null)
                return null;
            // A null entry a script put in the list shows as the empty option.
            if (data == null)
                data = s_NoOptionData;
            item.rectTransform.SetParent(itemTemplate.rectTransform.parent, false);
            item.gameObject.SetActive(true);
            item.gameObject.name = UITexts.kDropdownItemPrefix + items.Count +
                                   (data.text != null ? UITexts.kDropdownItemSeparator + data.text : "");
            if (item.toggle != null)
                item.toggle.isOn = false;
            if (item.text != null)
                item.text.text = data.text;
            if (item.image != null)
            {
                item.image.sprite = data.image;
                item.image.enabled = item.image.sprite != null;
            }
            items.Add(item);
            return item;
        }

        // ---- Fades and hiding ----

        void AlphaFadeList(float duration, float alpha)
        {
            CanvasGroup group = m_Dropdown.GetComponent<CanvasGroup>();
            AlphaFadeList(duration, group.alpha, alpha);
        }

        void AlphaFadeList(float duration, float start, float end)
        {
            if (end.Equals(start))
                return;
            var tween = new FloatTween { duration = duration, startValue = start, targetValue = end, ignoreTimeScale = true };
            tween.AddOnChangedCallback(SetAlpha);
            m_AlphaTweenRunner.StartTween(tween);
        }

        void SetAlpha(float alpha)
        {
            if (m_Dropdown == null)
                return;
            m_Dropdown.GetComponent<CanvasGroup>().alpha = alpha;
        }

        public void Hide()
        {
            if (m_Dropdown != null)
            {
                AlphaFadeList(kFadeDuration, 0f);
                if (IsActive())
                    StartCoroutine(DelayedDestroyDropdownList(kFadeDuration));
            }
            if (m_Blocker != null)
                DestroyBlocker(m_Blocker);
            m_Blocker = null;
            Select();
        }

        // Waits on real time, once a frame, then destroys the rows and the
        // list. It acts only on the list it was started for: a later
        // destruction finds that list gone, and a list shown meanwhile is
        // not its own.
        IEnumerator DelayedDestroyDropdownList(float delay)
        {
            GameObject list = m_Dropdown;
            float end = Time.realtimeSinceStartup + delay;
            while (Time.realtimeSinceStartup < end)
                yield return null;
            if (!ReferenceEquals(list, m_Dropdown))
                yield break;
            for (int i = 0; i < m_Items.Count; ++i)
            {
                if (m_Items[i] != null)
                    DestroyItem(m_Items[i]);
            }
            m_Items.Clear();
            if (m_Dropdown != null)
                DestroyDropdownList(m_Dropdown);
            m_Dropdown = null;
        }

        // A row's toggle changed: whatever its new state, the row is chosen.
        // Clicking the chosen row turned its toggle off, so it goes back on
        // first (which comes back here once more before going on).
        void OnSelectItem(Toggle toggle)
        {
            if (!toggle.isOn)
                toggle.isOn = true;
            Transform row = toggle.transform;
            Transform parent = row.parent;
            if (parent == null)
                return;
            int selected = -1;
            for (int i = 0; i < parent.childCount; ++i)
            {
                if (parent.GetChild(i) == row)
                {
                    // The content's first child is the inactive item template.
                    selected = i - 1;
                    break;
                }
            }
            if (selected < 0)
                return;
            value = selected;
            Hide();
        }

        // ---- Hooks a derived drop-down may replace ----

        protected virtual GameObject CreateBlocker(Canvas rootCanvas)
        {
            var blocker = new GameObject(UITexts.kDropdownBlockerName);
            RectTransform blockerRect = blocker.AddComponent<RectTransform>();
            blockerRect.SetParent(rootCanvas.transform, false);
            blockerRect.anchorMin = Vector2.zero;
            blockerRect.anchorMax = Vector2.one;
            blockerRect.sizeDelta = Vector2.zero;

            Canvas blockerCanvas = blocker.AddComponent<Canvas>();
            blockerCanvas.overrideSorting = true;
            Canvas listCanvas = m_Dropdown.GetComponent<Canvas>();
            blockerCanvas.sortingLayerID = listCanvas.sortingLayerID;
            blockerCanvas.sortingOrder = listCanvas.sortingOrder - 1;

            blocker.AddComponent<GraphicRaycaster>();
            blocker.AddComponent<Image>().color = Color.clear;
            blocker.AddComponent<Button>().onClick.AddListener(Hide);
            return blocker;
        }

        protected virtual void DestroyBlocker(GameObject blocker)
        {
            Destroy(blocker);
        }

        protected virtual GameObject CreateDropdownList(GameObject template)
        {
            return Instantiate(template);
        }

        protected virtual void DestroyDropdownList(GameObject dropdownList)
        {
            Destroy(dropdownList);
        }

        protected virtual DropdownItem CreateItem(DropdownItem itemTemplate)
        {
            return Instantiate(itemTemplate);
        }

        // The rows go with the list object.
        protected virtual void DestroyItem(DropdownItem item)
        {
        }
    }
}
