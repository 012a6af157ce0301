using TavixEngine;
using TavixEngine.UI;

// The title's decorations, moving also while the game is paused: two
// swinging objects with particles, a breathing and turning object and a
// blinking graphic. Main thread.
public class MenuDecorations : MonoBehaviour
{
    const float kSwingX = 35f;
    const float kSwingAY = 90f;
    const float kSwingBY = 270f;
    const float kBreathScale = 1.15f;
    const float kBlinkStep = 0.03f;
    const float kTurnDegrees = 1f;

    public GameObject swingA;
    public GameObject swingB;
    public Graphic blinkGraphic;
    public bool blinkFalling;
    public float lastRealTime;
    public float realDelta;
    public ParticleSystem particlesA;
    public ParticleSystem particlesB;
    public GameObject breather;

    void Start()
    {
        Swing(swingA, kSwingX, kSwingAY);
        Swing(swingB, -kSwingX, kSwingBY);
        TweenComponent.SizeTo(breather, TweenComponent.MakeArgs(TweenKey.axisx, kBreathScale, TweenKey.axisy,
                                                                kBreathScale, TweenKey.axisz, 1f, TweenKey.duration,
                                                                1f, TweenKey.realtime, true, TweenKey.repeat,
                                                                RepeatMode.BackAndForth, TweenKey.curve,
                                                                GameTexts.breatheCurve));
        lastRealTime = Time.realtimeSinceStartup;
        particlesA = swingA.GetComponent<ParticleSystem>();
        particlesB = swingB.GetComponent<ParticleSystem>();
    }

    static void Swing(GameObject swing, float x, float y)
    {
        TweenComponent.TurnTo(swing, TweenComponent.MakeArgs(TweenKey.axisx, x, TweenKey.axisy, y, TweenKey.axisz, 0f,
                                                             TweenKey.duration, 1f, TweenKey.realtime, true,
                                                             TweenKey.repeat, RepeatMode.BackAndForth, TweenKey.curve,
                                                             GameTexts.easingName));
    }

    // Per frame, not per second: the blink's period is about 67 frames.
    void Update()
    {
        float now = Time.realtimeSinceStartup;
        realDelta = now - lastRealTime;
        lastRealTime = now;
        if (Time.timeScale == 0f)
        {
            particlesA.Simulate(realDelta, false, false);
            particlesB.Simulate(realDelta, false, false);
            particlesA.Play();
            particlesB.Play();
        }
        float alpha = blinkGraphic.color.a;
        if (blinkFalling)
        {
            alpha -= kBlinkStep;
            blinkGraphic.color = new Color(1f, 1f, 1f, alpha);
            if (alpha <= 0f)
                blinkFalling = false;
        }
        else
        {
            alpha += kBlinkStep;
            blinkGraphic.color = new Color(1f, 1f, 1f, alpha);
            if (alpha >= 1f)
                blinkFalling = true;
        }
        breather.transform.Rotate(0f, 0f, kTurnDegrees);
    }
}
