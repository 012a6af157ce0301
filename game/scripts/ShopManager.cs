using System.Collections.Generic;
using TavixEngine;
using TavixEngine.SceneManagement;
using TavixEngine.UI;

// The menu's shop: a ladder of ten entries bought one after the other with
// coins (new levels, decorations, characters, the wildcard items), prices
// lowered by rewarded videos, and the choice of three characters. All it
// changes is in the save record, saved through the store. Its operations
// are wired to the scene's buttons; the video's result comes from the
// rewarded-video service. Main thread.
public class ShopManager : MonoBehaviour
{
    const int kEntries = 10;
    const int kBonusEntry = 9;
    // Entries below this count a new unlock (a new level) when bought.
    const int kLevelEntries = 5;
    // The discount a finished video grants, per entry.
    static readonly int[] kGrantedDiscounts = { 5, 20, 40, 50, 60, 70, 80, 100, 110, 120 };
    // The owned flag (owned0..owned9 of the record) each entry sets.
    static readonly int[] kOwnedFlags = { 1, 2, 3, 4, 5, 8, 9, 6, 7, 0 };
    static readonly Color kYellow = new Color(1f, 0.92156863f, 0.015686275f, 1f);
    static readonly Color kGreen = new Color(0f, 1f, 0f, 1f);
    static readonly Color kWhite = new Color(1f, 1f, 1f, 1f);
    static readonly string[] kCharacterKeys = { GameTexts.characterKey0, GameTexts.characterKey1,
                                                GameTexts.characterKey2 };

    public Text coinsText;
    public Button[] ladderButtons;
    public SaveStore saveStore;
    public GameObject bonusObject;
    public GameObject[] afterHintObjects;
    public GameObject hintObject;
    public GameObject hintCompanion;
    public ScrollRect ladderScroll;
    public GameObject detailPanel;
    public Text[] priceTexts;
    public Text entryNameText;
    public Text discountShortText;
    public string selectedKey;
    public int discountValue;
    public GameObject adsUnavailablePanel;
    public GameObject shortOfCoinsPanel;
    public GameObject adOfferObject;
    public GameObject discountObject;
    public GameObject[] characterOptions;
    public AudioSource noticeSound;
    public AudioSource buySound;
    public AudioSource clickSound;
    public AudioSource panelSound;
    public AudioSource[] characterSounds;
    public string pendingAdKey;

    // From an entry's key to its index; made on first use, shared.
    static Dictionary<string, int> s_Entries;

    SaveRecord Record
    {
        get { return saveStore.record; }
    }

    // The entry of a key, or -1 for no key or a key that is no entry.
    public static int EntryOf(string key)
    {
        if (s_Entries == null)
        {
            s_Entries = new Dictionary<string, int>();
            for (int i = 0; i < GameTexts.shopEntryKeys.Length; ++i)
                s_Entries[GameTexts.shopEntryKeys[i]] = i;
        }
        int entry;
        return key != null && s_Entries.TryGetValue(key, out entry) ? entry : -1;
    }

    static int CharacterOf(string key)
    {
        return System.Array.IndexOf(kCharacterKeys, key);
    }

    void Start()
    {
        AdService.Initialize(GameTexts.adGameId, false);
        Time.timeScale = 1f;
        Debug.Log(GameTexts.logShopOpened);
        if (Record.shopHintSeen)
        {
            Refresh();
            return;
        }
        Debug.Log(GameTexts.logShopHint);
        ladderScroll.horizontal = false;
        hintObject.SetActive(true);
        hintCompanion.SetActive(true);
        Refresh();
    }

    public void Refresh()
    {
        SaveRecord record = Record;
        coinsText.text = record.coins.ToString();
        if (record.owned6)
        {
            characterOptions[0].SetActive(true);
            characterOptions[1].SetActive(true);
        }
        if (record.owned7)
        {
            characterOptions[0].SetActive(true);
            characterOptions[2].SetActive(true);
        }
        int character = CharacterOf(record.selectedCharacter);
        if (character == 1 || character == 2 || (character == 0 && characterOptions[0].activeSelf))
            OptionSprite(character).color = kGreen;
        for (int entry = 0; entry < kEntries - 1; ++entry)
        {
            if (!IsOwned(record, entry))
                continue;
            ladderButtons[entry].interactable = false;
            Button next = ladderButtons[entry + 1];
            next.interactable = true;
            next.GetComponent<Image>().color = kWhite;
            MarkOwned(ladderButtons[entry].gameObject);
        }
        if (record.owned0)
        {
            ladderButtons[kBonusEntry].interactable = false;
            MarkOwned(ladderButtons[kBonusEntry].gameObject);
        }
    }

    SpriteRenderer OptionSprite(int option)
    {
        return characterOptions[option].transform.GetChild(0).GetComponent<SpriteRenderer>();
    }

    public void SelectEntry(string key)
    {
        Debug.Log(GameTexts.logShopSelected + key);
        if (panelSound != null)
            panelSound.Play();
        if (hintObject.activeSelf)
        {
            Record.shopHintSeen = true;
            saveStore.Save();
            hintObject.SetActive(false);
            afterHintObjects[0].SetActive(true);
            afterHintObjects[1].SetActive(true);
            ladderScroll.horizontal = true;
            hintCompanion.SetActive(false);
        }
        selectedKey = key;
        int entry = EntryOf(key);
        if (entry >= 0)
        {
            int price = PriceOf(Record, entry);
            priceTexts[0].text = price.ToString();
            priceTexts[1].text = price.ToString();
            entryNameText.text = GameTexts.shopEntryNames[entry];
            if (entry == 4)
                Debug.Log(GameTexts.logShopEntry4Price + price);
            int discount = DiscountOf(Record, entry);
            if (discount > 1)
            {
                discountValue = discount;
                detailPanel.SetActive(true);
                discountObject.SetActive(true);
                discountObject.transform.GetChild(0).GetComponent<Text>().text = discountValue.ToString();
                return;
            }
        }
        detailPanel.SetActive(true);
        adOfferObject.SetActive(true);
    }

    public void BuyAtPrice()
    {
        Debug.Log(GameTexts.logShopBuy + selectedKey);
        int entry = EntryOf(selectedKey);
        // Nothing to buy: no unlock either (one past the last level would
        // send the play button to a scene that does not exist).
        if (entry < 0)
        {
            Debug.Log(GameTexts.logShopNoEntry);
            return;
        }
        int price = PriceOf(Record, entry);
        Debug.Log(string.Format(GameTexts.logShopCoinsAndPrice, Record.coins, price));
        if (Record.coins < price)
        {
            PlayClick();
            ShowNotEnoughCoins();
            return;
        }
        Purchase(entry, price);
    }

    public void BuyAtDiscount(string source)
    {
        Debug.Log(GameTexts.logShopDiscountBuy + selectedKey);
        int entry = EntryOf(selectedKey);
        if (entry < 0)
        {
            Debug.Log(GameTexts.logShopNoEntry);
            return;
        }
        // Without a discount nothing is given away: the video is offered,
        // as selecting such an entry does.
        int price = DiscountOf(Record, entry);
        if (price < 2)
        {
            Debug.Log(GameTexts.logShopNoDiscount);
            detailPanel.SetActive(true);
            adOfferObject.SetActive(true);
            return;
        }
        Debug.Log(string.Format(GameTexts.logShopCoinsAndPrice, Record.coins, price));
        if (Record.coins < price)
        {
            if (panelSound != null)
                panelSound.Play();
            if (source == GameTexts.discountPanelSource)
            {
                discountObject.SetActive(false);
                shortOfCoinsPanel.SetActive(true);
            }
            else
            {
                discountObject.SetActive(true);
                adOfferObject.SetActive(false);
            }
            Debug.Log(GameTexts.logShopDiscountShort);
            Debug.Log(GameTexts.logShopDiscountOffered + discountValue);
            discountShortText.text = discountValue.ToString();
            return;
        }
        Purchase(entry, price);
        Debug.Log(GameTexts.logShopBought + selectedKey);
    }

    // The purchase steps both buys share.
    void Purchase(int entry, int price)
    {
        Debug.Log(GameTexts.logShopBought + GameTexts.shopEntryKeys[entry]);
        buySound.Play();
        SetOwned(Record, entry);
        if (entry == kBonusEntry)
            ShowBonusObject();
        ClosePanels();
        Record.coins -= price;
        if (entry < kLevelEntries)
            CountNewUnlock();
        else
            saveStore.Save();
        Refresh();
    }

    public void OnWatchAd()
    {
        PlayClick();
        ShowRewardedAd(selectedKey);
    }

    public void SelectCharacter(GameObject clicked)
    {
        for (int i = 0; i < characterOptions.Length; ++i)
            OptionSprite(i).color = kYellow;
        clicked.GetComponent<SpriteRenderer>().color = kGreen;
        Record.selectedCharacter = clicked.name;
        saveStore.Save();
        int character = CharacterOf(clicked.name);
        if (character >= 0)
            characterSounds[character].Play();
    }

    public void ClosePanels()
    {
        Refresh();
        HideIfActive(adsUnavailablePanel);
        HideIfActive(adOfferObject);
        HideIfActive(shortOfCoinsPanel);
        HideIfActive(discountObject);
        detailPanel.SetActive(false);
    }

    static void HideIfActive(GameObject panel)
    {
        if (panel.activeSelf)
            panel.SetActive(false);
    }

    public void ShowBonusObject()
    {
        bonusObject.SetActive(true);
    }

    public void HideBonusObject()
    {
        bonusObject.SetActive(false);
    }

    public void OnBack()
    {
        PlayClick();
        SceneManager.LoadScene(0);
    }

    public void PlayClick()
    {
        if (clickSound != null)
            clickSound.Play();
    }

    // The ladder button's price label gives way to the owned mark.
    public void MarkOwned(GameObject button)
    {
        button.transform.GetChild(0).gameObject.SetActive(false);
        button.transform.GetChild(1).gameObject.SetActive(true);
    }

    public void ShowNotEnoughCoins()
    {
        panelSound.Play();
        detailPanel.SetActive(true);
        shortOfCoinsPanel.SetActive(true);
        adOfferObject.SetActive(false);
    }

    public void ShowAdsUnavailable()
    {
        if (adOfferObject.activeSelf)
            adOfferObject.SetActive(false);
        noticeSound.Play();
        adsUnavailablePanel.SetActive(true);
    }

    // A new level: the next play goes to it. Never past the last level's
    // build index (the save file's clamp would take it back at the next
    // load).
    public void CountNewUnlock()
    {
        SaveRecord record = Record;
        record.replayFlag = true;
        if (record.levelCount < SaveStore.lastLevelIndex)
            record.levelCount += 1;
        saveStore.Save();
        Debug.Log(GameTexts.logShopLevelCount + record.levelCount);
    }

    public void ShowRewardedAd(string key)
    {
        if (AdService.IsReady(GameTexts.adRewardedZone))
        {
            Debug.Log(GameTexts.logShopAdShown + key);
            var options = new AdShowOptions();
            options.resultCallback = OnAdResult;
            AdService.Show(GameTexts.adRewardedZone, options);
            pendingAdKey = key;
            return;
        }
        pendingAdKey = string.Empty;
        ShowAdsUnavailable();
        Debug.Log(GameTexts.logShopAdUnavailable);
    }

    public void OnAdResult(AdShowResult result)
    {
        switch (result)
        {
        case AdShowResult.Failed:
            Debug.LogError(GameTexts.logShopAdFailed);
            break;
        case AdShowResult.Skipped:
            Debug.Log(GameTexts.logShopAdSkipped);
            break;
        case AdShowResult.Finished:
            Debug.Log(GameTexts.logShopAdFinished + pendingAdKey);
            // Only a video asked for grants: a repeated result (no request
            // pending) would charge or grant the selected entry again.
            if (string.IsNullOrEmpty(pendingAdKey))
            {
                Debug.Log(GameTexts.logShopAdNoRequest);
                break;
            }
            GrantAdDiscount(pendingAdKey);
            pendingAdKey = null;
            break;
        }
    }

    public void GrantAdDiscount(string key)
    {
        Debug.Log(GameTexts.logShopGrant + key);
        int entry = EntryOf(key);
        if (entry < 0)
        {
            Debug.Log(GameTexts.logShopGrantNoEntry + key);
            return;
        }
        SetDiscount(Record, entry, kGrantedDiscounts[entry]);
        discountValue = kGrantedDiscounts[entry];
        Refresh();
        BuyAtDiscount(GameTexts.discountVideoSource);
        saveStore.Save();
    }

    // ---- The record's fields by entry ----

    public static int PriceOf(SaveRecord r, int entry)
    {
        switch (entry)
        {
        case 0: return r.price0;
        case 1: return r.price1;
        case 2: return r.price2;
        case 3: return r.price3;
        case 4: return r.price4;
        case 5: return r.price5;
        case 6: return r.price6;
        case 7: return r.price7;
        case 8: return r.price8;
        default: return r.price9;
        }
    }

    public static int DiscountOf(SaveRecord r, int entry)
    {
        switch (entry)
        {
        case 0: return r.adPrice0;
        case 1: return r.adPrice1;
        case 2: return r.adPrice2;
        case 3: return r.adPrice3;
        case 4: return r.adPrice4;
        case 5: return r.adPrice5;
        case 6: return r.adPrice6;
        case 7: return r.adPrice7;
        case 8: return r.adPrice8;
        default: return r.adPrice9;
        }
    }

    static void SetDiscount(SaveRecord r, int entry, int value)
    {
        switch (entry)
        {
        case 0: r.adPrice0 = value; break;
        case 1: r.adPrice1 = value; break;
        case 2: r.adPrice2 = value; break;
        case 3: r.adPrice3 = value; break;
        case 4: r.adPrice4 = value; break;
        case 5: r.adPrice5 = value; break;
        case 6: r.adPrice6 = value; break;
        case 7: r.adPrice7 = value; break;
        case 8: r.adPrice8 = value; break;
        default: r.adPrice9 = value; break;
        }
    }

    public static bool IsOwned(SaveRecord r, int entry)
    {
        switch (kOwnedFlags[entry])
        {
        case 0: return r.owned0;
        case 1: return r.owned1;
        case 2: return r.owned2;
        case 3: return r.owned3;
        case 4: return r.owned4;
        case 5: return r.owned5;
        case 6: return r.owned6;
        case 7: return r.owned7;
        case 8: return r.owned8;
        default: return r.owned9;
        }
    }

    static void SetOwned(SaveRecord r, int entry)
    {
        switch (kOwnedFlags[entry])
        {
        case 0: r.owned0 = true; break;
        case 1: r.owned1 = true; break;
        case 2: r.owned2 = true; break;
        case 3: r.owned3 = true; break;
        case 4: r.owned4 = true; break;
        case 5: r.owned5 = true; break;
        case 6: r.owned6 = true; break;
        case 7: r.owned7 = true; break;
        case 8: r.owned8 = true; break;
        default: r.owned9 = true; break;
        }
    }
}
