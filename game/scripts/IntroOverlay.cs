using System.Collections;
using TavixEngine;
using TavixEngine.UI;

// The start-up cover of a play scene: at a run's first start the splashes
// show for 3 s of game time, the cover fades to black in 20 frames, the
// splashes go and it fades back in 20 frames; a restart (the restart marker
// exists) removes it at once. Main thread.
public class IntroOverlay : MonoBehaviour
{
    const float kSplashSeconds = 3.0f;
    const float kFadeStep = 0.05f;

    public GameObject spinner;
    public GameObject splashA;
    public Graphic fadeGraphic;
    public GameObject splashB;

    void Start()
    {
        if (GameObject.Find(GameTexts.restartMarkerName) != null)
        {
            Destroy(gameObject);
            return;
        }
        Invoke(GameTexts.beginFadeMethod, kSplashSeconds);
    }

    public void BeginFade()
    {
        StartCoroutine(GameTexts.fadeToBlackRoutine);
    }

    // Counted in frames, whatever the time scale.
    IEnumerator FadeToBlack()
    {
        while (fadeGraphic.color.a < 1f)
        {
            fadeGraphic.color = new Color(0f, 0f, 0f, fadeGraphic.color.a + kFadeStep);
            yield return null;
        }
        if (splashB != null)
            splashB.SetActive(false);
        splashA.SetActive(false);
        spinner.SetActive(false);
        StartCoroutine(GameTexts.fadeFromBlackRoutine);
    }

    IEnumerator FadeFromBlack()
    {
        while (fadeGraphic.color.a > 0f)
        {
            fadeGraphic.color = new Color(0f, 0f, 0f, fadeGraphic.color.a - kFadeStep);
            yield return null;
        }
        Destroy(gameObject);
    }

    void Update()
    {
        spinner.transform.Rotate(0f, 0f, -1f);
    }
}
