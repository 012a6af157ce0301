using TavixEngine.SocialPlatforms;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // The first scene's start-up, the menu's rate, leaderboard and badge
    // buttons, and the title decorations.
    public class TitleMenuTests
    {
        const float kFrame = TutorialScene.frame;

        [Test]
        public void TheFirstStartOfARunMakesTheOnceObjectsAndShowsTheTitle()
        {
            TutorialScene scene = TutorialScene.Make(true);
            scene.Record.bestScore = 7;
            scene.Record.coins = 33;
            scene.Record.savedLevel = 2;
            scene.Started();
            TutorialManager m = scene.manager;
            Assert.IsNotNull(GameObject.Find(GameTexts.restartMarkerName), "the marker");
            Assert.IsNotNull(GameObject.Find(GameTexts.persistentSoundName), "the sound object");
            Assert.IsTrue(m.titlePanel.activeSelf, "the title at the first start");
            Assert.IsTrue(m.continueObject.activeSelf, "a level to continue");
            Assert.AreEqual("Best: 7", m.bestText.text);
            Assert.AreEqual("33", m.coinText.text);
            Assert.AreEqual("0", m.scoreText.text);

            // The scene again in the same run: nothing made twice, the title
            // as the scene has it.
            GameHost.LoadEmptyScene();
            TutorialScene again = TutorialScene.Make();
            again.Started();
            Assert.IsFalse(again.manager.titlePanel.activeSelf, "the title as the scene has it");
            Assert.IsFalse(again.manager.continueObject.activeSelf, "no level yet");
            int markers = 0, sounds = 0;
            foreach (GameObject gameObject in Object.FindObjectsOfType<GameObject>())
            {
                markers += gameObject.name == GameTexts.restartMarkerName ? 1 : 0;
                sounds += gameObject.name == GameTexts.persistentSoundName ? 1 : 0;
            }
            Assert.AreEqual(1, markers, "one marker");
            Assert.AreEqual(1, sounds, "one sound object");
        }

        [Test]
        public void OnlyTheWideLandscapeScreenZoomsTheCamera()
        {
            var cases = new[] {
                new { width = 960, height = 640, size = 5.7f },
                new { width = 640, height = 960, size = 3f },
                new { width = 1136, height = 640, size = 3f },
            };
            foreach (var c in cases)
            {
                GameHost.SetScreen(c.width, c.height);
                Camera camera = new GameObject(GameTexts.cameraObjectName).AddComponent<Camera>();
                camera.orthographicSize = 3f;
                TutorialScene scene = TutorialScene.Make();
                var logged = TestLog.During(() => scene.Started());
                string note = c.width + " x " + c.height;
                Near.Equal(c.size, camera.orthographicSize, 1e-6f, note);
                bool wide = c.size != 3f;
                Assert.AreEqual(wide, logged.Exists(e => e.message == GameTexts.logWideScreen), note + ": the wide line");
                Assert.AreEqual(!wide, logged.Exists(e => e.message.StartsWith(GameTexts.logScreenHeight + c.height +
                                                                                GameTexts.logScreenWidth + c.width)),
                                note + ": the size line");
                GameHost.LoadEmptyScene();
            }
        }

        // A menu button of the first scene, started (its Start finds the
        // sound object and the store).
        static MenuController Button(TutorialScene scene, string name)
        {
            var button = new GameObject(name);
            if (name == GameTexts.badgeButtonName)
            {
                new GameObject("badge back").transform.parent = button.transform;
                var label = new GameObject("badge label");
                label.transform.parent = button.transform;
                label.AddComponent<Text>();
            }
            MenuController menu = button.AddComponent<MenuController>();
            menu.buttonSound = button.AddComponent<AudioSource>();
            return menu;
        }

        [Test]
        public void TheBadgeCountsWhatCouldBeBought()
        {
            TutorialScene scene = TutorialScene.Make();
            MenuController badge = Button(scene, GameTexts.badgeButtonName);
            scene.Started();
            Assert.AreSame(scene.store, badge.saveStore, "the store found");
            SaveRecord r = scene.Record;
            // 20 coins, nothing owned: rows 1 and 2 (20 > 4, 20 > 19).
            Assert.AreEqual(2, badge.unlockCount);
            Assert.IsTrue(badge.badgeBackground.activeSelf && badge.badgeLabel.activeSelf);
            Assert.AreEqual(GameTexts.badgeText, badge.badgeText.text);
            var cases = new[] {
                new { coins = 3, adPrice0 = 3, owned = false, count = 1 },
                new { coins = 3, adPrice0 = 1, owned = false, count = 0 },
                new { coins = 500, adPrice0 = 0, owned = true, count = 0 },
            };
            foreach (var c in cases)
            {
                r.coins = c.coins;
                r.adPrice0 = c.adPrice0;
                r.owned0 = r.owned1 = r.owned2 = r.owned3 = r.owned4 = c.owned;
                r.owned5 = r.owned6 = r.owned7 = r.owned8 = r.owned9 = c.owned;
                badge.RefreshBadge();
                string note = c.coins + " coins, adPrice0 " + c.adPrice0 + (c.owned ? ", all owned" : "");
                Assert.AreEqual(c.count, badge.unlockCount, note);
                Assert.AreEqual(c.count > 0, badge.badgeBackground.activeSelf, note);
                Assert.AreEqual(c.count > 0, badge.badgeLabel.activeSelf, note);
            }
            // Without a store nothing happens.
            badge.saveStore = null;
            badge.unlockCount = 9;
            LoggedErrors.None(() => badge.CountUnlockable(), "no store");
            Assert.AreEqual(9, badge.unlockCount);
        }

        [Test]
        public void RatingPaysThirtyCoinsOnce()
        {
            var cases = new[] { new { index = 0, available = true }, new { index = 2, available = false } };
            foreach (var c in cases)
            {
                GameHost.SetRatingAvailable(c.available);
                PlayScene play = null;
                TutorialScene scene = null;
                SaveStore store;
                if (c.index == 0)
                {
                    scene = TutorialScene.Make();
                    store = scene.store;
                }
                else
                {
                    play = PlayScene.Make(2, false);
                    store = play.store;
                    new GameObject(GameTexts.persistentSoundName).AddComponent<AudioSource>();
                }
                MenuController rate = Button(scene, GameTexts.rateButtonName);
                store.record.rated = false;
                GameHost.Step(1, kFrame);
                Time.timeScale = 1f;
                int coins = store.record.coins;
                int pages = GameHost.RatingPagesShown();
                rate.RateForCoins();
                rate.RateForCoins();
                Assert.AreEqual(pages + (c.available ? 2 : 0), GameHost.RatingPagesShown(), "a page per click");
                // 0.5 down by 0.05 a frame: ten frames.
                GameHost.Step(9, kFrame);
                Assert.IsFalse(store.record.rated, "nine frames");
                int saves = PlayScene.SavesDuring(() => GameHost.Step(1, kFrame));
                string note = "scene " + c.index;
                Assert.IsTrue(store.record.rated, note + ": rated");
                Assert.AreEqual(coins + 30, store.record.coins, note + ": 30 coins once");
                Assert.AreEqual(1, saves, note + ": saved");
                Assert.IsFalse(rate.gameObject.activeSelf, note + ": the button gone");
                Text coinText = c.index == 0 ? scene.manager.coinText : play.flow.coinText;
                Assert.AreEqual((coins + 30).ToString(), coinText.text, note + ": the coin text");
                GameHost.Step(20, kFrame);
                Assert.AreEqual(coins + 30, store.record.coins, note + ": no second reward");

                // Rated already: the rate button hides at its start.
                MenuController again = Button(scene, GameTexts.rateButtonName);
                GameHost.Step(1, kFrame);
                Assert.IsFalse(again.gameObject.activeSelf, note + ": hidden once rated");
                GameHost.LoadEmptyScene();
            }
            // The plain rate button: a page, no reward.
            GameHost.SetRatingAvailable(true);
            TutorialScene last = TutorialScene.Make();
            last.store.record.rated = false;
            MenuController plain = Button(last, "Rate");
            GameHost.Step(1, kFrame);
            int before = GameHost.RatingPagesShown();
            int coinsBefore = last.Record.coins;
            plain.Rate();
            GameHost.Step(12, kFrame);
            Assert.AreEqual(before + 1, GameHost.RatingPagesShown());
            Assert.AreEqual(coinsBefore, last.Record.coins, "no reward");
        }

        [Test]
        public void TheLeaderboardOpensOnlyWhenSignedIn()
        {
            foreach (bool signedIn in new[] { false, true })
            {
                TutorialScene scene = TutorialScene.Make();
                MenuController menu = Button(scene, "Leaderboard");
                scene.Started();
                GameHost.SetSignedIn(signedIn);
                Social.localUser.Authenticate(success => { });
                GameHost.TakeCalls();
                menu.ShowLeaderboard();
                Assert.AreEqual("AudioSource.Play Leaderboard\n" + (signedIn ? "ShowLeaderboardUI\n" : ""),
                                GameHost.TakeCalls(), signedIn ? "signed in" : "signed out");
                GameHost.LoadEmptyScene();
            }
        }

        [Test]
        public void TheDecorationsMoveWhileTheGameIsPaused()
        {
            GameHost.Reset();
            var decorations = new GameObject("decorations").AddComponent<MenuDecorations>();
            decorations.swingA = new GameObject("swingA");
            decorations.swingA.AddComponent<ParticleSystem>();
            decorations.swingB = new GameObject("swingB");
            decorations.swingB.AddComponent<ParticleSystem>();
            decorations.breather = new GameObject("breather");
            var canvas = new GameObject("canvas");
            canvas.AddComponent<Canvas>();
            decorations.blinkGraphic = PlayScene.UIChild<Image>(canvas, "blink");
            decorations.blinkGraphic.color = new Color(1f, 1f, 1f, 0f);
            GameHost.Step(1, kFrame);
            Time.timeScale = 0f;
            Vector3 swing = decorations.swingA.transform.eulerAngles;
            Vector3 breath = decorations.breather.transform.localScale;
            GameHost.TakeCalls();
            GameHost.Step(1, kFrame);
            Assert.AreEqual("ParticleSystem.Simulate swingA 0.0500\nParticleSystem.Simulate swingB 0.0500\n" +
                            "ParticleSystem.Play swingA\nParticleSystem.Play swingB\n", GameHost.TakeCalls(),
                            "the particles on the real delta");
            GameHost.Step(9, kFrame);
            Assert.AreNotEqual(swing, decorations.swingA.transform.eulerAngles, "swinging");
            Assert.AreNotEqual(breath, decorations.breather.transform.localScale, "breathing");
            // The blink: up 0.03 a frame to 1, then down (11 frames so far).
            Near.Equal(11 * 0.03f, decorations.blinkGraphic.color.a, 1e-4f, "rising");
            int frames = 11;
            while (!decorations.blinkFalling && frames < 100)
            {
                GameHost.Step(1, kFrame);
                ++frames;
            }
            Assert.AreEqual(34, frames, "at 1 after 34 frames");
            while (decorations.blinkFalling && frames < 200)
            {
                GameHost.Step(1, kFrame);
                ++frames;
            }
            Assert.IsTrue(frames >= 66 && frames <= 68, "back at 0: a period of about 67 frames: " + frames);
        }
    }
}
