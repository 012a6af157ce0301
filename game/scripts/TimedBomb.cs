using System.Collections;
using TavixEngine;

// A bomb of one colour on a spawn point: it bobs, and 3.65 s after showing
// up its fuse bar fills in 0.5 s and it explodes. The character of its
// colour defuses it for three points (it comes back 2.5 s later); the other
// character ends the round on it. Its blasts colour the base it threatens:
// yellow, orange, then red, and the third ends the round. Main thread.
public class TimedBomb : MonoBehaviour
{
    const float kFuseSeconds = 3.65f;
    const float kFuseBarSeconds = 0.5f;
    static readonly Vector3 kFuseBarStart = new Vector3(0f, 11f, 1f);
    const float kBackSeconds = 2.5f;
    const float kBombDepth = -2f;
    const float kBobDrop = 0.2f;
    const float kBobRate = 0.5f;
    const float kBlastY = -3.5f;
    // The blast cleanup waits from 0.8 down by 0.05 a frame: 16 frames.
    const float kCleanupWait = 0.8f;
    const float kCleanupStep = 0.05f;
    static readonly Color kFirstBlast = new Color(1f, 0.92156863f, 0.015686275f, 1f);
    static readonly Color kSecondBlast = new Color(1f, 0.5f, 0f, 1f);
    static readonly Color kLastBlast = new Color(1f, 0f, 0f, 1f);

    public SpriteRenderer sprite;
    public Transform spawnPoints;
    public Transform pointReturn;
    public Sprite yellowSprite;
    public Sprite redSprite;
    public GameObject presenceObject;
    public GameObject fuseBar;
    public ParticleSystem sparks;
    public SpriteRenderer markRenderer;
    public SpriteRenderer baseSprite;
    public GameObject blastObject;
    public Animator blastAnimator;
    public Animator defuseAnimator;
    public AudioSource popSound;
    public AudioSource defuseSound;
    public AudioSource fuseSound;
    public AudioSource blastSound;
    public GameFlow gameFlow;
    public int blastCount;

    void Start()
    {
        blastAnimator = blastObject.GetComponent<Animator>();
        StartCoroutine(GameTexts.fuseRoutine);
        ChooseColour();
        Bob();
    }

    public void Appear()
    {
        PlayField.GiveBackPoint(transform, pointReturn);
        ChooseColour();
        if (spawnPoints.childCount >= 1)
        {
            popSound.Play();
            StartCoroutine(GameTexts.fuseRoutine);
            transform.GetChild(0).gameObject.SetActive(true);
            presenceObject.SetActive(true);
            sprite.enabled = true;
            Transform point = PlayField.TakeSpawnPoint(spawnPoints);
            Vector3 at = point.position;
            transform.parent.position = new Vector3(at.x, at.y, kBombDepth);
            point.parent = transform;
        }
        Bob();
        sparks.Stop(true);
        sparks.Play(true);
    }

    void ChooseColour()
    {
        if (TavixEngine.Random.Range(0, 2) == 0)
        {
            sprite.sprite = yellowSprite;
            gameObject.tag = GameTexts.yellowTag;
        }
        else
        {
            sprite.sprite = redSprite;
            gameObject.tag = GameTexts.redTag;
        }
    }

    void Bob()
    {
        TweenComponent.TravelTo(gameObject, TweenComponent.MakeArgs(TweenKey.axisy, transform.position.y - kBobDrop,
                                                                    TweenKey.rate, kBobRate, TweenKey.repeat,
                                                                    RepeatMode.BackAndForth, TweenKey.curve,
                                                                    GameTexts.easingName));
    }

    // Game time: a paused game holds the fuse.
    IEnumerator Fuse()
    {
        yield return new WaitForSeconds(kFuseSeconds);
        fuseSound.Play();
        fuseBar.SetActive(true);
        fuseBar.transform.localScale = kFuseBarStart;
        TweenComponent.SizeTo(fuseBar, TweenComponent.MakeArgs(TweenKey.axisx, 1f, TweenKey.duration, kFuseBarSeconds,
                                                               TweenKey.onfinish, GameTexts.explodeMethod,
                                                               TweenKey.onfinishowner, gameObject, TweenKey.curve,
                                                               GameTexts.easingName));
    }

    void OnTriggerEnter2D(Collider2D other)
    {
        if (!sprite.enabled || !PlayField.IsPlayer(other))
            return;
        if (other.gameObject.tag != gameObject.tag)
        {
            gameFlow.EndRound(gameObject, gameObject.tag);
            return;
        }
        defuseSound.Play();
        StopCoroutine(GameTexts.fuseRoutine);
        Disarm();
        sprite.enabled = false;
        transform.GetChild(0).gameObject.SetActive(false);
        gameFlow.Eat(3);
    }

    public void Disarm()
    {
        if (fuseSound.isPlaying)
            fuseSound.Stop();
        StopCoroutine(GameTexts.fuseRoutine);
        fuseBar.SetActive(false);
        sprite.enabled = false;
        presenceObject.SetActive(false);
        EndBob();
        markRenderer.sprite = null;
        defuseAnimator.Rebind();
        defuseAnimator.SetBool(GameTexts.defusedBool, true);
        Invoke(GameTexts.appearMethod, kBackSeconds);
    }

    // The bob ends with its tween, taken out of the tween registry too.
    void EndBob()
    {
        TweenComponent bob = GetComponent<TweenComponent>();
        if (bob != null)
            bob.Dispose();
    }

    public void Explode()
    {
        blastSound.Play();
        int before = blastCount;
        blastCount += 1;
        if (before == 0)
        {
            baseSprite.color = kFirstBlast;
            StartCoroutine(GameTexts.blastCleanupRoutine);
        }
        else if (before == 1)
        {
            baseSprite.color = kSecondBlast;
            StartCoroutine(GameTexts.blastCleanupRoutine);
        }
        else if (before == 2)
        {
            baseSprite.color = kLastBlast;
            gameFlow.EndRound(null, GameTexts.baseDestroyedText);
        }
        blastAnimator.Play(GameTexts.blastState);
        Vector3 at = transform.position;
        blastObject.transform.position = new Vector3(at.x, kBlastY, at.z);
    }

    // Counted in frames: it goes on while the game is paused.
    IEnumerator BlastCleanup()
    {
        float wait = kCleanupWait;
        while (wait > 0f)
        {
            wait -= kCleanupStep;
            yield return null;
        }
        if (!sprite.enabled)
            yield break;
        popSound.Play();
        fuseBar.SetActive(false);
        sprite.enabled = false;
        presenceObject.SetActive(false);
        EndBob();
        markRenderer.sprite = null;
        sparks.Play(true);
        Invoke(GameTexts.appearMethod, kBackSeconds);
    }
}
