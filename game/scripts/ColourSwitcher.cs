using System.Collections;
using TavixEngine;

// An object that is red or yellow and changes to the other colour every
// 9 s of game time: 8 s after a change it warns for a second, then fades
// over 2 s (its second sprite following at half speed). Main thread.
public class ColourSwitcher : MonoBehaviour
{
    const float kCycle = 11f;
    const float kWarnAt = 3f;
    const float kWarnSeconds = 1f;
    const float kChangeAt = 2f;
    const float kMainRate = 0.5f;
    const float kSecondRate = 0.25f;
    static readonly Color kRed = new Color(1f, 0f, 0f, 1f);
    static readonly Color kYellow = new Color(1f, 1f, 0f, 1f);
    static readonly Color kSecondRed = new Color(1f, 0.49f, 0f, 1f);

    public SpriteRenderer mainSprite;
    public string colourKey;
    public float timer;
    public GameObject yellowWarning;
    public GameObject redWarning;
    public GameObject toYellowObject;
    public GameObject toRedObject;
    public Animator yellowWarningAnimator;
    public Animator redWarningAnimator;
    public AudioSource warningSound;
    public AudioSource switchSound;
    public SpriteRenderer secondSprite;

    void Start()
    {
        timer = kCycle;
        if (TavixEngine.Random.Range(0, 2) == 1)
        {
            colourKey = GameTexts.redTag;
            mainSprite.color = kRed;
            secondSprite.color = kSecondRed;
        }
        else
        {
            colourKey = GameTexts.yellowKey;
            mainSprite.color = kYellow;
            secondSprite.color = kYellow;
        }
    }

    void Update()
    {
        float t = timer;
        if (t >= kWarnAt || (t > 0f && t <= kWarnSeconds))
        {
            timer = t - Time.deltaTime;
        }
        else if (t <= 0f || (t > kWarnSeconds && t <= kChangeAt))
        {
            timer = kCycle;
            StartCoroutine(GameTexts.changeRoutine);
        }
        else
        {
            if (colourKey == GameTexts.yellowKey)
            {
                yellowWarning.SetActive(true);
                yellowWarningAnimator.Rebind();
            }
            else
            {
                redWarning.SetActive(true);
                redWarningAnimator.Rebind();
            }
            warningSound.Play();
            timer = kWarnSeconds;
        }
    }

    IEnumerator ChangeRoutine()
    {
        switchSound.Play();
        if (colourKey == GameTexts.yellowKey)
        {
            toRedObject.SetActive(true);
            float g;
            while ((g = mainSprite.color.g) > 0f)
            {
                float dt = Time.deltaTime;
                mainSprite.color = new Color(1f, g - kMainRate * dt, 0f, 1f);
                secondSprite.color = new Color(1f, secondSprite.color.g - kSecondRate * dt, 0f, 1f);
                yield return null;
            }
            colourKey = GameTexts.redTag;
            mainSprite.color = kRed;
            toRedObject.SetActive(false);
        }
        else
        {
            toYellowObject.SetActive(true);
            float g;
            while ((g = mainSprite.color.g) < 1f)
            {
                float dt = Time.deltaTime;
                mainSprite.color = new Color(1f, g + kMainRate * dt, 0f, 1f);
                secondSprite.color = new Color(1f, secondSprite.color.g + kSecondRate * dt, 0f, 1f);
                yield return null;
            }
            colourKey = GameTexts.yellowKey;
            mainSprite.color = kYellow;
            toYellowObject.SetActive(false);
            Debug.Log(GameTexts.logColourYellow);
        }
    }
}
