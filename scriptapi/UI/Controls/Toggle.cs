using System;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // An on/off control: a click or a submit flips it, a check-mark graphic
    // fades in or out to show it, and every set that goes through is told to
    // its listeners. In a group, at most one member is on.
    [ComponentMenuPath("UI/Toggle", 31)]
    public class Toggle : Selectable, IPointerClickReceiver, ISubmitReceiver, ICanvasElement
    {
        // The check mark's own fade time, not the colour block's.
        const float kFadeDuration = 0.1f;

        [SerializeField]
        ToggleEffect m_Effect = ToggleEffect.Fade;

        [SerializeField]
        Graphic m_Checkmark;

        [SerializeField]
        ToggleGroup m_Group;

        [SerializeField]
        ToggleValueEvent m_OnValueChanged = new ToggleValueEvent();

        [FormerlySerializedAs("m_IsActive")]
        [FieldTooltip("Is the toggle currently on or off?")]
        [SerializeField]
        bool m_IsOn;

        protected Toggle()
        {
        }

        public ToggleEffect effect
        {
            get { return m_Effect; }
            set { m_Effect = value; }
        }

        public Graphic checkmark
        {
            get { return m_Checkmark; }
            set { m_Checkmark = value; }
        }

        public ToggleValueEvent onValueChanged
        {
            get { return m_OnValueChanged; }
            set { m_OnValueChanged = value; }
        }

        // Moving the toggle leaves its previous group; when on, it turns the
        // new group's other members off.
        public ToggleGroup group
        {
            get { return m_Group; }
            set
            {
                JoinGroup(value, true);
                ShowState(m_Effect == ToggleEffect.None);
            }
        }

        public bool isOn
        {
            get { return m_IsOn; }
            set { SetOn(value, true); }
        }

        // ---- ICanvasElement: nothing to rebuild ----

        public virtual void Rebuild(CanvasUpdate update)
        {
        }

        public virtual void LayoutComplete()
        {
        }

        public virtual void GraphicUpdateComplete()
        {
        }

        // ---- Life cycle ----

        protected override void OnEnable()
        {
            base.OnEnable();
            JoinGroup(m_Group, false);
            ShowState(true);
        }

        protected override void OnDisable()
        {
            JoinGroup(null, false);
            base.OnDisable();
        }

        protected override void Start()
        {
            ShowState(true);
        }

        // An animation wrote the toggle: when the check mark's visibility
        // disagrees with the on state, the state is applied again as though it
        // had just changed (group rule, effect and event), keeping its value.
        protected override void OnDidApplyAnimationProperties()
        {
            if (m_Checkmark != null)
            {
                bool visible = !Mathf.Approximately(m_Checkmark.canvasRenderer.GetColor().a, 0f);
                if (visible != m_IsOn)
                    ApplyOn(true);
            }
            base.OnDidApplyAnimationProperties();
        }

        // ---- Operations ----

        // Leaves the old group, joins the new one while active (enable and
        // disable pass assign false, so the toggle keeps its group), and turns
        // the new group's other members off when it arrives on.
        void JoinGroup(ToggleGroup newGroup, bool assign)
        {
            ToggleGroup old = m_Group;
            if (old != null)
                old.Unregister(this);
            if (assign)
                m_Group = newGroup;
            if (m_Group != null && IsActive())
                m_Group.Register(this);
            if (newGroup != null && newGroup != old && m_IsOn && IsActive())
                m_Group.NotifyOn(this);
        }

        // In a group that forbids all off, the last member on stays on and
        // still tells its listeners true.
        public void SetOn(bool value, bool notify)
        {
            if (m_IsOn == value)
                return;
            m_IsOn = value;
            ApplyOn(notify);
        }

        // Steps after a real change: the group rule, the effect, the event.
        void ApplyOn(bool notify)
        {
            if (m_Group != null && IsActive())
            {
                if (m_IsOn || (!m_Group.AnyOn() && !m_Group.allowAllOff))
                {
                    m_IsOn = true;
                    m_Group.NotifyOn(this);
                }
            }
            ShowState(m_Effect == ToggleEffect.None);
            if (notify)
                m_OnValueChanged.Invoke(m_IsOn);
        }

        // The check mark's alpha, on unscaled time.
        void ShowState(bool instant)
        {
            if (m_Checkmark == null)
                return;
            m_Checkmark.CrossFadeAlpha(m_IsOn ? 1f : 0f, instant ? 0f : kFadeDuration, true);
        }

        void Flip()
        {
            if (!IsActive() || !IsInteractable())
                return;
            SetOn(!m_IsOn, true);
        }

        public virtual void OnPointerClick(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left)
                return;
            Flip();
        }

        public virtual void OnSubmit(BaseEventData eventData)
        {
            Flip();
        }
    }
}
