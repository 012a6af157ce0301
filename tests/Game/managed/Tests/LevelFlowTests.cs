namespace TavixEngine.Tests
{
    // The first scene's round end and restart, the hand-over after the
    // tutorial, the menu's play and tutorial buttons, the sign-in.
    public class LevelFlowTests
    {
        const float kFrame = TutorialScene.frame;

        [Test]
        public void AHitPausesAndTheTitleComesBackAfterASecond()
        {
            var cases = new[] {
                new { tag = GameTexts.firstPlayerTag, marker = "A" },
                new { tag = GameTexts.secondPlayerTag, marker = "B" },
                new { tag = "Untagged", marker = "" },
            };
            foreach (var c in cases)
            {
                TutorialScene scene = TutorialScene.Make().Started();
                TutorialManager m = scene.manager;
                // The end fade would show the panel after 37 frames: slow it.
                m.endGraphic.color = new Color(1f, 1f, 1f, 2f);
                var victim = new GameObject("victim");
                victim.transform.position = new Vector3(3f, -1f, 0f);
                GameHost.TakeCalls();
                m.Hit(victim, c.tag);
                Assert.AreEqual(0f, Time.timeScale, c.tag);
                Assert.IsTrue(m.roundOver && !victim.activeSelf, c.tag);
                Assert.AreEqual(c.marker == "A" ? new Vector3(3f, -1f, -2f) : Vector3.zero,
                                m.hitMarkerA.transform.position, c.tag);
                Assert.AreEqual(c.marker == "B" ? new Vector3(3f, -1f, -2f) : Vector3.zero,
                                m.hitMarkerB.transform.position, c.tag);
                GameHost.TakeCalls();
                GameHost.Step(19, kFrame);
                Assert.IsFalse(m.titlePanel.activeSelf, c.tag + ": 0.95 s");
                string calls = GameHost.TakeCalls();
                if (c.marker == "")
                    Assert.IsFalse(calls.Contains("Simulate"), c.tag + ": no particles");
                else
                    Assert.IsTrue(calls.Contains("ParticleSystem.Simulate hit" + c.marker + " 0.0500\n"),
                                  c.tag + ": the particles on real time");
                GameHost.Step(2, kFrame);
                Assert.IsTrue(m.titlePanel.activeSelf, c.tag + ": the title after a second");
                GameHost.LoadEmptyScene();
            }
        }

        [Test]
        public void TheEndPanelDimsThenFadesInFrameByFrame()
        {
            TutorialScene scene = TutorialScene.Make().Started();
            TutorialManager m = scene.manager;
            m.Hit(new GameObject("victim"), GameTexts.firstPlayerTag);
            // Frames far shorter than the second of the real-time rule.
            int frames = 0;
            while (!m.titlePanel.activeSelf && frames < 100)
            {
                GameHost.Step(1, 0.001f);
                ++frames;
            }
            // 13 dimming steps (the first at the hit), 25 fading ones.
            Assert.AreEqual(13 + 25 - 1, frames, "the title after the fade");
            Near.Equal(0.52f, m.dimGraphic.color.a, 1e-5f, "dimmed");
            Assert.IsTrue(m.endGraphic.color.a >= 1f, "faded in");
        }

        [Test]
        public void ARestartInTheSceneResumesTheRound()
        {
            TutorialScene scene = TutorialScene.Make().Started();
            TutorialManager m = scene.manager;
            m.score = 4;
            m.spawner.interval = 1.1f;
            m.spawner.spawnCount = 33;
            var victim = new GameObject("victim");
            m.Hit(victim, GameTexts.firstPlayerTag);
            GameHost.Step(60, kFrame);
            Assert.IsTrue(m.titlePanel.activeSelf);
            m.Restart();
            Assert.AreEqual(1f, Time.timeScale);
            Assert.IsFalse(m.titlePanel.activeSelf);
            Assert.AreEqual(0, m.score);
            Assert.AreEqual(2.0f, m.spawner.interval);
            Assert.AreEqual(0, m.spawner.spawnCount);
            Assert.IsTrue(victim.activeSelf, "the victim back");
            Assert.IsFalse(m.roundOver, "the round goes on");
            Near.Equal(1f - 0.15f, m.endGraphic.color.a, 1e-5f, "fading out");
            Near.Equal(0.52f - 0.15f, m.dimGraphic.color.a, 1e-5f, "fading out");
            GameHost.TakeCalls();
            GameHost.Step(40, kFrame);
            Assert.IsFalse(m.titlePanel.activeSelf, "the title does not come back");
            Assert.IsFalse(m.dimObject.activeSelf, "the dimmer gone");
            Assert.IsFalse(GameHost.TakeCalls().Contains("Simulate"), "the hit particles stopped");

            // With a level to go on with, the restart loads it.
            TutorialScene other = TutorialScene.Make().Started();
            other.Record.savedLevel = 3;
            other.manager.score = 2;
            other.manager.spawner.interval = 1.4f;
            GameHost.TakeCalls();
            other.manager.Restart();
            Assert.AreEqual(0, other.manager.score);
            Assert.AreEqual(2.0f, other.manager.spawner.interval);
            Assert.IsTrue(GameHost.TakeCalls().EndsWith("LoadScene 3\n"));
        }

        [Test]
        public void TheRestartButtonRestartsAndHides()
        {
            TutorialScene scene = TutorialScene.Make();
            var sound = GameObject.Find(GameTexts.persistentSoundName).GetComponent<AudioSource>();
            var button = new GameObject("restart").AddComponent<TutorialRestartButton>();
            scene.Started();
            Assert.AreSame(scene.manager, button.manager);
            Assert.AreSame(sound, button.clickSound);
            scene.Record.savedLevel = 2;
            GameHost.TakeCalls();
            button.Click();
            Assert.AreEqual("AudioSource.Play " + GameTexts.persistentSoundName + "\nLoadScene 2\n",
                            GameHost.TakeCalls(), "the click, then the restart");
            Assert.IsFalse(button.gameObject.activeSelf, "hidden");
        }

        [Test]
        public void FinishingTheTutorialMovesOnToSceneOne()
        {
            TutorialScene scene = TutorialScene.Make().Started();
            scene.manager.step = 3;
            scene.manager.NextStep();
            Assert.IsTrue(scene.manager.finishObject.activeSelf);
            GameHost.TakeCalls();
            GameHost.Step(30, kFrame);
            Assert.IsFalse(GameHost.TakeCalls().Contains("LoadScene"), "30 frames");
            Assert.AreEqual(1, PlayScene.SavesDuring(() => GameHost.Step(1, kFrame)), "saved");
            Assert.AreEqual("LoadScene 1\n", GameHost.TakeCalls(), "31 frames");
            Assert.AreEqual(2, PlayScene.ReadRecord(scene.store).savedLevel);
        }

        static MenuController NewMenu(TutorialScene scene)
        {
            var menu = new GameObject("menu").AddComponent<MenuController>();
            menu.saveStore = scene.store;
            menu.clickSound = new GameObject("click").AddComponent<AudioSource>();
            menu.buttonSound = new GameObject("button").AddComponent<AudioSource>();
            return menu;
        }

        [Test]
        public void PlayGoesThroughTheLevelRotation()
        {
            TutorialScene scene = TutorialScene.Make().Started();
            MenuController menu = NewMenu(scene);
            SaveRecord r = scene.Record;
            r.replayFlag = true;
            r.levelCount = 4;
            GameHost.TakeCalls();
            menu.Play();
            Assert.AreEqual("AudioSource.Play click\nLoadScene 4\n", GameHost.TakeCalls());
            Assert.AreEqual(4, r.savedLevel);
            Assert.IsTrue(r.levelToggle && !r.replayFlag);
            Assert.AreEqual(4, PlayScene.ReadRecord(scene.store).savedLevel, "saved");

            r.savedLevel = 2;
            r.levelToggle = false;
            r.levelCount = 3;
            // Pressed from the menu of scene 0, then of the levels loaded.
            var presses = new[] { new { from = 0, loads = 2 }, new { from = 2, loads = 2 },
                                  new { from = 2, loads = 3 }, new { from = 3, loads = 3 } };
            foreach (var p in presses)
            {
                GameHost.SetSceneBuildIndex(p.from);
                GameHost.TakeCalls();
                menu.Play();
                Assert.AreEqual("AudioSource.Play click\nLoadScene " + p.loads + "\n", GameHost.TakeCalls(),
                                "from " + p.from);
            }
            Assert.AreEqual(2, r.savedLevel, "back to level 2");
        }

        [Test]
        public void TheTutorialButtonSavesOnce()
        {
            TutorialScene scene = TutorialScene.Make().Started();
            MenuController menu = NewMenu(scene);
            GameHost.TakeCalls();
            Assert.AreEqual(1, PlayScene.SavesDuring(() => menu.OpenTutorial()), "the first time");
            Assert.IsTrue(scene.Record.tutorialOpened);
            Assert.AreEqual(0, PlayScene.SavesDuring(() => menu.OpenTutorial()), "not again");
            Assert.AreEqual("AudioSource.Play button\nLoadScene " + GameTexts.tutorialSceneName + "\n" +
                            "AudioSource.Play button\nLoadScene " + GameTexts.tutorialSceneName + "\n",
                            GameHost.TakeCalls());
        }

        [Test]
        public void TheSignInComesOnceARun()
        {
            GameHost.Reset();
            GameHost.SetSignedIn(true);
            var login = new GameObject("login").AddComponent<SocialLoginAtStart>();
            GameHost.Step(1, kFrame);
            GameHost.LoadEmptyScene();
            GameHost.Step(3, kFrame);
            Assert.IsTrue(login != null, "kept across the load");
            Assert.AreEqual("Authenticate\n", GameHost.TakeCalls(), "once");
            Object.Destroy(login.gameObject);
        }
    }
}
