using TavixEngine;
using TavixEngine.UI;

// The round-over panel's own counters: when the panel shows, the round's
// score and the best, which the end fade's white sheet hides on the HUD.
// The game flow raises the best before it shows the panel, so the best
// read here already counts this round.
public class RoundSummary : MonoBehaviour
{
    public GameFlow gameFlow;
    public Text scoreText;
    public Text bestText;

    void OnEnable()
    {
        if (gameFlow == null || scoreText == null || bestText == null || gameFlow.saveStore == null ||
            gameFlow.saveStore.record == null)
        {
            Debug.LogError(GameTexts.logSummaryUnset);
            return;
        }
        scoreText.text = GameTexts.summaryScorePrefix + gameFlow.score;
        bestText.text = GameTexts.bestPrefix + gameFlow.saveStore.record.bestScore;
    }
}
