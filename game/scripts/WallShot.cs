using System.Collections;
using TavixEngine;

// One pooled shot of the wall shooter: it flies to where the character was
// at 4 units a second and ends the round on any character it touches on its
// way; an absorber fades it out (it flies on, unseen). At the end of its
// flight it darkens, fades and goes back to the pool. Main thread.
public class WallShot : MonoBehaviour
{
    const float kShotDepth = 1f;
    const float kRate = 4f;
    const float kAbsorbSeconds = 0.5f;
    // Colour lost per second while darkening, then alpha while fading.
    const float kFadePerSecond = 4f;

    public Sprite hitSprite;
    public SpriteRenderer shotSprite;
    public Behaviour hitBehaviour;
    public AudioSource hitSound;
    public GameFlow gameFlow;
    public WallShooter owner;
    public int poolId;
    public string colourKey;

    void Start()
    {
        hitSound = GetComponent<AudioSource>();
        gameFlow = GameObject.Find(GameTexts.gameFlowObjectName).GetComponent<GameFlow>();
        owner = transform.parent.GetComponent<WallShooter>();
    }

    public void Launch(Vector3 at)
    {
        shotSprite.color = new Color(1f, 1f, 1f, 1f);
        hitBehaviour.enabled = true;
        TweenComponent.TravelTo(gameObject, TweenComponent.MakeArgs(TweenKey.place, new Vector3(at.x, at.y, kShotDepth),
                                                                    TweenKey.rate, kRate, TweenKey.onfinish,
                                                                    GameTexts.restartFadeMethod, TweenKey.onfinishowner,
                                                                    gameObject, TweenKey.curve, GameTexts.easingName));
    }

    public void RestartFade()
    {
        StopCoroutine(GameTexts.shotFadeRoutine);
        StartCoroutine(GameTexts.shotFadeRoutine);
    }

    void OnTriggerEnter2D(Collider2D other)
    {
        string name = other.gameObject.name;
        Debug.Log(string.Format(GameTexts.logShotTouched, poolId, name));
        if (name.Contains(GameTexts.playerMarker))
        {
            shotSprite.sprite = hitSprite;
            gameFlow.EndRound(other.gameObject, other.gameObject.tag);
        }
        else if (name.Contains(GameTexts.absorberMarker))
        {
            hitSound.Stop();
            hitSound.Play();
            TweenComponent.OpacityTo(gameObject, TweenComponent.MakeArgs(TweenKey.delta, 0f, TweenKey.duration,
                                                                         kAbsorbSeconds, TweenKey.realtime, true));
        }
    }

    // The character's lock goes at once; the shot darkens to black, then
    // fades out, and is returned once its alpha is gone.
    IEnumerator FadeRoutine()
    {
        if (colourKey == GameTexts.yellowKey)
            owner.shotActiveSecond = false;
        else if (colourKey == GameTexts.redTag)
            owner.shotActiveFirst = false;
        float r = 1f, g = 1f, b = 1f, a = 1f;
        hitBehaviour.enabled = false;
        while (true)
        {
            Color current = shotSprite.color;
            if (!(current.a > 0f))
            {
                owner.ReturnShot(poolId);
                yield break;
            }
            if (current.b > 0f)
                r = g = b = b - kFadePerSecond * Time.deltaTime;
            else
                a = a - kFadePerSecond * Time.deltaTime;
            shotSprite.color = new Color(r, g, b, a);
            yield return null;
        }
    }
}
