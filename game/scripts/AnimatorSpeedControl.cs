using TavixEngine;

// Two animators slowed or stopped and run again by scene events.
public class AnimatorSpeedControl : MonoBehaviour
{
    const float kSlow = 0.2f;

    public Animator animatorA;
    public Animator animatorB;
    public AudioSource sound;

    void Start()
    {
        animatorB = GetComponent<Animator>();
    }

    public void Pause()
    {
        SlowB();
        animatorA.speed = 0f;
    }

    public void Resume()
    {
        sound.Play();
        RunB();
        animatorA.speed = 1f;
    }

    public void SlowB()
    {
        animatorB.speed = kSlow;
    }

    public void RunB()
    {
        animatorB.speed = 1f;
    }
}
