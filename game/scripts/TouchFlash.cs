using System.Collections;
using TavixEngine;

// On a hazard target: a touching character makes it flash white (or, for a
// passive target, play its animator) and is reported to the wall shooter.
// Main thread.
public class TouchFlash : MonoBehaviour
{
    public SpriteRenderer flashSprite;
    public WallShooter shooter;
    public GameObject hitTarget;

    void Start()
    {
        flashSprite = transform.parent.GetChild(0).GetComponent<SpriteRenderer>();
    }

    void OnTriggerEnter2D(Collider2D other)
    {
        if (!PlayField.IsPlayer(other))
            return;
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

    IEnumerator Flash()
    {
        return TargetFlash.Run(flashSprite);
    }
}
