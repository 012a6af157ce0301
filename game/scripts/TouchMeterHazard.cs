using System.Collections;
using TavixEngine;
using TavixEngine.UI;

// A hazard the characters must not touch often: every touch adds one to a
// meter that drains by one every 3 s; at 3 the round ends a second later
// (time stops, the end panel shows, the hazard goes). Each touch flashes or
// animates it and is reported to the wall shooter against one of two
// targets chosen at the start. Main thread.
public class TouchMeterHazard : MonoBehaviour
{
    const float kFull = 3f;
    // Above kFull once full: the end is scheduled, the meter stops draining.
    const float kEnded = 5f;
    const float kDrainSeconds = 3f;
    const float kEndDelay = 1.0f;

    public WallShooter shooter;
    public GameObject targetA;
    public GameObject targetB;
    public Text meterText;
    public GameObject endPanel;
    public SpriteRenderer flashSprite;
    public GameObject hitTarget;
    public float meter;

    // What the text shows, so that an unchanged meter makes no new text.
    bool shown;
    float shownValue;
    bool shownFormatted;

    void Start()
    {
        flashSprite = transform.parent.GetChild(0).GetComponent<SpriteRenderer>();
        if (targetA && targetB)
            hitTarget = TavixEngine.Random.Range(0, 2) != 0 ? targetB : targetA;
    }

    void OnTriggerEnter2D(Collider2D other)
    {
        if (!PlayField.IsPlayer(other))
            return;
        meter += 1f;
        Transform face = transform.parent.GetChild(0);
        if (face.name == GameTexts.passiveTargetName)
        {
            Animator animator = face.GetComponent<Animator>();
            animator.Rebind();
            animator.Play(GameTexts.passiveTargetState);
        }
        else
        {
            StopCoroutine(GameTexts.targetFlashRoutine);
            StartCoroutine(GameTexts.targetFlashRoutine);
        }
        if (shooter)
            shooter.RegisterHit(other.gameObject, hitTarget ? hitTarget : gameObject);
    }

    void Update()
    {
        float x = meter;
        if (x >= kFull)
        {
            meter = kFull;
            Show(meter, false);
            meter = kEnded;
            // Once: a pause before it runs would otherwise queue one call
            // a frame.
            if (!IsInvoking(GameTexts.endRoundMethod))
                Invoke(GameTexts.endRoundMethod, kEndDelay);
        }
        else if (x > 0f)
        {
            meter = x - Time.deltaTime / kDrainSeconds;
            Show(meter, true);
        }
        else
        {
            meter = 0f;
            Show(meter, false);
        }
    }

    void Show(float value, bool formatted)
    {
        if (shown && value == shownValue && formatted == shownFormatted)
            return;
        meterText.text = formatted ? value.ToString(GameTexts.meterFormat) : value.ToString();
        shown = true;
        shownValue = value;
        shownFormatted = formatted;
    }

    public void EndRound()
    {
        Time.timeScale = 0f;
        endPanel.SetActive(true);
        Destroy(gameObject);
    }

    IEnumerator Flash()
    {
        return TargetFlash.Run(flashSprite);
    }
}
