using System.Collections;
using TavixEngine;

// A target worth two points on every character contact while the game runs
// (it is never used up); it flashes, or plays its animator when it is a
// passive one, and reports the hit to the wall shooter. Main thread.
public class HitTarget : MonoBehaviour
{
    public SpriteRenderer flashSprite;
    public WallShooter shooter;
    public GameObject hitSubject;
    public GameFlow gameFlow;

    void Start()
    {
        flashSprite = transform.parent.GetChild(0).GetComponent<SpriteRenderer>();
    }

    void OnTriggerEnter2D(Collider2D other)
    {
        // No contact counts while the game is paused by the time scale: the
        // level's help panel pauses it before the round starts, yet the first
        // physics step after the scene's load still runs and finds a
        // character that starts beside a target.
        if (Time.timeScale == 0f || !PlayField.IsPlayer(other))
            return;
        Transform face = transform.parent.GetChild(0);
        if (face.name == GameTexts.passiveTargetName)
        {
            Debug.Log(GameTexts.logPassiveTarget + name);
            Animator animator = face.GetComponent<Animator>();
            animator.Rebind();
            animator.Play(GameTexts.passiveTargetState);
        }
        else
        {
            gameFlow.Eat(2);
            StopCoroutine(GameTexts.targetFlashRoutine);
            StartCoroutine(GameTexts.targetFlashRoutine);
        }
        shooter.RegisterHit(other.gameObject, hitSubject != null ? hitSubject : gameObject);
    }

    IEnumerator Flash()
    {
        return TargetFlash.Run(flashSprite);
    }
}
