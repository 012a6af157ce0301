using TavixEngine;

// Hands a finished level to the game flow 1.5 s after the scene's event,
// with time running again.
public class LevelEndRelay : MonoBehaviour
{
    const float kDelay = 1.5f;

    public GameFlow gameFlow;

    public void Finish()
    {
        Time.timeScale = 1f;
        GetComponent<SpriteRenderer>().enabled = false;
        foreach (Transform child in transform)
            Destroy(child.gameObject);
        Invoke(GameTexts.completeMethod, kDelay);
    }

    public void Complete()
    {
        gameFlow.CompleteLevel();
    }
}
