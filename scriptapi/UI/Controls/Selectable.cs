using System;
using System.Collections.Generic;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // The base of every interactive control. It tracks the pointer and the
    // selection, derives the look (normal, highlighted, pressed; disabled on
    // top while the control cannot be used), shows it through a tint, a
    // sprite or an animator trigger, decides interactability from its own flag
    // and the canvas groups above, and moves the selection to a neighbour on
    // a move event. Derived controls add their behaviour by overriding the
    // virtual operations, declared here in the order they are given slots.
    [ComponentMenuPath("UI/Selectable", 70)]
    public class Selectable : UIBehaviour, IMoveReceiver, IPointerDownReceiver, IPointerUpReceiver,
                              IPointerEnterReceiver, IPointerExitReceiver, ISelectReceiver, IDeselectReceiver
    {
        // The enabled controls in the order they were enabled: the candidates
        // of the navigation search.
        static readonly List<Selectable> s_ActiveSelectables = new List<Selectable>();

        [FormerlySerializedAs("navigation")]
        [SerializeField]
        Navigation m_Navigation = Navigation.defaultNavigation;

        [FormerlySerializedAs("transition")]
        [SerializeField]
        TransitionKind m_Transition = TransitionKind.TintColor;

        [FormerlySerializedAs("colors")]
        [SerializeField]
        ColorBlock m_Colors = ColorBlock.DefaultColors;

        [FormerlySerializedAs("spriteState")]
        [SerializeField]
        SpriteState m_SpriteState;

        [FormerlySerializedAs("animationTriggers")]
        [SerializeField]
        AnimationTriggers m_AnimationTriggers = new AnimationTriggers();

        [FieldTooltip("Can the Selectable be interacted with?")]
        [SerializeField]
        bool m_Interactable = true;

        [FormerlySerializedAs("m_HighlightGraphic")]
        [FormerlySerializedAs("highlightGraphic")]
        [SerializeField]
        Graphic m_TargetGraphic;

        [NonSerialized]
        bool m_GroupsPermitInteraction = true;

        [NonSerialized]
        SelectionState m_State = SelectionState.Normal;

        [NonSerialized]
        readonly List<CanvasGroup> m_GroupScratch = new List<CanvasGroup>();

        [NonSerialized]
        bool m_PointerInside;

        [NonSerialized]
        bool m_PointerDown;

        [NonSerialized]
        bool m_HasSelection;

        // Every search reads each candidate's transform: kept here, fetched
        // again only when the engine replaced it (a rect transform added).
        [NonSerialized]
        Transform m_Transform;

        protected Selectable()
        {
        }

        // The list itself, not a copy.
        public static List<Selectable> ActiveSelectables
        {
            get { return s_ActiveSelectables; }
        }

        // ---- Settings: each stores only a real change, which re-shows the state ----

        public Navigation navigation
        {
            get { return m_Navigation; }
            set
            {
                if (PropertySetter.SetStruct(ref m_Navigation, value))
                    OnPropertyChanged();
            }
        }

        public TransitionKind transition
        {
            get { return m_Transition; }
            set
            {
                if (PropertySetter.SetStruct(ref m_Transition, value))
                    OnPropertyChanged();
            }
        }

        public ColorBlock colors
        {
            get { return m_Colors; }
            set
            {
                if (PropertySetter.SetStruct(ref m_Colors, value))
                    OnPropertyChanged();
            }
        }

        public SpriteState spriteState
        {
            get { return m_SpriteState; }
            set
            {
                if (PropertySetter.SetStruct(ref m_SpriteState, value))
                    OnPropertyChanged();
            }
        }

        // Compared by identity: another instance is a change.
        public AnimationTriggers animationTriggers
        {
            get { return m_AnimationTriggers; }
            set
            {
                if (PropertySetter.SetClass(ref m_AnimationTriggers, value))
                    OnPropertyChanged();
            }
        }

        public Graphic targetGraphic
        {
            get { return m_TargetGraphic; }
            set
            {
                if (PropertySetter.SetClass(ref m_TargetGraphic, value))
                    OnPropertyChanged();
            }
        }

        public bool interactable
        {
            get { return m_Interactable; }
            set
            {
                if (PropertySetter.SetStruct(ref m_Interactable, value))
                    OnPropertyChanged();
            }
        }

        // ---- Plain accessors for derived controls ----

        protected internal bool pointerInside
        {
            get { return m_PointerInside; }
            set { m_PointerInside = value; }
        }

        protected internal bool pointerDown
        {
            get { return m_PointerDown; }
            set { m_PointerDown = value; }
        }

        protected internal bool hasSelection
        {
            get { return m_HasSelection; }
            set { m_HasSelection = value; }
        }

        protected internal SelectionState state
        {
            get { return m_State; }
        }

        // The target graphic when it is an image; set without notification.
        public Image image
        {
            get { return m_TargetGraphic as Image; }
            set { m_TargetGraphic = value; }
        }

        // Looked up at every call, never cached: an animator may be added or
        // removed at any time.
        public Animator animator
        {
            get { return GetComponent<Animator>(); }
        }

        // ---- Virtual operations, in slot order ----

        public virtual bool IsInteractable()
        {
            return m_GroupsPermitInteraction && m_Interactable;
        }

        // Forgets pointer and selection and shows the plain look at once: the
        // tint goes to opaque white, not to the normal colour, and the state
        // is left for the next enable to derive.
        protected virtual void ClearStateInstantly()
        {
            string normalTrigger = m_AnimationTriggers != null ? m_AnimationTriggers.normalTrigger : null;
            m_PointerInside = false;
            m_PointerDown = false;
            m_HasSelection = false;
            switch (m_Transition)
            {
                case TransitionKind.TintColor:
                    TweenColor(Color.white, true);
                    break;
                case TransitionKind.SwapSprite:
                    SwapSprite(null);
                    break;
                case TransitionKind.FireTrigger:
                    FireTrigger(normalTrigger);
                    break;
            }
        }

        protected virtual void ApplyState(SelectionState state, bool instant)
        {
            Color tint;
            Sprite sprite;
            string trigger;
            // Every state reads the triggers: a control whose triggers were set
            // to null fires none.
            AnimationTriggers triggers = m_AnimationTriggers;
            switch (state)
            {
                case SelectionState.Normal:
                    tint = m_Colors.normalColor;
                    sprite = null;
                    trigger = triggers != null ? triggers.normalTrigger : null;
                    break;
                case SelectionState.Highlighted:
                    tint = m_Colors.highlightedColor;
                    sprite = m_SpriteState.highlightedSprite;
                    trigger = triggers != null ? triggers.highlightedTrigger : null;
                    break;
                case SelectionState.Pressed:
                    tint = m_Colors.pressedColor;
                    sprite = m_SpriteState.pressedSprite;
                    trigger = triggers != null ? triggers.pressedTrigger : null;
                    break;
                case SelectionState.Disabled:
                    tint = m_Colors.disabledColor;
                    sprite = m_SpriteState.disabledSprite;
                    trigger = triggers != null ? triggers.disabledTrigger : null;
                    break;
                default:
                    tint = Color.black;
                    sprite = null;
                    trigger = string.Empty;
                    break;
            }

            if (!gameObject.activeInHierarchy)
                return;

            switch (m_Transition)
            {
                case TransitionKind.TintColor:
                    TweenColor(tint * m_Colors.colorMultiplier, instant);
                    break;
                case TransitionKind.SwapSprite:
                    SwapSprite(sprite);
                    break;
                case TransitionKind.FireTrigger:
                    FireTrigger(trigger);
                    break;
            }
        }

        public virtual Selectable FindLeft()
        {
            if (m_Navigation.mode == NavigationMode.Explicit)
                return m_Navigation.selectOnLeft;
            if ((m_Navigation.mode & NavigationMode.Horizontal) != 0)
                return FindInDirection(transform.rotation * Vector3.left);
            return null;
        }

        public virtual Selectable FindRight()
        {
            if (m_Navigation.mode == NavigationMode.Explicit)
                return m_Navigation.selectOnRight;
            if ((m_Navigation.mode & NavigationMode.Horizontal) != 0)
                return FindInDirection(transform.rotation * Vector3.right);
            return null;
        }

        public virtual Selectable FindUp()
        {
            if (m_Navigation.mode == NavigationMode.Explicit)
                return m_Navigation.selectOnUp;
            if ((m_Navigation.mode & NavigationMode.Vertical) != 0)
                return FindInDirection(transform.rotation * Vector3.up);
            return null;
        }

        public virtual Selectable FindDown()
        {
            if (m_Navigation.mode == NavigationMode.Explicit)
                return m_Navigation.selectOnDown;
            if ((m_Navigation.mode & NavigationMode.Vertical) != 0)
                return FindInDirection(transform.rotation * Vector3.down);
            return null;
        }

        public virtual void OnMove(AxisEventData eventData)
        {
            switch (eventData.moveDirection)
            {
                case NavDirection.Left:
                    MoveSelectionTo(eventData, FindLeft());
                    break;
                case NavDirection.Up:
                    MoveSelectionTo(eventData, FindUp());
                    break;
                case NavDirection.Right:
                    MoveSelectionTo(eventData, FindRight());
                    break;
                case NavDirection.Down:
                    MoveSelectionTo(eventData, FindDown());
                    break;
            }
        }

        // Only the left button presses. The press is recorded even on a
        // control that cannot be used; it selects only an interactable,
        // navigable control, and only through a current event system: with
        // none there is no selection to take.
        public virtual void OnPointerDown(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left)
                return;
            EventSystem system = EventSystem.currentSystem;
            if (IsInteractable() && m_Navigation.mode != NavigationMode.None && system != null)
                system.SetSelection(gameObject, eventData);
            m_PointerDown = true;
            UpdateFromEvent(eventData);
        }

        public virtual void OnPointerUp(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left)
                return;
            m_PointerDown = false;
            UpdateFromEvent(eventData);
        }

        public virtual void OnPointerEnter(PointerEventData eventData)
        {
            m_PointerInside = true;
            UpdateFromEvent(eventData);
        }

        public virtual void OnPointerExit(PointerEventData eventData)
        {
            m_PointerInside = false;
            UpdateFromEvent(eventData);
        }

        public virtual void OnSelect(BaseEventData eventData)
        {
            m_HasSelection = true;
            UpdateFromEvent(eventData);
        }

        public virtual void OnDeselect(BaseEventData eventData)
        {
            m_HasSelection = false;
            UpdateFromEvent(eventData);
        }

        // Makes this control the selection. Without a current event system
        // there is nothing to select in; inside a selection change the call
        // would be refused as re-entrant, so it is dropped quietly.
        public virtual void Select()
        {
            EventSystem system = EventSystem.currentSystem;
            if (system == null || system.selectingNow)
                return;
            system.SetSelection(gameObject);
        }

        // ---- Life cycle and engine messages ----

        protected override void Awake()
        {
            if (m_TargetGraphic == null)
                m_TargetGraphic = GetComponent<Graphic>();
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            s_ActiveSelectables.Add(this);
            m_State = m_HasSelection ? SelectionState.Highlighted : SelectionState.Normal;
            RefreshState(true);
        }

        protected override void OnDisable()
        {
            s_ActiveSelectables.Remove(this);
            ClearStateInstantly();
            base.OnDisable();
        }

        protected override void OnDidApplyAnimationProperties()
        {
            OnPropertyChanged();
        }

        // Walks up from the control's own object, every group of an object in
        // component order: a non-interactable group forbids interaction, and
        // an ignore-parents group ends the walk after its object, so groups
        // above it do not count but groups beside it still do.
        protected override void OnCanvasGroupChanged()
        {
            bool allow = true;
            Transform t = transform;
            while (t != null)
            {
                t.GetComponents(m_GroupScratch);
                bool stop = false;
                for (int i = 0; i < m_GroupScratch.Count; ++i)
                {
                    CanvasGroup group = m_GroupScratch[i];
                    if (!group.interactable)
                    {
                        allow = false;
                        stop = true;
                    }
                    if (group.ignoreParentGroups)
                        stop = true;
                }
                if (stop)
                    break;
                t = t.parent;
            }
            m_GroupScratch.Clear();
            if (allow != m_GroupsPermitInteraction)
            {
                m_GroupsPermitInteraction = allow;
                OnPropertyChanged();
            }
        }

        // ---- Deriving and showing the state ----

        protected bool IsPressed()
        {
            return IsActive() && m_PointerInside && m_PointerDown;
        }

        [Obsolete("Is Pressed no longer requires eventData", false)]
        protected bool IsPressed(BaseEventData eventData)
        {
            return IsPressed();
        }

        // Highlighted while selected, and for a pointer over the control that
        // pressed nothing or pressed here, or that pressed here and moved off.
        protected bool IsHighlighted(BaseEventData eventData)
        {
            if (!IsActive() || IsPressed())
                return false;
            bool highlighted = m_HasSelection;
            var pointerData = eventData as PointerEventData;
            if (pointerData != null)
            {
                GameObject pressTarget = pointerData.pressTarget;
                bool pressedHere = pressTarget == gameObject;
                highlighted |= (m_PointerDown && !m_PointerInside && pressedHere) ||
                               (!m_PointerDown && m_PointerInside && pressedHere) ||
                               (!m_PointerDown && m_PointerInside && pressTarget == null);
            }
            else
            {
                highlighted |= m_PointerInside;
            }
            return highlighted;
        }

        protected void ComputeState(BaseEventData eventData)
        {
            if (IsPressed())
                m_State = SelectionState.Pressed;
            else if (IsHighlighted(eventData))
                m_State = SelectionState.Highlighted;
            else
                m_State = SelectionState.Normal;
        }

        // An inactive control only records what happened; its look is derived
        // again when it is enabled.
        protected void UpdateFromEvent(BaseEventData eventData)
        {
            if (!IsActive())
                return;
            ComputeState(eventData);
            RefreshState(false);
        }

        protected void RefreshState(bool instant)
        {
            SelectionState shown = m_State;
            if (IsActive() && !IsInteractable())
                shown = SelectionState.Disabled;
            ApplyState(shown, instant);
        }

        protected void OnPropertyChanged()
        {
            RefreshState(false);
        }

        // Cross-fades the canvas renderer's colour, alpha included, on
        // unscaled time so menus tint while the game is paused.
        void TweenColor(Color targetColor, bool instant)
        {
            if (m_TargetGraphic == null)
                return;
            m_TargetGraphic.CrossFadeColor(targetColor, instant ? 0f : m_Colors.fadeDuration, true, true);
        }

        // Null gives the image its own sprite back.
        void SwapSprite(Sprite sprite)
        {
            Image target = image;
            if (target == null)
                return;
            target.overrideSprite = sprite;
        }

        // Resets the four state triggers before setting the new one, so a
        // trigger left over from a state the animator never reached cannot
        // fire later.
        void FireTrigger(string triggerName)
        {
            if (string.IsNullOrEmpty(triggerName) || m_AnimationTriggers == null)
                return;
            Animator target = animator;
            if (target == null || !target.isActiveAndEnabled || target.runtimeAnimatorController == null)
                return;
            target.ResetTrigger(m_AnimationTriggers.normalTrigger);
            target.ResetTrigger(m_AnimationTriggers.pressedTrigger);
            target.ResetTrigger(m_AnimationTriggers.highlightedTrigger);
            target.ResetTrigger(m_AnimationTriggers.disabledTrigger);
            target.SetTrigger(triggerName);
        }

        // ---- Navigation ----

        Transform cachedTransform
        {
            get
            {
                if (m_Transform == null)
                    m_Transform = transform;
                return m_Transform;
            }
        }

        // A null or inactive target leaves the selection where it is.
        void MoveSelectionTo(AxisEventData eventData, Selectable target)
        {
            if (target != null && target.IsActive())
                eventData.selection = target.gameObject;
        }

        // The enabled, interactable, navigable control whose centre lies most
        // nearly along the direction and nearest: score = cos(angle) / distance,
        // computed as dot / squared length without a square root. Ties keep the
        // control enabled first.
        public Selectable FindInDirection(Vector3 direction)
        {
            Vector3 dir = direction.normalized;
            Transform t = cachedTransform;
            Vector3 localDir = Quaternion.Inverse(t.rotation) * dir;
            Vector3 origin = t.TransformPoint(EdgePoint(t as RectTransform, localDir));
            float bestScore = float.NegativeInfinity;
            Selectable best = null;
            for (int i = 0; i < s_ActiveSelectables.Count; ++i)
            {
                Selectable candidate = s_ActiveSelectables[i];
                if (ReferenceEquals(candidate, this) || candidate == null)
                    continue;
                if (!candidate.IsInteractable() || candidate.m_Navigation.mode == NavigationMode.None)
                    continue;
                Transform candidateTransform = candidate.cachedTransform;
                var candidateRect = candidateTransform as RectTransform;
                Vector3 centre = candidateRect != null ? (Vector3)candidateRect.rect.center : Vector3.zero;
                Vector3 toTarget = candidateTransform.TransformPoint(centre) - origin;
                float dot = Vector3.Dot(dir, toTarget);
                if (dot <= 0f)
                    continue;
                float score = dot / toTarget.sqrMagnitude;
                if (score > bestScore)
                {
                    bestScore = score;
                    best = candidate;
                }
            }
            return best;
        }

        // Where the ray from the rectangle's centre along the direction leaves
        // it: the direction is scaled so its longer component is 1, which
        // makes a diagonal end at a corner.
        protected internal static Vector3 EdgePoint(RectTransform rect, Vector2 dir)
        {
            if (rect == null)
                return Vector3.zero;
            if (dir != Vector2.zero)
                dir /= Mathf.Max(Mathf.Abs(dir.x), Mathf.Abs(dir.y));
            Rect r = rect.rect;
            Vector2 point = r.center + new Vector2(r.width * dir.x * 0.5f, r.height * dir.y * 0.5f);
            return new Vector3(point.x, point.y, 0f);
        }
    }
}
