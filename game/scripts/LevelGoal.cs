using TavixEngine;

// A level's goal: the place a character has to be steered to. The first
// character that reaches it while the round is on wins the level (the
// relay beside it hands the win to the game flow); later contacts, and any
// contact once the round is over or before the game runs, change nothing.
public class LevelGoal : MonoBehaviour
{
    public GameFlow gameFlow;
    public LevelEndRelay relay;
    public bool reached;

    void OnTriggerEnter2D(Collider2D other)
    {
        if (reached || !PlayField.IsPlayer(other))
            return;
        if (gameFlow == null || relay == null)
        {
            Debug.LogError(GameTexts.logGoalUnset);
            return;
        }
        if (gameFlow.roundOver || Time.timeScale == 0f)
            return;
        reached = true;
        Debug.Log(GameTexts.logGoalReached + other.gameObject.name);
        relay.Finish();
    }
}
