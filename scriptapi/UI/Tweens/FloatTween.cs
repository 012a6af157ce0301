using TavixEngine.Events;

namespace TavixEngine.UI
{
    // A float animated from a start to a target value over a duration. A
    // value type: the runner plays its own copy, so the caller may reuse it.
    internal struct FloatTween : ITweenValue
    {
        FloatTweenEvent m_Callback;
        float m_StartValue;
        float m_TargetValue;
        float m_Duration;
        bool m_IgnoreTimeScale;

        public float startValue
        {
            get { return m_StartValue; }
            set { m_StartValue = value; }
        }

        public float targetValue
        {
            get { return m_TargetValue; }
            set { m_TargetValue = value; }
        }

        public float duration
        {
            get { return m_Duration; }
            set { m_Duration = value; }
        }

        public bool ignoreTimeScale
        {
            get { return m_IgnoreTimeScale; }
            set { m_IgnoreTimeScale = value; }
        }

        public void TweenValue(float floatPercentage)
        {
            if (!ValidTarget())
                return;
            m_Callback.Invoke(Mathf.Lerp(m_StartValue, m_TargetValue, floatPercentage));
        }

        public void AddOnChangedCallback(TavixAction<float> callback)
        {
            if (m_Callback == null)
                m_Callback = new FloatTweenEvent();
            m_Callback.AddListener(callback);
        }

        public bool GetIgnoreTimescale()
        {
            return m_IgnoreTimeScale;
        }

        public float GetDuration()
        {
            return m_Duration;
        }

        public bool ValidTarget()
        {
            return m_Callback != null;
        }
    }
}
