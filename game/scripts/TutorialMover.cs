using System.Collections;
using System.Collections.Generic;
using TavixEngine;
using TavixEngine.UI;

// A character of the first scene: it takes a swipe only when it is the
// direction the tutorial step asks of it, then faces it, glides to its
// lane's edge, fills its progress bar and reports the step done. Tiles turn
// and speed it, bumpers send it back, dangers end the round. Main thread.
public class TutorialMover : MonoBehaviour
{
    const float kFinSwing = 15f;
    const float kFinSeconds = 0.5f;
    const float kTileSpeed = 1.0f;
    // Units a frame while gliding, and the lane's edges.
    const float kGlideStep = 0.08f;
    const float kVerticalEdge = 2.5f;
    const float kHorizontalEdge = 3.5f;
    // Fill a second of the progress bar.
    const float kFillRate = 3.5f;
    const float kNextStepDelay = 1.0f;
    const float kFlashFade = 3f;

    static readonly Vector2 kUp = new Vector2(0f, 1f);
    static readonly Vector2 kDown = new Vector2(0f, -1f);
    static readonly Vector2 kRight = new Vector2(1f, 0f);
    static readonly Vector2 kLeft = new Vector2(-1f, 0f);
    // The direction each step asks of the first and the second character
    // (zero: none), with its text form.
    static readonly Vector2[] kFirstSteps = { kDown, kRight, Vector2.zero, kUp };
    static readonly Vector2[] kSecondSteps = { kUp, kLeft, kDown, Vector2.zero };
    static string[] s_FirstStepTexts;
    static string[] s_SecondStepTexts;
    // The tiles: body velocity (times speed) and rotation by tile name.
    static readonly Vector2[] kTileVelocities = { kDown, kUp, kLeft, kRight };
    static readonly float[] kTileAngles = { 180f, 0f, 90f, -90f };
    static Dictionary<string, int> s_Tiles;

    public GameObject finA;
    public GameObject finB;
    public Rigidbody2D body;
    public GameObject bodySprite;
    public SpriteRenderer flashSpriteA;
    public SpriteRenderer flashSpriteB;
    public TutorialManager manager;
    public GameObject lockObject;
    public Image progressBar;
    public GameObject hintObject;
    public AudioSource doneSound;
    public Image barOne;
    public Image barTwo;

    public Vector2 requested;
    public float speed;
    public int stepCopy;
    public bool moving;

    bool IsFirst
    {
        get { return gameObject.name == GameTexts.firstCharacterName; }
    }

    bool IsSecond
    {
        get { return gameObject.name == GameTexts.secondCharacterName; }
    }

    static string[] StepTexts(Vector2[] steps)
    {
        var texts = new string[steps.Length];
        for (int i = 0; i < steps.Length; ++i)
            texts[i] = steps[i] == Vector2.zero ? null : steps[i].ToString();
        return texts;
    }

    // The text form of the direction the step asks of this character, or
    // null for none.
    string AskedText(int forStep)
    {
        if (s_FirstStepTexts == null)
        {
            s_FirstStepTexts = StepTexts(kFirstSteps);
            s_SecondStepTexts = StepTexts(kSecondSteps);
        }
        string[] texts = IsFirst ? s_FirstStepTexts : s_SecondStepTexts;
        return forStep >= 0 && forStep < texts.Length ? texts[forStep] : null;
    }

    void Start()
    {
        StartFins();
        requested = kUp;
    }

    public void StartFins()
    {
        speed = kTileSpeed;
        SwingFin(finA, -kFinSwing);
        SwingFin(finB, kFinSwing);
    }

    static void SwingFin(GameObject fin, float angle)
    {
        TweenComponent.TurnTo(fin, TweenComponent.MakeArgs(TweenKey.axisz, angle, TweenKey.duration, kFinSeconds,
                                                           TweenKey.curve, GameTexts.easingName, TweenKey.repeat,
                                                           RepeatMode.BackAndForth, TweenKey.uselocal, true));
    }

    public void Steer(float x, float y)
    {
        if (!gameObject.activeSelf || moving || lockObject.activeSelf)
            return;
        stepCopy = manager.step;
        StopAllCoroutines();
        if (!(Time.timeScale > 0f))
            return;
        var direction = new Vector2(x, y);
        string asked = AskedText(stepCopy);
        if (asked == null || direction.ToString() != asked)
            return;
        moving = true;
        requested = direction;
        float angle;
        if (!(stepCopy == 2 && !IsSecond) && PlayerMover.FacingAngle(direction, out angle))
            bodySprite.transform.eulerAngles = new Vector3(0f, 0f, angle);
        if (IsSecond && hintObject.activeSelf)
        {
            StartCoroutine(GameTexts.glideSecondRoutine);
            return;
        }
        if (stepCopy > 1 && !manager.secondDone)
        {
            moving = false;
            Debug.Log(GameTexts.logSwipeWaits);
            return;
        }
        if (stepCopy > 1)
            Debug.Log(GameTexts.logSwipeTaken);
        StartCoroutine(GameTexts.glideFirstRoutine);
    }

    IEnumerator GlideFirst()
    {
        return Glide(true);
    }

    IEnumerator GlideSecond()
    {
        return Glide(false);
    }

    // Counted in frames: 0.08 units a frame whatever the frame's length,
    // along the step's direction until the lane's edge, then the bar.
    IEnumerator Glide(bool firstColumn)
    {
        int forStep = stepCopy;
        Vector2 direction = Vector2.zero;
        if (forStep >= 0 && forStep < kFirstSteps.Length)
            direction = firstColumn ? kFirstSteps[forStep] : kSecondSteps[forStep];
        var move = new Vector3(direction.x * kGlideStep, direction.y * kGlideStep, 0f);
        while (ShortOfEdge(direction))
        {
            transform.Translate(move);
            yield return null;
        }
        StartCoroutine(GameTexts.fillProgressRoutine);
    }

    bool ShortOfEdge(Vector2 direction)
    {
        Vector3 at = transform.position;
        if (direction.y < 0f)
            return at.y > -kVerticalEdge;
        if (direction.y > 0f)
            return at.y < kVerticalEdge;
        if (direction.x > 0f)
            return at.x < kHorizontalEdge;
        if (direction.x < 0f)
            return at.x > -kHorizontalEdge;
        return false;
    }

    IEnumerator FillProgress()
    {
        Debug.Log(GameTexts.logFilling + gameObject.name);
        hintObject.SetActive(false);
        while (progressBar.fillAmount < 1f)
        {
            progressBar.fillAmount += kFillRate * Time.deltaTime;
            yield return null;
        }
        doneSound.Play();
        bool first = IsFirst;
        if (first)
        {
            Debug.Log(GameTexts.logFirstDone);
            manager.firstDone = true;
        }
        else
        {
            Debug.Log(GameTexts.logSecondDone);
            manager.secondDone = true;
        }
        bool complete;
        if (manager.step == 2 && IsSecond)
            complete = true;
        else if (manager.step == 3 && first)
            complete = true;
        else if (manager.firstDone && manager.secondDone)
        {
            Debug.Log(GameTexts.logBothDone + gameObject.name);
            complete = true;
        }
        else
            complete = false;
        if (complete)
            Invoke(GameTexts.nextStepLaterMethod, kNextStepDelay);
        while (manager.step == stepCopy)
            yield return null;
        // The flags of step 2 stay into step 3: the first character's swipe
        // there waits for the second's.
        if (manager.step != 3)
        {
            manager.firstDone = false;
            manager.secondDone = false;
        }
        moving = false;
        Debug.Log(GameTexts.logStepOver);
    }

    public void NextStepLater()
    {
        Debug.Log(GameTexts.logNextStep);
        barOne.fillAmount = 0f;
        barTwo.fillAmount = 0f;
        manager.NextStep();
    }

    public void Stop()
    {
        body.velocity = Vector2.zero;
    }

    void OnTriggerStay2D(Collider2D other)
    {
        OnTileContact(other);
    }

    public void OnTileContact(Collider2D other)
    {
        if (s_Tiles == null)
        {
            s_Tiles = new Dictionary<string, int>();
            for (int i = 0; i < GameTexts.tileNames.Length; ++i)
                s_Tiles[GameTexts.tileNames[i]] = i;
        }
        int tile;
        if (!s_Tiles.TryGetValue(other.gameObject.name, out tile))
            return;
        body.velocity = kTileVelocities[tile] * speed;
        bodySprite.transform.eulerAngles = new Vector3(0f, 0f, kTileAngles[tile]);
    }

    void OnTriggerEnter2D(Collider2D other)
    {
        string name = other.gameObject.name;
        if (name.Contains(GameTexts.bumperMarker))
        {
            body.velocity = body.velocity * -1f;
            bodySprite.transform.Rotate(0f, 0f, 180f);
        }
        else if (name.Contains(GameTexts.dangerText))
        {
            manager.Hit(gameObject, gameObject.tag);
        }
    }

    IEnumerator FlashRoutine()
    {
        float alpha = 1f;
        Color a = flashSpriteA.color;
        flashSpriteA.color = new Color(a.r, a.g, a.b, 1f);
        while (flashSpriteA.color.a > 0f)
        {
            alpha -= kFlashFade * Time.deltaTime;
            a = flashSpriteA.color;
            flashSpriteA.color = new Color(a.r, a.g, a.b, alpha);
            Color b = flashSpriteB.color;
            flashSpriteB.color = new Color(b.r, b.g, b.b, alpha);
            yield return null;
        }
    }
}
