using System.Collections;

namespace TavixEngine.UI
{
    // Plays one tween at a time as a coroutine of a behaviour: starting a
    // tween stops the one still running, and on an inactive game object a
    // tween jumps straight to its end value.
    internal class TweenRunner<T> where T : struct, ITweenValue
    {
        protected MonoBehaviour m_CoroutineContainer;
        protected IEnumerator m_Tween;

        // The coroutine's steps, on its own copy of the tween: the first step
        // already advances by a frame's time; the last value delivered is
        // always the target, once the elapsed time reaches the duration.
        static IEnumerator TweenCoroutine(T tweenInfo)
        {
            if (!tweenInfo.ValidTarget())
                yield break;
            float elapsedTime = 0.0f;
            while (elapsedTime < tweenInfo.duration)
            {
                elapsedTime += tweenInfo.ignoreTimeScale ? Time.unscaledDeltaTime : Time.deltaTime;
                float percentage = Mathf.Clamp01(elapsedTime / tweenInfo.duration);
                tweenInfo.TweenValue(percentage);
                yield return null;
            }
            tweenInfo.TweenValue(1.0f);
        }

        public void Init(MonoBehaviour coroutineContainer)
        {
            m_CoroutineContainer = coroutineContainer;
        }

        public void StartTween(T info)
        {
            if (m_CoroutineContainer == null)
            {
                Debug.LogWarning(UITexts.kTweenRunnerWithoutContainer);
                return;
            }
            if (m_Tween != null)
            {
                m_CoroutineContainer.StopCoroutine(m_Tween);
                m_Tween = null;
            }
            if (!m_CoroutineContainer.gameObject.activeInHierarchy)
            {
                info.TweenValue(1.0f);
                return;
            }
            m_Tween = TweenCoroutine(info);
            m_CoroutineContainer.StartCoroutine(m_Tween);
        }
    }
}
