using System;
using System.Collections;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // A control that raises one click event for a left click or a submit. A
    // submit has no pointer to show the pressed look, so the button shows it
    // for one fade time and then returns to its current state.
    [ComponentMenuPath("UI/Button", 30)]
    public class Button : Selectable, IPointerClickReceiver, ISubmitReceiver
    {
        [FormerlySerializedAs("onClick")]
        [SerializeField]
        ButtonClickEvent m_OnClick = new ButtonClickEvent();

        protected Button()
        {
        }

        public ButtonClickEvent onClick
        {
            get { return m_OnClick; }
            set { m_OnClick = value; }
        }

        // A button that cannot be used ignores clicks silently.
        void FireClick()
        {
            if (!IsActive() || !IsInteractable())
                return;
            m_OnClick.Invoke();
        }

        public virtual void OnPointerClick(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left)
                return;
            FireClick();
        }

        public virtual void OnSubmit(BaseEventData eventData)
        {
            FireClick();
            // A listener may have switched the button off: then no flash.
            if (!IsActive() || !IsInteractable())
                return;
            ApplyState(SelectionState.Pressed, false);
            StartCoroutine(ReleaseAfterFade());
        }

        // Counts whole frames of unscaled time, so the flash ends while the
        // game is paused. It shows the derived state unchanged rather than
        // refreshing: a button made non-interactable meanwhile keeps its
        // pointer look until its next refresh.
        IEnumerator ReleaseAfterFade()
        {
            float fade = colors.fadeDuration;
            float elapsed = 0f;
            while (elapsed < fade)
            {
                elapsed += Time.unscaledDeltaTime;
                yield return null;
            }
            ApplyState(state, false);
        }
    }
}
