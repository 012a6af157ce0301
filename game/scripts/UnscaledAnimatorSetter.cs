using TavixEngine;

// Runs its object's animator on real time, so it plays while the game is
// paused.
public class UnscaledAnimatorSetter : MonoBehaviour
{
    public Animator animator;

    void Start()
    {
        animator = GetComponent<Animator>();
    }

    void Update()
    {
        animator.updateMode = AnimatorUpdateMode.RealTime;
    }
}
