using TavixEngine;
using TavixEngine.SceneManagement;

// The menu buttons of the first scene and the play scenes. Play moves
// through the level rotation (each level twice, then the next, back to
// level 2 after the last unlocked one; a level the shop just opened comes
// first), the tutorial button opens the first scene by name. Main thread.
public partial class MenuController : MonoBehaviour
{
    const int kFirstLevel = 2;

    public SaveStore saveStore;
    public AudioSource clickSound;
    public AudioSource buttonSound;

    public void Play()
    {
        if (clickSound != null)
            clickSound.Play();
        SaveRecord record = saveStore.record;
        if (record.replayFlag)
        {
            Debug.Log(GameTexts.logPlayReplay);
            record.levelToggle = true;
            record.replayFlag = false;
            record.savedLevel = record.levelCount;
            saveStore.Save();
            SceneManager.LoadScene(record.levelCount);
            return;
        }
        Debug.Log(GameTexts.logPlay + record.savedLevel);
        int level = record.savedLevel;
        if (record.levelToggle)
        {
            record.levelToggle = false;
            if (record.levelCount >= SceneManager.GetActiveScene().buildIndex)
                record.savedLevel += 1;
        }
        else
        {
            record.levelToggle = true;
        }
        if (record.levelCount < record.savedLevel)
            record.savedLevel = kFirstLevel;
        Debug.Log(GameTexts.logPlayRotation + record.levelCount);
        saveStore.Save();
        SceneManager.LoadScene(level);
    }

    public void OpenTutorial()
    {
        SaveRecord record = saveStore.record;
        if (!record.tutorialOpened)
        {
            record.tutorialOpened = true;
            saveStore.Save();
        }
        PlayClick();
        SceneManager.LoadScene(GameTexts.tutorialSceneName);
    }

    public void PlayClick()
    {
        if (buttonSound != null)
            buttonSound.Play();
    }
}
