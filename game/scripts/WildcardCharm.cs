using System.Collections;
using TavixEngine;

// A charm worth one point that makes the character who takes it match every
// colour for a while: its tag becomes the wildcard tag, the charm's mark
// spins on it, a warning shows from the last four seconds, and then the
// tag comes back. Main thread.
public class WildcardCharm : MonoBehaviour
{
    static readonly float[] kSpinTurns = { -10000f, 10000f };
    const float kSpinRate = 40f;
    const float kMarkTurns = -1000000f;
    const float kMarkRate = 50f;
    const float kMarkDepth = 0.1f;
    const float kCharmSeconds = 10f;
    // When the seconds left first truncate to this, the warning starts and
    // the timer drops to kWarningSeconds.
    const int kWarningAt = 4;
    const float kWarningSeconds = 3.9f;

    public SpriteRenderer sprite;
    public GameObject idleVisual;
    public GameObject charmMark;
    public AudioSource pickupSound;
    public Animator warningAnimator;
    public GameFlow gameFlow;
    public string savedTag;
    public Transform carrier;

    void Start()
    {
        sprite = GetComponent<SpriteRenderer>();
        float turns = kSpinTurns[TavixEngine.Random.Range(0, kSpinTurns.Length)];
        TweenComponent.TurnFactor(gameObject, TweenComponent.MakeArgs(TweenKey.axisz, turns, TweenKey.curve,
                                                                      GameTexts.easingName, TweenKey.rate, kSpinRate));
        pickupSound = GetComponent<AudioSource>();
        idleVisual = transform.GetChild(0).gameObject;
        charmMark = transform.GetChild(1).gameObject;
    }

    void OnTriggerEnter2D(Collider2D other)
    {
        if (!sprite.enabled || !PlayField.IsPlayer(other))
            return;
        GameObject player = other.gameObject;
        pickupSound.Play();
        sprite.enabled = false;
        carrier = player.transform;
        savedTag = player.tag;
        player.tag = GameTexts.wildcardTag;
        charmMark.transform.parent = carrier.GetChild(1).GetChild(0);
        charmMark.transform.localPosition = new Vector3(0f, 0f, kMarkDepth);
        charmMark.SetActive(true);
        TweenComponent.TurnFactor(charmMark, TweenComponent.MakeArgs(TweenKey.axisz, kMarkTurns, TweenKey.curve,
                                                                     GameTexts.easingName, TweenKey.rate, kMarkRate));
        idleVisual.SetActive(false);
        gameFlow.Eat(1);
        StartCoroutine(GameTexts.charmTimerRoutine);
    }

    // Game time: a paused game keeps the wildcard.
    IEnumerator CharmTimer()
    {
        float remaining = kCharmSeconds;
        while (true)
        {
            yield return null;
            remaining -= Time.deltaTime;
            if ((int)remaining == kWarningAt)
            {
                remaining = kWarningSeconds;
                warningAnimator.SetBool(GameTexts.warningBool, true);
            }
            if (!(remaining > 0f))
                break;
        }
        warningAnimator.SetBool(GameTexts.warningBool, false);
        sprite.enabled = true;
        HideMark();
        carrier.tag = savedTag;
    }

    void HideMark()
    {
        charmMark.transform.parent = transform;
        charmMark.SetActive(false);
        idleVisual.SetActive(true);
    }

    public void ResetCharm()
    {
        sprite.enabled = true;
        HideMark();
    }
}
