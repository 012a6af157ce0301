using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // The shop: the ladder, prices and discounts, the rewarded videos, the
    // characters and the first visit; and the rewarded-video package.
    public class ShopTests
    {
        // The shop screen with every reference set and a new player's record
        // (whatever the file holds); its Start runs on the next frame. The
        // hint was seen unless firstVisit.
        static ShopManager NewShop(bool firstVisit)
        {
            GameHost.Reset();
            var flowObject = new GameObject(GameTexts.gameFlowObjectName);
            SaveStore store = flowObject.AddComponent<SaveStore>();
            store.record = new SaveRecord();
            store.record.shopHintSeen = !firstVisit;
            var canvas = new GameObject("canvas");
            canvas.AddComponent<Canvas>();
            var shop = canvas.AddComponent<ShopManager>();
            shop.saveStore = store;
            shop.coinsText = PlayScene.UIChild<Text>(canvas, "coins");
            shop.ladderButtons = new Button[10];
            for (int i = 0; i < 10; ++i)
            {
                Button button = PlayScene.UIChild<Button>(canvas, "ladder " + i);
                button.gameObject.AddComponent<Image>().color = new Color(0.5f, 0.5f, 0.5f, 1f);
                button.interactable = i == 0;
                PlayScene.UIChild<Text>(button.gameObject, "price " + i);
                PlayScene.UIChild<Text>(button.gameObject, "owned " + i).gameObject.SetActive(false);
                shop.ladderButtons[i] = button;
            }
            shop.bonusObject = Hidden("bonus");
            shop.afterHintObjects = new[] { Hidden("after hint 0"), Hidden("after hint 1") };
            shop.hintObject = Hidden("hint");
            shop.hintCompanion = Hidden("hint companion");
            shop.ladderScroll = PlayScene.UIChild<ScrollRect>(canvas, "ladder scroll");
            shop.ladderScroll.horizontal = true;
            shop.detailPanel = Hidden("detail");
            shop.priceTexts = new[] { PlayScene.UIChild<Text>(canvas, "price a"),
                                      PlayScene.UIChild<Text>(canvas, "price b") };
            shop.entryNameText = PlayScene.UIChild<Text>(canvas, "entry name");
            shop.discountShortText = PlayScene.UIChild<Text>(canvas, "discount short");
            shop.adsUnavailablePanel = Hidden("ads unavailable");
            shop.shortOfCoinsPanel = Hidden("short of coins");
            shop.adOfferObject = Hidden("ad offer");
            shop.discountObject = Hidden("discount");
            PlayScene.UIChild<Text>(shop.discountObject, "discount price");
            shop.characterOptions = new GameObject[3];
            shop.characterSounds = new AudioSource[3];
            string[] keys = { GameTexts.characterKey0, GameTexts.characterKey1, GameTexts.characterKey2 };
            for (int i = 0; i < 3; ++i)
            {
                shop.characterOptions[i] = new GameObject("option " + i);
                var sprite = new GameObject(keys[i]);
                sprite.AddComponent<SpriteRenderer>();
                sprite.transform.parent = shop.characterOptions[i].transform;
                shop.characterOptions[i].SetActive(i == 0);
                shop.characterSounds[i] = new GameObject("character sound " + i).AddComponent<AudioSource>();
            }
            shop.noticeSound = new GameObject("notice").AddComponent<AudioSource>();
            shop.buySound = new GameObject("buy").AddComponent<AudioSource>();
            shop.clickSound = new GameObject("click").AddComponent<AudioSource>();
            shop.panelSound = new GameObject("panel").AddComponent<AudioSource>();
            return shop;
        }

        static GameObject Hidden(string name)
        {
            var gameObject = new GameObject(name);
            gameObject.SetActive(false);
            return gameObject;
        }

        static ShopManager Started(bool firstVisit)
        {
            ShopManager shop = NewShop(firstVisit);
            GameHost.Step(1, 0.02f);
            GameHost.TakeCalls();
            return shop;
        }

        static SaveRecord Record(ShopManager shop)
        {
            return shop.saveStore.record;
        }

        static string Key(int entry)
        {
            return GameTexts.shopEntryKeys[entry];
        }

        static int SavesDuring(System.Action action)
        {
            return PlayScene.SavesDuring(action);
        }

        [Test]
        public void BuyingTheFirstEntryUnlocksALevelAndTheNextButton()
        {
            ShopManager shop = NewShop(false);
            GameHost.Step(1, 0.02f);
            Assert.AreEqual("Ads.Init " + GameTexts.adGameId + " live\n", GameHost.TakeCalls(), "the service started");
            shop.SelectEntry(Key(0));
            Assert.AreEqual("20", shop.priceTexts[0].text);
            Assert.AreEqual("20", shop.priceTexts[1].text);
            Assert.AreEqual(GameTexts.shopEntryNames[0], shop.entryNameText.text);
            Assert.IsTrue(shop.detailPanel.activeSelf && shop.adOfferObject.activeSelf, "no discount: the offer");
            Assert.IsTrue(SavesDuring(() => shop.BuyAtPrice()) >= 1, "saved");
            SaveRecord r = Record(shop);
            Assert.IsTrue(r.owned1, "owned1");
            Assert.AreEqual(0, r.coins);
            Assert.AreEqual(3, r.levelCount);
            Assert.IsTrue(r.replayFlag);
            Assert.AreEqual(3, PlayScene.ReadRecord(shop.saveStore).levelCount, "in the file");
            Assert.IsTrue(shop.ladderButtons[1].interactable, "the next entry can be bought");
            Assert.AreEqual(Color.white, shop.ladderButtons[1].GetComponent<Image>().color);
            Assert.IsFalse(shop.ladderButtons[0].interactable);
            Transform first = shop.ladderButtons[0].transform;
            Assert.IsFalse(first.GetChild(0).gameObject.activeSelf, "the price label hidden");
            Assert.IsTrue(first.GetChild(1).gameObject.activeSelf, "marked owned");
            Assert.IsFalse(shop.detailPanel.activeSelf || shop.adOfferObject.activeSelf, "the panels closed");
            Assert.AreEqual("0", shop.coinsText.text);
        }

        [Test]
        public void ShortOfCoinsTheRecordStaysAsItIs()
        {
            ShopManager shop = Started(false);
            Record(shop).coins = 59;
            shop.saveStore.Save();
            string before = GameHost.ReadSave();
            shop.SelectEntry(Key(1));
            GameHost.TakeCalls();
            shop.BuyAtPrice();
            Assert.IsTrue(shop.detailPanel.activeSelf && shop.shortOfCoinsPanel.activeSelf);
            Assert.IsFalse(shop.adOfferObject.activeSelf);
            Assert.AreEqual("AudioSource.Play click\nAudioSource.Play panel\n", GameHost.TakeCalls());
            Assert.AreEqual(before, GameHost.ReadSave(), "the file unchanged");
            Assert.AreEqual(59, Record(shop).coins);
            Assert.IsFalse(Record(shop).owned2);
        }

        [Test]
        public void AFinishedVideoGrantsTheDiscountAndBuysWhenCoinsSuffice()
        {
            var cases = new[] { new { coins = 70, bought = true }, new { coins = 69, bought = false } };
            foreach (var c in cases)
            {
                ShopManager shop = Started(false);
                SaveRecord r = Record(shop);
                r.coins = c.coins;
                shop.SelectEntry(Key(5));
                shop.OnWatchAd();
                Assert.AreEqual(Key(5), shop.pendingAdKey, c.coins + ": requested");
                Assert.AreEqual("AudioSource.Play panel\nAudioSource.Play click\nAds.CanShow " +
                                GameTexts.adRewardedZone + "\nAds.Show " + GameTexts.adRewardedZone + "\n",
                                GameHost.TakeCalls(), c.coins + " coins");
                Assert.AreEqual(0, r.adPrice5, "nothing before the video ends");
                GameHost.Step(1, 0.02f);
                Assert.AreEqual(70, r.adPrice5, c.coins + ": the discount");
                Assert.AreEqual(70, shop.discountValue);
                Assert.IsNull(shop.pendingAdKey, "the request answered");
                Assert.AreEqual(70, PlayScene.ReadRecord(shop.saveStore).adPrice5, "saved");
                Assert.AreEqual(c.bought, r.owned8, c.coins + ": bought");
                Assert.AreEqual(c.bought ? 0 : 69, r.coins, c.coins + " coins");
                Assert.AreEqual(2, r.levelCount, "no new level");
                if (!c.bought)
                {
                    Assert.IsTrue(shop.discountObject.activeSelf && !shop.adOfferObject.activeSelf, "the offer stays");
                    Assert.AreEqual("70", shop.discountShortText.text);
                }
                // A repeated result with no request: nothing more.
                r.coins = 500;
                int saves = SavesDuring(() => shop.OnAdResult(AdShowResult.Finished));
                Assert.AreEqual(0, saves, c.coins + ": no save");
                Assert.AreEqual(500, r.coins, c.coins + ": nothing charged");
                Assert.AreEqual(c.bought, r.owned8, c.coins + ": nothing bought");
                GameHost.LoadEmptyScene();
            }
        }

        [Test]
        public void WithoutAVideoNothingIsGranted()
        {
            ShopManager shop = Started(false);
            shop.SelectEntry(Key(2));
            shop.adOfferObject.SetActive(true);
            GameHost.SetAdReady(false);
            GameHost.TakeCalls();
            shop.OnWatchAd();
            Assert.AreEqual("", shop.pendingAdKey);
            Assert.IsTrue(shop.adsUnavailablePanel.activeSelf && !shop.adOfferObject.activeSelf);
            Assert.AreEqual("AudioSource.Play click\nAds.CanShow " + GameTexts.adRewardedZone +
                            "\nAudioSource.Play notice\n", GameHost.TakeCalls());
            // A finished result after that grants nothing.
            shop.OnAdResult(AdShowResult.Finished);
            Assert.AreEqual(0, Record(shop).adPrice2);
            // Failed and skipped videos change only the log.
            GameHost.SetAdReady(true);
            foreach (int outcome in new[] { 0, 1 })
            {
                GameHost.SetAdOutcome(outcome);
                shop.OnWatchAd();
                string before = GameHost.ReadSave();
                var logged = TestLog.During(() => GameHost.Step(1, 0.02f));
                Assert.AreEqual(0, Record(shop).adPrice2, "outcome " + outcome);
                Assert.AreEqual(before, GameHost.ReadSave(), "outcome " + outcome + ": nothing saved");
                string expected = outcome == 0 ? GameTexts.logShopAdFailed : GameTexts.logShopAdSkipped;
                Assert.IsTrue(logged.Exists(e => e.message == expected), "outcome " + outcome + " logged");
            }
        }

        [Test]
        public void DiscountsAreOfferedOnlyWhereTheyExist()
        {
            ShopManager shop = Started(false);
            SaveRecord r = Record(shop);
            r.adPrice3 = 1;
            shop.SelectEntry(Key(3));
            Assert.IsTrue(shop.adOfferObject.activeSelf && !shop.discountObject.activeSelf, "1 is no discount");
            // Buying at a discount that is none gives nothing away.
            int coins = r.coins;
            shop.adOfferObject.SetActive(false);
            shop.BuyAtDiscount(GameTexts.discountPanelSource);
            Assert.IsFalse(r.owned4, "nothing bought");
            Assert.AreEqual(coins, r.coins);
            Assert.IsTrue(shop.detailPanel.activeSelf && shop.adOfferObject.activeSelf, "the video offered");

            r.adPrice3 = 70;
            shop.SelectEntry(Key(3));
            Assert.IsTrue(shop.discountObject.activeSelf, "a discount");
            Assert.AreEqual("70", shop.discountObject.transform.GetChild(0).GetComponent<Text>().text);
            // Short of coins from the offer's button: the short-of-coins panel.
            shop.BuyAtDiscount(GameTexts.discountPanelSource);
            Assert.IsTrue(shop.shortOfCoinsPanel.activeSelf && !shop.discountObject.activeSelf);
            Assert.AreEqual("70", shop.discountShortText.text);
            r.coins = 75;
            shop.BuyAtDiscount(GameTexts.discountPanelSource);
            Assert.IsTrue(r.owned4);
            Assert.AreEqual(5, r.coins);
            Assert.AreEqual(3, r.levelCount, "entry 3 is a new level");

            // No selection, or a key that is no entry: nothing at all.
            foreach (string key in new[] { null, "nothing" })
            {
                ShopManager other = Started(false);
                other.SelectEntry(key);
                Assert.IsTrue(other.adOfferObject.activeSelf, (key ?? "null") + ": the offer");
                SaveRecord o = Record(other);
                int saves = SavesDuring(() => { other.BuyAtPrice(); other.BuyAtDiscount(GameTexts.discountPanelSource); });
                Assert.AreEqual(0, saves, (key ?? "null") + ": nothing saved");
                Assert.AreEqual(2, o.levelCount, (key ?? "null") + ": no unlock");
                Assert.AreEqual(20, o.coins);
                other.GrantAdDiscount(key);
                Assert.AreEqual(20, o.coins, (key ?? "null") + ": no grant");
            }
        }

        [Test]
        public void NewLevelsStopAtTheLastLevel()
        {
            ShopManager shop = Started(false);
            SaveRecord r = Record(shop);
            r.coins = 10000;
            r.levelCount = SaveStore.lastLevelIndex;
            shop.SelectEntry(Key(4));
            shop.BuyAtPrice();
            Assert.IsTrue(r.owned5);
            Assert.AreEqual(SaveStore.lastLevelIndex, r.levelCount, "not past the last level");
            Assert.IsTrue(r.replayFlag);
        }

        [Test]
        public void TheLastEntryShowsTheBonus()
        {
            ShopManager shop = Started(false);
            SaveRecord r = Record(shop);
            r.coins = 240;
            shop.SelectEntry(Key(9));
            shop.BuyAtPrice();
            Assert.IsTrue(r.owned0);
            Assert.IsTrue(shop.bonusObject.activeSelf, "the bonus shown");
            Assert.IsFalse(shop.ladderButtons[9].interactable);
            Assert.IsTrue(shop.ladderButtons[9].transform.GetChild(1).gameObject.activeSelf, "marked");
            Assert.AreEqual(2, r.levelCount, "no new level");
            Assert.AreEqual(0, r.coins);
        }

        [Test]
        public void ACharacterIsChosenAndShown()
        {
            ShopManager shop = Started(false);
            Color yellow = new Color(1f, 0.92156863f, 0.015686275f, 1f), green = new Color(0f, 1f, 0f, 1f);
            GameObject clicked = shop.characterOptions[2].transform.GetChild(0).gameObject;
            Assert.AreEqual(1, SavesDuring(() => shop.SelectCharacter(clicked)), "saved");
            for (int i = 0; i < 2; ++i)
                Assert.AreEqual(yellow, shop.characterOptions[i].transform.GetChild(0).GetComponent<SpriteRenderer>().color);
            Assert.AreEqual(green, clicked.GetComponent<SpriteRenderer>().color);
            Assert.AreEqual(GameTexts.characterKey2, Record(shop).selectedCharacter);
            Assert.AreEqual(GameTexts.characterKey2, PlayScene.ReadRecord(shop.saveStore).selectedCharacter);
            Assert.AreEqual("AudioSource.Play character sound 2\n", GameHost.TakeCalls());

            // Owned characters show their options; the selection is green.
            var cases = new[] {
                new { owned6 = true, owned7 = false, shown = new[] { true, true, false } },
                new { owned6 = false, owned7 = true, shown = new[] { true, false, true } },
            };
            foreach (var c in cases)
            {
                ShopManager other = NewShop(false);
                Record(other).owned6 = c.owned6;
                Record(other).owned7 = c.owned7;
                Record(other).selectedCharacter = GameTexts.characterKey2;
                GameHost.Step(1, 0.02f);
                for (int i = 0; i < 3; ++i)
                    Assert.AreEqual(c.shown[i], other.characterOptions[i].activeSelf, "option " + i);
                Assert.AreEqual(green, other.characterOptions[2].transform.GetChild(0).GetComponent<SpriteRenderer>().color);
            }
        }

        [Test]
        public void TheFirstVisitShowsTheHintUntilAnEntryIsSelected()
        {
            ShopManager shop = Started(true);
            Assert.IsTrue(shop.hintObject.activeSelf && shop.hintCompanion.activeSelf);
            Assert.IsFalse(shop.ladderScroll.horizontal, "no scrolling under the hint");
            Assert.AreEqual(1f, Time.timeScale);
            shop.SelectEntry(Key(0));
            Assert.IsTrue(Record(shop).shopHintSeen);
            Assert.IsTrue(PlayScene.ReadRecord(shop.saveStore).shopHintSeen, "saved");
            Assert.IsFalse(shop.hintObject.activeSelf || shop.hintCompanion.activeSelf);
            Assert.IsTrue(shop.afterHintObjects[0].activeSelf && shop.afterHintObjects[1].activeSelf);
            Assert.IsTrue(shop.ladderScroll.horizontal);

            // Back to the first scene.
            GameHost.TakeCalls();
            shop.OnBack();
            Assert.AreEqual("AudioSource.Play click\nLoadScene 0\n", GameHost.TakeCalls());
        }

        [Test]
        public void TheAdPackageCallsBackOncePerShow()
        {
            ShopManager shop = Started(false);
            var results = new System.Collections.Generic.List<AdShowResult>();
            var options = new AdShowOptions();
            options.resultCallback = result => results.Add(result);
            // Refused: Failed before Show returns.
            GameHost.SetAdReady(false);
            AdService.Show(GameTexts.adRewardedZone, options);
            Assert.AreEqual("Failed", string.Join(",", results.ConvertAll(r => r.ToString()).ToArray()));
            var cases = new[] {
                new { outcome = 2, result = "Finished" },
                new { outcome = 1, result = "Skipped" },
                new { outcome = 0, result = "Failed" },
            };
            GameHost.SetAdReady(true);
            foreach (var c in cases)
            {
                results.Clear();
                GameHost.SetAdOutcome(c.outcome);
                AdService.Show(GameTexts.adRewardedZone, options);
                Assert.AreEqual(0, results.Count, c.result + ": after the video");
                GameHost.Step(3, 0.02f);
                Assert.AreEqual(c.result, string.Join(",", results.ConvertAll(r => r.ToString()).ToArray()),
                                "once");
            }
            Assert.IsNotNull(shop);
        }
    }
}
