using TavixEngine;

// A bonus worth two points that pops up on spawn points: it shrinks away
// 1.5 s after the start, pops up on a point 1.5 s later and again 3 s after
// every eat. Points are used up: once none is left it retries every 3 s.
// Main thread.
public class PopBonus : MonoBehaviour
{
    const float kVanishSeconds = 1.5f;
    const float kAppearSeconds = 1.5f;
    const float kRetrySeconds = 3.0f;
    const float kPopSeconds = 0.2f;
    const float kShownScale = 0.7f;

    public SpriteRenderer sprite;
    public Transform spawnPoints;
    public GameObject effect;
    public Animator effectAnimator;
    public GameFlow gameFlow;

    void Start()
    {
        sprite = GetComponent<SpriteRenderer>();
        if (effect == null)
        {
            // A copy that is no game object leaves the effect unset, and the
            // start stops at the next line.
            effect = Instantiate(Resources.Load(GameTexts.eatEffect)) as GameObject;
            effect.transform.position = transform.position;
            effectAnimator = effect.GetComponent<Animator>();
            effect.SetActive(false);
        }
        else
        {
            effectAnimator = effect.GetComponent<Animator>();
        }
        Invoke(GameTexts.vanishMethod, kVanishSeconds);
    }

    public void Vanish()
    {
        TweenComponent.SizeTo(gameObject, TweenComponent.MakeArgs(TweenKey.axisx, 0f, TweenKey.axisy, 0f,
                                                                  TweenKey.duration, kPopSeconds, TweenKey.curve,
                                                                  GameTexts.easingName));
        Invoke(GameTexts.appearMethod, kAppearSeconds);
    }

    public void Appear()
    {
        if (spawnPoints.childCount == 0)
        {
            Invoke(GameTexts.appearMethod, kRetrySeconds);
            return;
        }
        sprite.enabled = true;
        transform.localScale = Vector3.zero;
        TweenComponent.SizeTo(gameObject, TweenComponent.MakeArgs(TweenKey.axisx, kShownScale, TweenKey.axisy,
                                                                  kShownScale, TweenKey.duration, kPopSeconds,
                                                                  TweenKey.curve, GameTexts.easingName));
        Transform point = PlayField.TakeSpawnPoint(spawnPoints);
        transform.position = point.position;
        point.parent = transform;
    }

    void OnTriggerEnter2D(Collider2D other)
    {
        if (!sprite.enabled || !PlayField.IsPlayer(other))
            return;
        sprite.enabled = false;
        effect.SetActive(true);
        effect.transform.position = transform.position;
        effectAnimator.Rebind();
        effectAnimator.Play(GameTexts.eatState);
        gameFlow.Eat(2);
        Invoke(GameTexts.appearMethod, kRetrySeconds);
    }
}
