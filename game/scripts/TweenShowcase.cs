using TavixEngine;

// A travel tween showing the library's arguments: to (5, 5, 1) at 10 units
// a second after a wait of 0.1 s, facing the origin, with the three
// callbacks on its own object (a text, a flag and a number for them) and
// arguments of its own. Main thread.
public class TweenShowcase : MonoBehaviour
{
    const float kRate = 10f;
    const int kCurve = 17;

    void Start()
    {
        TweenComponent.TravelTo(gameObject, TweenComponent.MakeArgs(
            TweenKey.axisx, 5f, TweenKey.axisy, 5f, TweenKey.axisz, 1f, TweenKey.rate, kRate, TweenKey.duration, 1f,
            TweenKey.wait, 0.1f, TweenKey.curve, (EaseKind)kCurve, TweenKey.faceat, Vector3.zero,
            TweenKey.onbegin, GameTexts.showcaseBegin, TweenKey.onbeginowner, gameObject,
            TweenKey.onstep, GameTexts.showcaseStep, TweenKey.onstepowner, gameObject,
            TweenKey.onfinish, GameTexts.showcaseFinish, TweenKey.onfinishowner, gameObject,
            TweenKey.onsteparg, true, TweenKey.onbeginarg, GameTexts.showcaseBeginText,
            TweenKey.onfinisharg, GameTexts.showcaseFinishNumber, TweenKey.label, GameTexts.showcaseLabel,
            GameTexts.showcaseOwnKey, GameTexts.showcaseOwnValue));
    }

    void OnShowcaseBegin(string text)
    {
        Debug.Log(GameTexts.logShowcaseBegin + text);
    }

    void OnShowcaseStep(bool flag)
    {
        Debug.Log(GameTexts.logShowcaseStep + flag);
    }

    void OnShowcaseFinish(float number)
    {
        Debug.Log(GameTexts.logShowcaseFinish + number);
    }
}
