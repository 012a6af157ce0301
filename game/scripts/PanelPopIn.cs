using TavixEngine;

// A panel that stops the game when it appears and pulses its first child
// between its own scale and 1.1 once a second, in real time.
public class PanelPopIn : MonoBehaviour
{
    void Start()
    {
        Time.timeScale = 0f;
        TweenComponent.SizeTo(transform.GetChild(0).gameObject, TweenComponent.MakeArgs(
            TweenKey.axisx, 1.1f, TweenKey.axisy, 1.1f, TweenKey.axisz, 1f, TweenKey.duration, 1f,
            TweenKey.realtime, true, TweenKey.repeat, RepeatMode.BackAndForth, TweenKey.curve,
            GameTexts.panelPulseCurve));
    }
}
