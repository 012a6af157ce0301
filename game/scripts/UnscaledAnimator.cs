using TavixEngine;

// An animator on real time (it plays while the game is paused), hiding two
// objects at its start.
public class UnscaledAnimator : MonoBehaviour
{
    public Animator animator;
    public GameObject hideA;
    public GameObject hideB;

    void Start()
    {
        animator = GetComponent<Animator>();
        if (hideA)
            hideA.SetActive(false);
        if (hideB)
            hideB.SetActive(false);
    }

    void Update()
    {
        UseUnscaledTime();
    }

    public void UseUnscaledTime()
    {
        animator.updateMode = AnimatorUpdateMode.RealTime;
    }
}
