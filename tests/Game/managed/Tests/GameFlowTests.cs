using TavixEngine.SocialPlatforms;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // The play scene's round: eats, the round end, the level end, help panels
    // and the scene's start.
    public class GameFlowTests
    {
        static void SignIn()
        {
            GameHost.SetSignedIn(true);
            Social.localUser.Authenticate(success => { });
        }

        static bool Interactable(GameObject gameObject)
        {
            return gameObject.GetComponent<Selectable>().interactable;
        }

        [Test]
        public void EatsCountAndAnnounceANewBestOncePerRound()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            GameFlow flow = scene.flow;
            const string announce = "ParticleSystem.Play new best\nAnimator.Play new best NewBest -1\n" +
                                    "AudioSource.Play new best sound\n";
            var cases = new[] {
                // A first-ever game never announces.
                new { index = 2, best = 0, announceAt = 0, coins = 7 },
                new { index = 2, best = 5, announceAt = 6, coins = 7 },
                // The first scene counts the score only.
                new { index = 0, best = 5, announceAt = 0, coins = 0 },
            };
            foreach (var c in cases)
            {
                GameHost.SetSceneBuildIndex(c.index);
                flow.score = 0;
                flow.newBestShown = false;
                scene.Record.bestScore = c.best;
                scene.Record.coins = 0;
                GameHost.TakeCalls();
                for (int eat = 1; eat <= 7; ++eat)
                {
                    flow.Eat(1);
                    string note = "index " + c.index + ", best " + c.best + ", eat " + eat;
                    string expected = "AudioSource.Play GameFlow\n" + (eat == c.announceAt ? announce : "");
                    Assert.AreEqual(expected, GameHost.TakeCalls(), note);
                    Assert.AreEqual(eat.ToString(), flow.scoreText.text, note);
                }
                Assert.AreEqual(c.coins, scene.Record.coins, "coins, index " + c.index);
                Assert.AreEqual(c.announceAt != 0, flow.newBestShown, "announced, best " + c.best);
                Assert.AreEqual(c.best, scene.Record.bestScore, "the best waits for the round end");
            }
        }

        [Test]
        public void TheScoreTextPopsAndSettles()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            Time.timeScale = 1f;
            Transform text = scene.flow.scoreText.transform;
            scene.flow.Eat(2);
            Assert.AreEqual("2", scene.flow.scoreText.text);
            Assert.AreEqual(new Vector3(1.5f, 1.15f, 0f), text.localScale, "popped");
            GameHost.Step(6, 0.02f);
            Assert.IsTrue(text.localScale.x < 1.5f && text.localScale.x > 1f, "settling: " + text.localScale);
            GameHost.Step(6, 0.02f);
            Near.Equal(new Vector3(1f, 1f, 0f), text.localScale, 1e-5f, "settled after 0.2 s");
        }

        [Test]
        public void TheRoundEndStopsTimeKeepsTheBestAndSaves()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            GameFlow flow = scene.flow;
            SignIn();
            var cases = new[] {
                new { index = 2, hit = true, best = 3, score = 4, newBest = 4, saves = 1, savedLevel = 0 },
                new { index = 2, hit = false, best = 10, score = 4, newBest = 10, saves = 1, savedLevel = 0 },
                // The first level moves the player on to the rotation.
                new { index = 1, hit = false, best = 3, score = 4, newBest = 4, saves = 2, savedLevel = 2 },
                // The first scene keeps the best as it is.
                new { index = 0, hit = true, best = 3, score = 4, newBest = 3, saves = 1, savedLevel = 0 },
            };
            foreach (var c in cases)
            {
                string note = "index " + c.index + (c.hit ? ", hit" : ", no hit") + ", best " + c.best;
                GameHost.SetSceneBuildIndex(c.index);
                Time.timeScale = 1f;
                flow.roundOver = false;
                flow.endPanel.SetActive(false);
                flow.hitMarkerA.transform.position = Vector3.zero;
                flow.hitMarkerB.transform.position = Vector3.zero;
                flow.hitEffectA = flow.hitEffectB = null;
                scene.Record.bestScore = c.best;
                scene.Record.savedLevel = 0;
                flow.score = c.score;
                GameObject item = null;
                if (c.hit)
                {
                    item = new GameObject("item");
                    item.transform.position = new Vector3(1f, 2f, 0.5f);
                }
                GameHost.TakeCalls();
                int saves = PlayScene.SavesDuring(() => flow.EndRound(item, GameTexts.redTag));
                Assert.AreEqual(c.saves, saves, note + ": saves");
                Assert.AreEqual(0f, Time.timeScale, note);
                Assert.IsTrue(flow.roundOver && flow.endPanel.activeSelf, note + ": over, the panel shown");
                Assert.AreEqual(c.newBest, scene.Record.bestScore, note + ": best");
                Assert.AreEqual(c.newBest, scene.Saved().bestScore, note + ": best saved");
                Assert.AreEqual(c.savedLevel, scene.Saved().savedLevel, note + ": level saved");
                string report = c.newBest != c.best ? "ReportScore 4 " + GameTexts.leaderboardId + "\n" : "";
                Assert.AreEqual(report + "AudioSource.Play end sound\n", GameHost.TakeCalls(), note);
                if (c.index > 0)
                    Assert.AreEqual(GameTexts.bestPrefix + c.newBest, flow.bestText.text, note);
                // A hit other than the first player's marks the second colour.
                Assert.AreEqual(Vector3.zero, flow.hitMarkerA.transform.position, note);
                Assert.AreEqual(c.hit ? new Vector3(1f, 2f, -2f) : Vector3.zero, flow.hitMarkerB.transform.position,
                                note);
                Assert.AreEqual(c.hit, flow.hitEffectB != null, note + ": the hit effect");
                if (c.hit)
                    Assert.IsFalse(item.activeSelf, note + ": the hit hidden");
            }
            // While time stands, the hit effect runs on the real delta.
            GameHost.TakeCalls();
            GameHost.Step(2, 0.03f);
            Assert.AreEqual("ParticleSystem.Simulate hitB 0.0300\nParticleSystem.Simulate hitB 0.0300\n",
                            GameHost.TakeCalls());
        }

        [Test]
        public void TheEndFadeShowsTheEndMenuFrameCounted()
        {
            foreach (bool tutorialOpened in new[] { false, true })
            {
                PlayScene scene = PlayScene.Make(2, false).Started();
                GameFlow flow = scene.flow;
                scene.Record.tutorialOpened = tutorialOpened;
                GameObject menu = flow.endMenuItem.transform.parent.gameObject;
                flow.EndRound(null, GameTexts.redTag);
                Assert.IsTrue(flow.endGraphic.gameObject.activeSelf, "the graphic at once");
                GameHost.Step(28, PlayScene.frame);
                Assert.AreEqual(0f, flow.endGraphic.color.a, "29 frames of waiting");
                GameHost.Step(1, PlayScene.frame);
                Near.Equal(0.04f, flow.endGraphic.color.a, 1e-6f, "then the fade");
                GameHost.Step(24, PlayScene.frame);
                Assert.IsFalse(menu.activeSelf, "fading for 25 frames");
                GameHost.Step(1, PlayScene.frame);
                Assert.IsTrue(menu.activeSelf, "the end menu after 29 + 25 frames");
                Assert.AreEqual(tutorialOpened, flow.endMenuItem.activeSelf, "the item with the tutorial opened");
                GameHost.LoadEmptyScene();
            }
        }

        [Test]
        public void CompletingALevelLoadsTheNextAfterTheCountdown()
        {
            PlayScene scene = PlayScene.Make(3, false).Started();
            Time.timeScale = 1f;
            scene.flow.CompleteLevel();
            Assert.IsTrue(scene.flow.levelPanel.activeSelf, "the level panel");
            Assert.AreEqual(0f, Time.timeScale);
            GameHost.TakeCalls();
            Assert.AreEqual(0, PlayScene.SavesDuring(() => GameHost.Step(55, PlayScene.frame)), "counting down");
            Assert.AreEqual("", GameHost.TakeCalls(), "no load yet");
            Assert.AreEqual(1, PlayScene.SavesDuring(() => GameHost.Step(1, PlayScene.frame)), "one save");
            Assert.AreEqual("LoadScene 4\n", GameHost.TakeCalls(), "the next level at the 57th step");
            Assert.AreEqual(4, scene.Saved().savedLevel);

            // The first level ends as a round end does, without a load.
            GameHost.LoadEmptyScene();
            scene = PlayScene.Make(1, false).Started();
            Assert.AreEqual(1, PlayScene.SavesDuring(() => scene.flow.CompleteLevel()), "one save");
            Assert.AreEqual(2, scene.Saved().savedLevel);
            Assert.IsTrue(scene.flow.endPanel.activeSelf && scene.flow.endGraphic.gameObject.activeSelf,
                          "the end panel and its fade");
            GameHost.Step(60, PlayScene.frame);
            Assert.IsFalse(GameHost.TakeCalls().Contains("LoadScene"), "no load from the first level");
        }

        [Test]
        public void ConfirmingAHelpPanelMarksItsKeySeen()
        {
            PlayScene scene = PlayScene.Make(2, false);
            scene.AddHelp(GameTexts.helpPanelKeys[0]);
            scene.Started();
            GameFlow flow = scene.flow;
            // Key k sets the flag helpSeen<n>, in the panels' own order.
            int[] flags = { 0, 1, 2, 3, 4, 7, 8, 5, 6, -1 };
            for (int key = 0; key < flags.Length; ++key)
            {
                string name = key < 9 ? GameTexts.helpPanelKeys[key] : "HelpOther";
                flow.helpPanel.name = name;
                scene.store.record = new SaveRecord();
                flow.bonusObject.SetActive(false);
                Time.timeScale = 0f;
                GameHost.TakeCalls();
                Assert.AreEqual(1, PlayScene.SavesDuring(() => flow.CloseHelp()), name + ": saved");
                SaveRecord r = scene.Record;
                bool[] seen = { r.helpSeen0, r.helpSeen1, r.helpSeen2, r.helpSeen3, r.helpSeen4,
                                r.helpSeen5, r.helpSeen6, r.helpSeen7, r.helpSeen8 };
                for (int flag = 0; flag < seen.Length; ++flag)
                    Assert.AreEqual(flag == flags[key], seen[flag], name + ": helpSeen" + flag);
                Assert.AreEqual(key == 7, flow.bonusObject.activeSelf, name + ": the bonus");
                Assert.AreEqual(1f, Time.timeScale, name);
                Assert.IsTrue(Interactable(flow.pauseButton), name + ": the pause button");
                Assert.AreEqual("Animator.SetBool pause HelpShown false\nAnimator.SetInteger " + name +
                                " HelpState 1\n", GameHost.TakeCalls(), name);
            }

            // Opened again: paused, the dimmer comes in keeping its colour.
            flow.OpenHelp();
            Assert.AreEqual(0f, Time.timeScale);
            Assert.IsFalse(Interactable(flow.pauseButton));
            Assert.AreEqual("Animator.SetBool pause HelpShown true\nAnimator.SetInteger HelpOther HelpState 2\n",
                            GameHost.TakeCalls());
            GameHost.Step(10, PlayScene.frame);
            Color dim = flow.dimOverlay.color;
            Assert.AreEqual(new Color(0.2f, 0.3f, 0.4f, dim.a), dim);
            Near.Equal(0.56f, dim.a, 1e-5f, "in to 0.55 by 0.08");
            Assert.IsTrue(flow.dimOverlay.enabled, "the dimmer renders while shown");

            // In the first level a confirmed panel goes away; the dimmer
            // fades out and stops rendering once clear.
            GameHost.SetSceneBuildIndex(1);
            GameHost.TakeCalls();
            flow.CloseHelp();
            Assert.IsFalse(flow.helpPanel.activeSelf, "hidden in the first level");
            Assert.AreEqual("", GameHost.TakeCalls(), "no animator in the first level");
            GameHost.Step(3, PlayScene.frame);
            Assert.IsTrue(flow.dimOverlay.enabled, "still fading out");
            GameHost.Step(10, PlayScene.frame);
            Assert.IsTrue(flow.dimOverlay.color.a <= 0f, "clear");
            Assert.IsFalse(flow.dimOverlay.enabled, "clear, the dimmer does not render");
        }

        [Test]
        public void ASeenHelpPanelIsSkippedAtStart()
        {
            var cases = new[] {
                new { key = 2, seen = true, skipped = true },
                new { key = 2, seen = false, skipped = false },
                // Only the first five panels are ever skipped.
                new { key = 7, seen = true, skipped = false },
            };
            foreach (var c in cases)
            {
                string name = GameTexts.helpPanelKeys[c.key];
                string note = name + (c.seen ? " seen" : " not seen");
                PlayScene scene = PlayScene.Make(2, false);
                scene.AddHelp(name);
                scene.Record.helpSeen2 = c.seen;
                scene.Record.helpSeen5 = c.seen;
                scene.flow.pauseButton.GetComponent<Selectable>().interactable = false;
                GameHost.TakeCalls();
                scene.Started();
                Assert.AreEqual(c.skipped ? 1f : 0f, Time.timeScale, note);
                Assert.AreEqual(c.skipped, Interactable(scene.flow.pauseButton), note);
                string calls = GameHost.TakeCalls();
                Assert.AreEqual(c.skipped, calls.Contains("Animator.SetBool pause HelpShown false\n" +
                                                          "Animator.SetBool " + name + " Skipped true\n"),
                                note + ": " + calls);
                GameHost.LoadEmptyScene();
            }
        }

        [Test]
        public void TheSceneStartsWithItsCharactersTextsAndMarker()
        {
            var cases = new[] {
                new { selected = GameTexts.characterKey0, pair = 0 },
                new { selected = GameTexts.characterKey1, pair = 1 },
                new { selected = GameTexts.characterKey2, pair = 2 },
                new { selected = (string)null, pair = 2 },
            };
            for (int i = 0; i < cases.Length; ++i)
            {
                var c = cases[i];
                PlayScene scene = PlayScene.Make(2, false);
                scene.Record.selectedCharacter = c.selected;
                scene.Record.bestScore = 5;
                scene.Record.coins = 12;
                scene.Record.owned9 = i % 2 == 1;
                scene.flow.ownedShowB = new GameObject("owned show");
                GameObject graphic = scene.flow.endGraphic.gameObject;
                graphic.SetActive(true);
                scene.flow.endGraphic.color = Color.white;
                scene.Started();
                string note = "selected " + (c.selected ?? "nothing");
                Assert.IsNotNull(GameObject.Find("PlayerLeft" + c.pair + "(Clone)"), note);
                Assert.IsNotNull(GameObject.Find("PlayerRight" + c.pair + "(Clone)"), note);
                Assert.AreEqual("Best: 5", scene.flow.bestText.text);
                Assert.AreEqual("12", scene.flow.coinText.text);
                Assert.AreEqual("0", scene.flow.scoreText.text);
                Assert.AreEqual(i % 2 == 1, scene.flow.ownedShowB.activeSelf, note + ": the owned decoration");
                Assert.IsNotNull(GameObject.Find(GameTexts.restartMarkerName), note + ": the restart marker");
                GameHost.Step(10, PlayScene.frame);
                if (i == 0)
                {
                    // The first start of the run waits; the marker outlives
                    // the scene.
                    Assert.AreEqual(0f, Time.timeScale, "the first start");
                    Assert.IsTrue(graphic.activeSelf, "the graphic stays");
                }
                else
                {
                    // Every later start is a restart: it runs at once and the
                    // end graphic fades out.
                    Assert.AreEqual(1f, Time.timeScale, note + ": a restart");
                    Assert.IsFalse(graphic.activeSelf, note + ": faded out");
                    Assert.IsFalse(scene.flow.endMenuItem.transform.parent.gameObject.activeSelf, note);
                }
                GameHost.LoadEmptyScene();
            }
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
                PlayScene.Make(2, false).Started();
                Near.Equal(c.size, camera.orthographicSize, 1e-6f, c.width + " x " + c.height);
                GameHost.LoadEmptyScene();
            }
        }

        [Test]
        public void AMissingRequiredReferenceStopsTheOperation()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            GameFlow flow = scene.flow;
            flow.scoreText = null;
            int coins = scene.Record.coins;
            // Sent as a message, as the engine delivers contacts: the error
            // is logged and the eat goes no further than the score.
            var errors = LoggedErrors.During(() => flow.gameObject.SendMessage("Eat", 1));
            Assert.AreEqual(1, errors.Count, string.Join(" | ", errors.ToArray()));
            Assert.IsTrue(errors[0].Contains("NullReferenceException"), errors[0]);
            Assert.AreEqual(1, flow.score, "counted before the text");
            Assert.AreEqual(coins, scene.Record.coins, "the rest undone");
        }
    }
}
