using TavixEngine;

// The restart button of the first scene's round end: it restarts through
// the scene's manager and hides itself. Main thread.
public class TutorialRestartButton : MonoBehaviour
{
    public TutorialManager manager;
    public AudioSource clickSound;

    void Start()
    {
        manager = GameObject.Find(GameTexts.gameFlowObjectName).GetComponent<TutorialManager>();
        // A run without the persistent sound object has no click: skipped.
        GameObject sound = GameObject.Find(GameTexts.persistentSoundName);
        clickSound = sound != null ? sound.GetComponent<AudioSource>() : null;
    }

    public void Click()
    {
        if (clickSound != null)
            clickSound.Play();
        manager.Restart();
        gameObject.SetActive(false);
    }
}
