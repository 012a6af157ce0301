using System.Collections;
using TavixEngine;
using TavixEngine.SceneManagement;
using TavixEngine.UI;

// The manager of a play scene: the round's score, eats and fatal contacts,
// the score, best and coin texts, the level help panel, the end panels and
// the move to the next scene. The game pauses by the time scale (0); what
// must go on while paused steps per frame or by real time. Main thread.
public class GameFlow : MonoBehaviour
{
    const float kWideScreenWidth = 960f;
    const float kWideScreenHeight = 640f;
    const float kWideScreenSize = 5.7f;
    const int kTargetFrameRate = 100;
    const float kHitMarkerDepth = -2f;
    // The score text pops to this scale and settles back in kScorePopSeconds.
    static readonly Vector3 kScorePopScale = new Vector3(1.5f, 1.15f, 0f);
    const float kScorePopSeconds = 0.2f;
    const int kHelpOpen = 2;
    const int kHelpClosed = 1;
    // The end fade: a wait climbing by 0.1 a frame to 2.8, then the graphic's
    // alpha up 0.04 a frame; the overlay out 0.15 a frame; the dimmer 0.08 a
    // frame up to 0.55 or down to 0.
    const float kEndFadeWait = 2.8f;
    const float kEndFadeWaitStep = 0.1f;
    const float kEndFadeStep = 0.04f;
    const float kOverlayOutStep = 0.15f;
    const float kDimStep = 0.08f;
    const float kDimAlpha = 0.55f;
    // The countdown before a scene load: 5.5 down by 0.1 a frame.
    const float kLoadCountdown = 5.5f;
    const float kLoadCountdownStep = 0.1f;

    public GameObject endMenuItem;
    public ParticleSystem hitEffectA;
    public ParticleSystem hitEffectB;
    public PlayerMover firstPlayer;
    public PlayerMover secondPlayer;
    public SpriteRenderer dimOverlay;
    public ItemSpawner spawner;
    public AudioSource eatSound;
    public AudioSource endSound;
    public bool roundOver;
    public float realDelta;
    public float lastRealTime;
    public GameObject hitMarkerA;
    public GameObject hitMarkerB;
    public GameObject markerPrefab;
    public float roundEndTime;
    public int score;
    public GameObject levelPanel;
    public Text scoreText;
    public Text bestText;
    public Text coinText;
    public Graphic endGraphic;
    public ParticleSystem newBestEffect;
    public GameObject endPanel;
    public SaveStore saveStore;
    public GameObject helpPanel;
    public GameObject bonusObject;
    public GameObject ownedShowA;
    public GameObject ownedShowB;
    public Animator helpAnimator;
    public GameObject pauseButton;
    public Animator pauseAnimator;
    public AudioSource newBestSound;
    public bool newBestShown;
    public Animator newBestAnimator;

    static int ActiveBuildIndex()
    {
        return SceneManager.GetActiveScene().buildIndex;
    }

    SaveRecord Record
    {
        get { return saveStore.record; }
    }

    void Start()
    {
        // The store sits on this object; the help and the texts below read
        // its record before the step that names it.
        if (saveStore == null)
            saveStore = GetComponent<SaveStore>();
        if (Screen.width == kWideScreenWidth && Screen.height == kWideScreenHeight)
            GameObject.Find(GameTexts.cameraObjectName).GetComponent<Camera>().orthographicSize = kWideScreenSize;
        ResetRound();
        if (pauseButton != null)
            pauseAnimator = pauseButton.GetComponent<Animator>();
        if (helpPanel != null)
            SkipHelpIfSeen(helpPanel.name);
        if (bestText != null)
            bestText.text = GameTexts.bestPrefix + Record.bestScore;
        if (coinText != null)
            coinText.text = Record.coins.ToString();
        if (scoreText != null)
            scoreText.text = GameTexts.scoreInitialText;
        if (ownedShowB != null)
            ownedShowB.SetActive(Record.owned9);
        else if (ownedShowA != null)
            ownedShowA.SetActive(Record.owned8);
        saveStore = GetComponent<SaveStore>();
        LoadCharacters(Record.selectedCharacter);
        Application.targetFrameRate = kTargetFrameRate;
        if (GameObject.Find(GameTexts.restartMarkerName) == null)
            Instantiate(markerPrefab);
    }

    // The pair of character prefabs of the selection: the first two keys
    // their own, anything else (no selection too) the third pair.
    static void LoadCharacters(string selected)
    {
        int pair = 2;
        if (selected == GameTexts.characterKey0)
            pair = 0;
        else if (selected == GameTexts.characterKey1)
            pair = 1;
        Instantiate(Resources.Load(GameTexts.firstCharacterResources[pair], typeof(GameObject)));
        Instantiate(Resources.Load(GameTexts.secondCharacterResources[pair], typeof(GameObject)));
    }

    public void ResetRound()
    {
        if (GetComponent<PairItemSpawner>() == null)
        {
            spawner.interval = 2.0f;
            spawner.spawnCount = 0;
        }
        score = 0;
        if (firstPlayer != null && secondPlayer != null)
        {
            firstPlayer.ResetMotion();
            secondPlayer.ResetMotion();
        }
        if (GameObject.Find(GameTexts.restartMarkerName) != null)
        {
            Time.timeScale = 1f;
            StartCoroutine(GameTexts.fadeOverlayOutRoutine);
            endMenuItem.transform.parent.gameObject.SetActive(false);
        }
        else
        {
            Time.timeScale = 0f;
        }
        if (helpPanel != null && helpPanel.activeSelf)
            Time.timeScale = 0f;
    }

    public void RegisterPlayer(PlayerMover mover)
    {
        if (mover.gameObject.name.Contains(GameTexts.firstPlayerMarker))
            firstPlayer = mover;
        else
            secondPlayer = mover;
    }

    // A help panel of the first five that was confirmed before is skipped:
    // the game runs at once.
    public void SkipHelpIfSeen(string panelName)
    {
        int key = System.Array.IndexOf(GameTexts.helpPanelKeys, panelName);
        if (key < 0 || key > 4 || !HelpSeen(key))
            return;
        Debug.Log(GameTexts.logHelpSkipped + panelName);
        Time.timeScale = 1f;
        pauseButton.GetComponent<Selectable>().interactable = true;
        pauseAnimator.SetBool(GameTexts.pauseHelpShownBool, false);
        if (dimOverlay != null)
            StartCoroutine(GameTexts.dimOutRoutine);
        helpAnimator.SetBool(GameTexts.helpSkippedBool, true);
    }

    bool HelpSeen(int key)
    {
        switch (key)
        {
        case 0: return Record.helpSeen0;
        case 1: return Record.helpSeen1;
        case 2: return Record.helpSeen2;
        case 3: return Record.helpSeen3;
        default: return Record.helpSeen4;
        }
    }

    public void OpenHelp()
    {
        pauseButton.GetComponent<Selectable>().interactable = false;
        pauseAnimator.SetBool(GameTexts.pauseHelpShownBool, true);
        Time.timeScale = 0f;
        helpAnimator.SetInteger(GameTexts.helpStateInteger, kHelpOpen);
        if (helpPanel.transform.childCount > 0 && dimOverlay != null)
            StartCoroutine(GameTexts.dimInRoutine);
    }

    public void CloseHelp()
    {
        Debug.Log(GameTexts.logHelpClosed + helpPanel.name);
        switch (System.Array.IndexOf(GameTexts.helpPanelKeys, helpPanel.name))
        {
        case 0: Record.helpSeen0 = true; break;
        case 1: Record.helpSeen1 = true; break;
        case 2: Record.helpSeen2 = true; break;
        case 3: Record.helpSeen3 = true; break;
        case 4: Record.helpSeen4 = true; break;
        case 5: Record.helpSeen7 = true; break;
        case 6: Record.helpSeen8 = true; break;
        case 7:
            Record.helpSeen5 = true;
            if (bonusObject != null)
                bonusObject.SetActive(true);
            break;
        case 8: Record.helpSeen6 = true; break;
        }
        saveStore.Save();
        Time.timeScale = 1f;
        if (helpPanel.transform.childCount > 0 && dimOverlay != null)
            StartCoroutine(GameTexts.dimOutRoutine);
        if (ActiveBuildIndex() > 1)
        {
            pauseButton.GetComponent<Selectable>().interactable = true;
            pauseAnimator.SetBool(GameTexts.pauseHelpShownBool, false);
            helpAnimator.SetInteger(GameTexts.helpStateInteger, kHelpClosed);
        }
        else
        {
            helpPanel.SetActive(false);
        }
    }

    public void Eat(int points)
    {
        eatSound.Play();
        score += points;
        scoreText.text = score.ToString();
        GameObject text = scoreText.gameObject;
        text.transform.localScale = kScorePopScale;
        TweenComponent.SizeTo(text, TweenComponent.MakeArgs(TweenKey.axisx, 1.0f, TweenKey.axisy, 1.0f,
                                                            TweenKey.duration, kScorePopSeconds, TweenKey.curve,
                                                            GameTexts.easingName));
        if (ActiveBuildIndex() == 0)
            return;
        SaveRecord record = Record;
        record.coins += points;
        if (score > record.bestScore && record.bestScore != 0 && !newBestShown)
        {
            newBestEffect.Play(true);
            newBestAnimator.Play(GameTexts.newBestState);
            newBestSound.Play();
            newBestShown = true;
        }
    }

    // The round ends: hit (may be null) is what caused it, text its tag or
    // name (the first player's marker in it picks the first hit marker).
    public void EndRound(GameObject hit, string text)
    {
        if (pauseButton != null)
            pauseButton.GetComponent<Selectable>().interactable = false;
        if (helpPanel != null && helpPanel.transform.childCount > 0)
            helpPanel.transform.GetChild(0).GetComponent<Selectable>().interactable = false;
        if (coinText != null)
            coinText.text = Record.coins.ToString();
        int index = ActiveBuildIndex();
        if (index > 0)
        {
            SaveRecord record = Record;
            if (record.bestScore < score)
            {
                record.bestScore = score;
                SocialHelper.Instance().ReportScore(GameTexts.leaderboardId, score);
                Debug.Log(GameTexts.logNewBest + score);
            }
            if (bestText != null)
                bestText.text = GameTexts.bestPrefix + record.bestScore;
        }
        endSound.Stop();
        endSound.Play();
        roundEndTime = Time.realtimeSinceStartup;
        Time.timeScale = 0f;
        roundOver = true;
        if (hit)
        {
            Vector3 at = hit.transform.position;
            GameObject marker = text.Contains(GameTexts.firstPlayerMarker) ? hitMarkerA : hitMarkerB;
            marker.transform.position = new Vector3(at.x, at.y, kHitMarkerDepth);
            if (marker == hitMarkerA)
                hitEffectA = marker.GetComponent<ParticleSystem>();
            else
                hitEffectB = marker.GetComponent<ParticleSystem>();
        }
        if (index == 1)
        {
            EndFirstScene();
        }
        else
        {
            StartCoroutine(GameTexts.endFadeRoutine);
            endPanel.SetActive(true);
        }
        if (hit)
            hit.SetActive(false);
        saveStore.Save();
    }

    void EndFirstScene()
    {
        Time.timeScale = 0f;
        Record.savedLevel = 2;
        saveStore.Save();
        endPanel.SetActive(true);
        StartCoroutine(GameTexts.endFadeRoutine);
    }

    public void CompleteLevel()
    {
        levelPanel.SetActive(true);
        Time.timeScale = 0f;
        if (ActiveBuildIndex() != 1)
            StartCoroutine(GameTexts.nextLevelRoutine);
        else
            EndFirstScene();
    }

    public void RefreshCoins()
    {
        coinText.text = Record.coins.ToString();
    }

    void Update()
    {
        float now = Time.realtimeSinceStartup;
        realDelta = now - lastRealTime;
        lastRealTime = now;
        if (helpAnimator != null)
            helpAnimator.updateMode = AnimatorUpdateMode.RealTime;
        if (pauseAnimator != null)
            pauseAnimator.updateMode = AnimatorUpdateMode.RealTime;
        if (roundOver)
        {
            if (hitEffectA != null)
                hitEffectA.Simulate(realDelta, false, false);
            if (hitEffectB != null)
                hitEffectB.Simulate(realDelta, false, false);
        }
    }

    IEnumerator EndFade()
    {
        endGraphic.gameObject.SetActive(true);
        float waited = 0f;
        while (waited < kEndFadeWait)
        {
            waited += kEndFadeWaitStep;
            yield return null;
        }
        while (endGraphic.color.a <= 1f)
        {
            endGraphic.color = new Color(1f, 1f, 1f, endGraphic.color.a + kEndFadeStep);
            yield return null;
        }
        endMenuItem.transform.parent.gameObject.SetActive(true);
        if (Record.tutorialOpened)
            endMenuItem.SetActive(true);
    }

    IEnumerator FadeOverlayOut()
    {
        while (endGraphic.color.a > 0f)
        {
            endGraphic.color = new Color(1f, 1f, 1f, endGraphic.color.a - kOverlayOutStep);
            yield return null;
        }
        endGraphic.gameObject.SetActive(false);
    }

    // The dimmer covers the whole screen: it renders only while it is
    // fading or shown, and not at all once it is clear again (a full-screen
    // sprite at alpha 0 changes no pixel and costs the fill of a frame).
    IEnumerator DimIn()
    {
        Color first = dimOverlay.color;
        while (dimOverlay.color.a < kDimAlpha)
        {
            // Each step, so that a fade out that ends meanwhile leaves it on.
            dimOverlay.enabled = true;
            dimOverlay.color = new Color(first.r, first.g, first.b, dimOverlay.color.a + kDimStep);
            yield return null;
        }
    }

    IEnumerator DimOut()
    {
        Color first = dimOverlay.color;
        while (dimOverlay.color.a > 0f)
        {
            dimOverlay.color = new Color(first.r, first.g, first.b, dimOverlay.color.a - kDimStep);
            yield return null;
        }
        dimOverlay.enabled = false;
    }

    IEnumerator NextLevel()
    {
        float countdown = kLoadCountdown;
        while (countdown > 0f)
        {
            countdown -= kLoadCountdownStep;
            yield return null;
        }
        int next = ActiveBuildIndex() + 1;
        Record.savedLevel = next;
        saveStore.Save();
        Debug.Log(GameTexts.logNextLevel + next);
        SceneManager.LoadScene(next);
    }

    IEnumerator ReloadLevel()
    {
        float countdown = kLoadCountdown;
        while (countdown > 0f)
        {
            countdown -= kLoadCountdownStep;
            yield return null;
        }
        SceneManager.LoadScene(ActiveBuildIndex());
    }
}
