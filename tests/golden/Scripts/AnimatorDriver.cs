using TavixEngine;

namespace TavixGoldenScripts
{
    // Run once level0 is awake: the driver joins the scene.
    public static class AnimatorStartup
    {
        public static void AddAnimatorDriver()
        {
            new GameObject("Animator Driver").AddComponent<AnimatorDriver>();
        }
    }

    // In its first update the driver pauses the game (time scale 0), shows
    // the help panel (the checker's Animator: rebound, its Show state played
    // by name, its bool and trigger set; it switches to its second sprite)
    // and lets the pause button (the flipped checker) move on unscaled time.
    public class AnimatorDriver : MonoBehaviour
    {
        bool m_Driven;

        void Update()
        {
            if (m_Driven)
                return;
            m_Driven = true;
            Time.timeScale = 0f;
            Animator help = GameObject.Find("Checker").GetComponent<Animator>();
            help.updateMode = AnimatorUpdateMode.RealTime;
            help.Rebind();
            help.SetTrigger("hit");
            help.SetBool("show", true);
            help.Play("Show", 0, 0f);
            Animator pause = GameObject.Find("Checker Flipped").GetComponent<Animator>();
            pause.updateMode = AnimatorUpdateMode.RealTime;
            pause.SetBool("paused", true);
        }
    }
}
