using System.Collections;
using System.Runtime.InteropServices;
using TavixEngine;
using TavixEngine.SceneManagement;
using TavixEngine.UI;

// The other menu buttons: rating the game (once with a reward of 30
// coins), the leaderboard, and a badge that shows when a shop entry could
// be bought now.
public partial class MenuController
{
    const int kRateReward = 30;
    // The reward waits from 0.5 down by 0.05 a frame: ten frames.
    const float kRewardWait = 0.5f;
    const float kRewardStep = 0.05f;
    // The badge counts a shop entry (in ladder order) when the coins are
    // above its row's amount, or reach its video discount.
    static readonly int[] kUnlockAbove = { 4, 19, 39, 49, 59, 69, 79, 99, 109, 119 };

    public GameFlow gameFlow;
    public int unlockCount;
    public Text badgeText;
    public GameObject badgeBackground;
    public GameObject badgeLabel;

    // A reward is on its way: a second click opens the page but pays no
    // second reward.
    bool rewardPending;

    // The shell's request to open the store's rating page.
    [DllImport("__Internal", EntryPoint = "TavixOpenStoreRating")]
    static extern void RateAppNow();

    void Start()
    {
        clickSound = GameObject.Find(GameTexts.persistentSoundName).GetComponent<AudioSource>();
        GameObject flow = GameObject.Find(GameTexts.gameFlowObjectName);
        if (SceneManager.GetActiveScene().buildIndex != 0)
            gameFlow = flow.GetComponent<GameFlow>();
        saveStore = flow.GetComponent<SaveStore>();
        if (gameObject.name == GameTexts.badgeButtonName)
        {
            badgeBackground = transform.GetChild(0).gameObject;
            badgeLabel = transform.GetChild(1).gameObject;
            badgeText = badgeLabel.GetComponent<Text>();
            CountUnlockable();
        }
        if (gameObject.name == GameTexts.rateButtonName && saveStore.record.rated)
            gameObject.SetActive(false);
    }

    public void RefreshBadge()
    {
        if (gameObject.name == GameTexts.badgeButtonName)
            CountUnlockable();
    }

    public void CountUnlockable()
    {
        if (saveStore == null)
            return;
        SaveRecord record = saveStore.record;
        int coins = record.coins;
        unlockCount = 0;
        for (int entry = 0; entry < kUnlockAbove.Length; ++entry)
        {
            if (ShopManager.IsOwned(record, entry))
                continue;
            int reduced = ShopManager.DiscountOf(record, entry);
            if (coins > kUnlockAbove[entry] || (coins >= reduced && reduced >= 2))
                unlockCount += 1;
        }
        bool shown = unlockCount >= 1;
        badgeBackground.SetActive(shown);
        badgeLabel.SetActive(shown);
        if (shown)
            badgeText.text = GameTexts.badgeText;
    }

    public void Rate()
    {
        RateAppNow();
    }

    public void RateForCoins()
    {
        PlayClick();
        RateAppNow();
        if (rewardPending || saveStore.record.rated)
            return;
        rewardPending = true;
        StartCoroutine(GameTexts.rateRewardRoutine);
    }

    // Whether the page opened or not, the reward comes ten frames later.
    IEnumerator RateReward()
    {
        float wait = kRewardWait;
        do
        {
            wait -= kRewardStep;
            yield return null;
        } while (wait > 0f);
        SaveRecord record = saveStore.record;
        record.rated = true;
        record.coins += kRateReward;
        if (SceneManager.GetActiveScene().buildIndex != 0)
            gameFlow.RefreshCoins();
        else
            GameObject.Find(GameTexts.gameFlowObjectName).GetComponent<TutorialManager>().RefreshCoins();
        saveStore.Save();
        gameObject.SetActive(false);
    }

    public void ShowLeaderboard()
    {
        PlayClick();
        SocialHelper.Instance().ShowLeaderboard();
    }
}
