using System.Collections;
using System.Collections.Generic;
using TavixEngine;
using TavixEngine.SceneManagement;
using TavixEngine.UI;

// The manager of the first scene (build index 0), on the game-flow object:
// the four-step tutorial of the two characters and its hints, eating,
// the round end by a fatal hit (the title panel comes back while time
// stands still), the restart and the hand-over to the next scene. Its
// start-up and coin text are in the title part. Main thread.
public partial class TutorialManager : MonoBehaviour
{
    const float kHintSpeed = 0.5f;
    const int kLastIntegerStep = 2;
    const int kFinishStep = 4;
    static readonly Vector3 kScorePopScale = new Vector3(1.5f, 1.15f, 0f);
    const float kScorePopSeconds = 0.2f;
    const float kHitMarkerDepth = -2f;
    const float kTitleDelay = 1.0f;
    // The end fade: the dimmer up to just above 0.5, then the light graphic
    // to 1, both 0.04 a frame; the fade-out 0.15 a frame.
    const float kDimLimit = 0.5f;
    const float kFadeStep = 0.04f;
    const float kFadeOutStep = 0.15f;
    // The hand-over waits from 3.0 down by 0.1 a frame.
    const float kFinishWait = 3.0f;
    const float kFinishStepDown = 0.1f;
    const int kLevelAfterTutorial = 2;
    const int kSceneAfterTutorial = 1;

    // ---- The steps ----

    public TutorialMover firstPlayer;
    public TutorialMover secondPlayer;
    public AudioSource eatSound;
    public int score;
    public Text scoreText;
    public bool firstDone;
    public bool secondDone;
    public int step;
    public GameObject revealAtThree;
    public GameObject revealAtTwo;
    public GameObject hintZeroA;
    public GameObject hintZeroB;
    public GameObject hintOneA;
    public GameObject hintOneB;
    public GameObject hintTwo;
    public GameObject hintThree;
    public GameObject hintOddSteps;
    public GameObject hintEarlySteps;
    public Animator hintAnimator;
    public GameObject finishObject;

    // ---- The round ----

    public GameObject titlePanel;
    public ParticleSystem hitEffectA;
    public ParticleSystem hitEffectB;
    public SpawnSchedule spawner;
    public SaveStore saveStore;
    public AudioSource endSound;
    public bool roundOver;
    public float realDelta;
    public float lastRealTime;
    public GameObject hitMarkerA;
    public GameObject hitMarkerB;
    public float roundEndTime;
    public Graphic endGraphic;
    public Graphic dimGraphic;
    public GameObject dimObject;

    // The object the last fatal hit hid, brought back by a restart in this
    // scene.
    GameObject hitVictim;

    // From a player's tag to its marker (0 first, 1 second); made on first
    // use, shared.
    static Dictionary<string, int> s_PlayerTags;

    static int PlayerOfTag(string tag)
    {
        if (s_PlayerTags == null)
        {
            s_PlayerTags = new Dictionary<string, int>();
            s_PlayerTags[GameTexts.firstPlayerTag] = 0;
            s_PlayerTags[GameTexts.secondPlayerTag] = 1;
        }
        int player;
        return s_PlayerTags.TryGetValue(tag, out player) ? player : -1;
    }

    public void NextStep()
    {
        step += 1;
        hintAnimator.speed = kHintSpeed;
        if (step <= kLastIntegerStep)
            hintAnimator.SetInteger(GameTexts.hintStepInteger, step);
        switch (step)
        {
        case 1:
            hintZeroA.SetActive(false);
            hintZeroB.SetActive(false);
            hintOneA.SetActive(true);
            hintOneB.SetActive(true);
            hintOddSteps.SetActive(true);
            hintEarlySteps.SetActive(true);
            break;
        case 2:
            hintOneA.SetActive(false);
            hintTwo.SetActive(true);
            revealAtTwo.GetComponent<SpriteRenderer>().enabled = true;
            hintOneB.SetActive(false);
            hintOddSteps.SetActive(false);
            hintEarlySteps.SetActive(true);
            Debug.Log(GameTexts.logStepTwo);
            break;
        case 3:
            hintThree.SetActive(true);
            hintOddSteps.SetActive(true);
            revealAtThree.GetComponent<SpriteRenderer>().enabled = true;
            hintTwo.SetActive(false);
            hintEarlySteps.SetActive(false);
            Debug.Log(GameTexts.logStepThree);
            break;
        case kFinishStep:
            StartCoroutine(GameTexts.finishTutorialRoutine);
            break;
        }
    }

    // One point; the first scene changes no saved value.
    public void Eat()
    {
        eatSound.Play();
        score += 1;
        scoreText.text = score.ToString();
        GameObject text = scoreText.gameObject;
        text.transform.localScale = kScorePopScale;
        TweenComponent.SizeTo(text, TweenComponent.MakeArgs(TweenKey.axisx, 1.0f, TweenKey.axisy, 1.0f,
                                                            TweenKey.duration, kScorePopSeconds, TweenKey.curve,
                                                            GameTexts.easingName));
    }

    public void StopCharacters()
    {
        firstPlayer.Stop();
        secondPlayer.Stop();
    }

    // The round ends on victim; a player's tag places that player's marker.
    public void Hit(GameObject victim, string tag)
    {
        endSound.Stop();
        endSound.Play();
        StartCoroutine(GameTexts.showEndPanelRoutine);
        roundEndTime = Time.realtimeSinceStartup;
        Time.timeScale = 0f;
        roundOver = true;
        if (tag != null)
        {
            int player = PlayerOfTag(tag);
            if (player >= 0)
            {
                GameObject marker = player == 0 ? hitMarkerA : hitMarkerB;
                Vector3 at = victim.transform.position;
                marker.transform.position = new Vector3(at.x, at.y, kHitMarkerDepth);
                if (player == 0)
                    hitEffectA = marker.GetComponent<ParticleSystem>();
                else
                    hitEffectB = marker.GetComponent<ParticleSystem>();
            }
        }
        victim.SetActive(false);
        hitVictim = victim;
    }

    // Real time: the hit particles play and the title panel comes back a
    // second after the hit although game time stands still.
    void Update()
    {
        float now = Time.realtimeSinceStartup;
        realDelta = now - lastRealTime;
        lastRealTime = now;
        if (!roundOver)
            return;
        if (hitEffectA != null)
            hitEffectA.Simulate(realDelta, false, false);
        if (hitEffectB != null)
            hitEffectB.Simulate(realDelta, false, false);
        if (now - roundEndTime >= kTitleDelay)
        {
            titlePanel.SetActive(true);
            titlePanel.transform.localPosition = Vector3.zero;
        }
    }

    public void Restart()
    {
        SaveRecord record = saveStore.record;
        Debug.Log(GameTexts.logRestart + record.savedLevel);
        score = 0;
        spawner.interval = 2.0f;
        spawner.spawnCount = 0;
        firstPlayer.StartFins();
        secondPlayer.StartFins();
        if (record.savedLevel != 0)
        {
            SceneManager.LoadScene(record.savedLevel);
            return;
        }
        Time.timeScale = 1f;
        titlePanel.SetActive(false);
        StartCoroutine(GameTexts.fadeOverlaysOutRoutine);
        // The round starts again in this scene: its end is over (else the
        // title panel came back every frame) and the hidden victim returns.
        roundOver = false;
        if (hitVictim != null)
            hitVictim.SetActive(true);
        hitVictim = null;
    }

    // Counted in frames: it runs while time stands still.
    IEnumerator ShowEndPanel()
    {
        while (dimGraphic.color.a <= kDimLimit)
        {
            dimGraphic.color = new Color(0f, 0f, 0f, dimGraphic.color.a + kFadeStep);
            yield return null;
        }
        while (endGraphic.color.a <= 1f)
        {
            float alpha = endGraphic.color.a + kFadeStep;
            endGraphic.color = new Color(1f, 1f, 1f, alpha);
            if (alpha >= 1f)
            {
                StopCoroutine(GameTexts.showEndPanelRoutine);
                titlePanel.SetActive(true);
                yield break;
            }
            yield return null;
        }
    }

    IEnumerator FadeOverlaysOut()
    {
        while (endGraphic.color.a > 0f || dimGraphic.color.a > 0f)
        {
            endGraphic.color = new Color(1f, 1f, 1f, endGraphic.color.a - kFadeOutStep);
            dimGraphic.color = new Color(0f, 0f, 0f, dimGraphic.color.a - kFadeOutStep);
            if (endGraphic.color.a <= 0f && dimGraphic.color.a <= 0f)
            {
                dimObject.SetActive(false);
                StopCoroutine(GameTexts.fadeOverlaysOutRoutine);
                yield break;
            }
            yield return null;
        }
    }

    IEnumerator FinishTutorial()
    {
        finishObject.SetActive(true);
        float wait = kFinishWait;
        do
        {
            wait -= kFinishStepDown;
            yield return null;
        } while (wait > 0f);
        saveStore.record.savedLevel = kLevelAfterTutorial;
        saveStore.Save();
        SceneManager.LoadScene(kSceneAfterTutorial);
    }
}
