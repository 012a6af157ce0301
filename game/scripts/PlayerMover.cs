using System.Collections;
using System.Collections.Generic;
using TavixEngine;

// A character: its 2D body always runs along one screen axis at the current
// speed, which steps up as the round goes on. The steering asks for
// directions, bumpers turn it back, and running into the other character
// ends the round. The body sprite shows the heading, an overlay flashes on
// every turn and the fins swing. Main thread.
public class PlayerMover : MonoBehaviour
{
    const float kStartSpeed = 2.5f;
    const float kFinSwing = 15f;
    const float kFinSeconds = 0.5f;
    // Alpha lost per second by the flash overlay.
    const float kFlashFade = 3f;

    // The speed ramp: at each whole second of running time its speed, once.
    static readonly int[] kRampSeconds = { 6, 10, 15, 20, 25, 30, 35, 40, 45 };
    static readonly float[] kRampSpeeds = { 2.7f, 2.9f, 3.1f, 3.3f, 3.7f, 4.0f, 4.3f, 4.7f, 5.0f };

    // The accepted directions: up, down, right, left, with the body's world
    // rotation about z for each.
    static readonly Vector2[] kDirections = { new Vector2(0f, 1f), new Vector2(0f, -1f), new Vector2(1f, 0f),
                                              new Vector2(-1f, 0f) };
    static readonly float[] kBodyAngles = { 0f, 180f, -90f, 90f };
    // From a direction's text form to its index, for steering and for the
    // bumper exit; made on first use and shared.
    static Dictionary<string, int> s_SteeringTable;
    static Dictionary<string, int> s_BounceTable;

    public GameObject finA;
    public GameObject finB;
    public Rigidbody2D body;
    public GameObject bodySprite;
    public GameObject flashObject;

    public Vector2 requested;
    public SpriteRenderer flashSprite;
    public float speed;
    public GameFlow gameFlow;
    public float elapsed;
    public AudioSource bumpSound;
    public Vector2 heading;
    public Vector2 bounceHeading;

    // The bumpers being touched, each with the heading that ran into it. A
    // held key sends its direction every frame, and a swipe can come while
    // the character is still inside a bumper: a direction back into one of
    // these would undo the bounce and drive the character through the wall.
    readonly List<Collider2D> m_TouchedBumpers = new List<Collider2D>(4);
    readonly List<Vector2> m_IntoBumpers = new List<Vector2>(4);

    // The text form a direction is looked up by. A zero component that lost
    // its sign to a negation (-0) is made +0 first, so that (-1, -0) after a
    // bounce reads as left.
    public static string DirectionText(Vector2 direction)
    {
        return new Vector2(direction.x + 0f, direction.y + 0f).ToString();
    }

    // The entry of a direction in a table: the exact unit vectors (what the
    // steering sends) are found without their text, which reads the same;
    // any other value goes by its text form.
    static bool FindDirection(Dictionary<string, int> table, Vector2 direction, out int index)
    {
        for (int i = 0; i < kDirections.Length; ++i)
        {
            if (direction.x == kDirections[i].x && direction.y == kDirections[i].y)
            {
                index = i;
                return true;
            }
        }
        return table.TryGetValue(DirectionText(direction), out index);
    }

    // The body's world rotation about z facing one of the four directions
    // (the steering table's, by text form); false for any other value.
    public static bool FacingAngle(Vector2 direction, out float angle)
    {
        int index;
        bool found = FindDirection(SteeringTable, direction, out index);
        angle = found ? kBodyAngles[index] : 0f;
        return found;
    }

    static Dictionary<string, int> MakeDirectionTable()
    {
        var table = new Dictionary<string, int>();
        for (int i = 0; i < kDirections.Length; ++i)
            table[DirectionText(kDirections[i])] = i;
        return table;
    }

    static Dictionary<string, int> SteeringTable
    {
        get { return s_SteeringTable ?? (s_SteeringTable = MakeDirectionTable()); }
    }

    static Dictionary<string, int> BounceTable
    {
        get { return s_BounceTable ?? (s_BounceTable = MakeDirectionTable()); }
    }

    void Start()
    {
        ResetMotion();
        bumpSound = GetComponent<AudioSource>();
        GameObject.Find(GameTexts.steeringObjectName).GetComponent<SwipeKeySteering>().RegisterPlayer(this);
        gameFlow = GameObject.Find(GameTexts.gameFlowObjectName).GetComponent<GameFlow>();
        gameFlow.RegisterPlayer(this);
        requested = Vector2.up;
        heading = Vector2.up;
        body.velocity = Vector2.up * speed;
        flashSprite = flashObject.GetComponent<SpriteRenderer>();
    }

    public void ResetMotion()
    {
        elapsed = 0f;
        speed = kStartSpeed;
        if (finA == null || finB == null)
            return;
        SwingFin(finA, -kFinSwing);
        SwingFin(finB, kFinSwing);
    }

    static void SwingFin(GameObject fin, float angle)
    {
        TweenComponent.TurnTo(fin, TweenComponent.MakeArgs(TweenKey.axisz, angle, TweenKey.duration, kFinSeconds,
                                                           TweenKey.curve, GameTexts.easingName, TweenKey.repeat,
                                                           RepeatMode.BackAndForth, TweenKey.uselocal, true));
    }

    public void SetDirection(float x, float y)
    {
        if (!gameObject.activeSelf)
            return;
        StopAllCoroutines();
        if (!(Time.timeScale > 0f))
            return;
        StartCoroutine(GameTexts.flashRoutineName);
        requested = new Vector2(x, y);
        int index;
        if (!FindDirection(SteeringTable, requested, out index) || IntoTouchedBumper(kDirections[index]))
            return;
        body.velocity = kDirections[index] * speed;
        heading = kDirections[index];
        bodySprite.transform.eulerAngles = new Vector3(0f, 0f, kBodyAngles[index]);
    }

    bool IntoTouchedBumper(Vector2 direction)
    {
        for (int i = 0; i < m_IntoBumpers.Count; ++i)
        {
            if (m_IntoBumpers[i] == direction)
                return true;
        }
        return false;
    }

    public void SetSpeed(float s)
    {
        speed = s;
        body.velocity = heading * s;
    }

    void Update()
    {
        for (int i = 0; i < kRampSeconds.Length; ++i)
        {
            if ((int)elapsed == kRampSeconds[i])
            {
                SetSpeed(kRampSpeeds[i]);
                elapsed = kRampSeconds[i] + 1;
            }
        }
        if (Time.timeScale != 0f)
            elapsed += Time.deltaTime;
    }

    void OnTriggerEnter2D(Collider2D other)
    {
        string name = other.gameObject.name;
        if (name.Contains(GameTexts.bumperMarker))
        {
            bumpSound.Play();
            m_TouchedBumpers.Add(other);
            m_IntoBumpers.Add(heading);
            body.velocity = body.velocity * -1f;
            bodySprite.transform.Rotate(0f, 0f, 180f);
            heading = heading * -1f;
            bounceHeading = heading;
        }
        else if (name.Contains(GameTexts.playerMarker))
        {
            gameFlow.EndRound(gameObject, gameObject.name);
        }
    }

    void OnTriggerExit2D(Collider2D other)
    {
        if (!other.gameObject.name.Contains(GameTexts.bumperMarker))
            return;
        for (int i = m_TouchedBumpers.Count - 1; i >= 0; --i)
        {
            if (m_TouchedBumpers[i] == other)
            {
                m_TouchedBumpers.RemoveAt(i);
                m_IntoBumpers.RemoveAt(i);
            }
        }
        body.velocity = bounceHeading * speed;
        heading = bounceHeading;
        int index;
        if (FindDirection(BounceTable, bounceHeading, out index))
            bodySprite.transform.eulerAngles = new Vector3(0f, 0f, kBodyAngles[index]);
    }

    IEnumerator FlashRoutine()
    {
        float alpha = 1f;
        Color colour = flashSprite.color;
        flashSprite.color = new Color(colour.r, colour.g, colour.b, 1f);
        while (flashSprite.color.a > 0f)
        {
            alpha -= kFlashFade * Time.deltaTime;
            colour = flashSprite.color;
            flashSprite.color = new Color(colour.r, colour.g, colour.b, alpha);
            yield return null;
        }
    }
}
