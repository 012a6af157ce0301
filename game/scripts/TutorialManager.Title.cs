using TavixEngine;
using TavixEngine.UI;

// The first scene's start-up: the camera fitted to the 960 x 640 screen,
// the frame rate, the objects made once a run (the restart marker, the
// persistent sound object; the title panel shows only with the latter's
// first making) and the counters.
public partial class TutorialManager
{
    const float kWideScreenSize = 5.7f;
    const int kTargetFrameRate = 100;

    public GameObject markerPrefab;
    public GameObject soundPrefab;
    public Text coinText;
    public Text bestText;
    public GameObject continueObject;

    void Start()
    {
        if (Screen.height == 640 && Screen.width == 960)
        {
            GameObject.Find(GameTexts.cameraObjectName).GetComponent<Camera>().orthographicSize = kWideScreenSize;
            Debug.Log(GameTexts.logWideScreen);
        }
        else
        {
            Debug.Log(GameTexts.logScreenHeight + Screen.height + GameTexts.logScreenWidth + Screen.width +
                      GameTexts.logScreenResolutions + ResolutionsText());
        }
        SaveRecord record = saveStore.record;
        Debug.Log(GameTexts.logSavedLevel + record.savedLevel);
        if (record.savedLevel > 0)
            continueObject.SetActive(true);
        Application.targetFrameRate = kTargetFrameRate;
        if (GameObject.Find(GameTexts.restartMarkerName) == null)
            Instantiate(markerPrefab);
        if (GameObject.Find(GameTexts.persistentSoundName) == null)
        {
            Instantiate(soundPrefab);
            titlePanel.SetActive(true);
        }
        Debug.Log(GameTexts.logBestScore + record.bestScore);
        bestText.text = GameTexts.bestPrefix + record.bestScore;
        coinText.text = record.coins.ToString();
        scoreText.text = GameTexts.scoreInitialText;
    }

    static string ResolutionsText()
    {
        var text = new System.Text.StringBuilder();
        foreach (Resolution resolution in Screen.resolutions)
        {
            if (text.Length > 0)
                text.Append(' ');
            text.Append(resolution.ToString());
        }
        return text.ToString();
    }

    public void RefreshCoins()
    {
        Debug.Log(GameTexts.logCoinsRefreshed);
        coinText.text = saveStore.record.coins.ToString();
    }
}
