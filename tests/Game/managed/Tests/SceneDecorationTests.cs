using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // Screen fit, wobblers, the level-end relay and the level goal, the
    // round-over panel's counters, the colour switcher and the presentation
    // components.
    public class SceneDecorationTests
    {
        const float kFrame = 0.05f;

        [Test]
        public void TheCanvasMatchesTheScreensShape()
        {
            var cases = new[] {
                new { width = 960, height = 640, match = 1f },
                new { width = 1024, height = 768, match = 0f },
                new { width = 1024, height = 0, match = 1f },
                new { width = 0, height = 0, match = 1f },
            };
            foreach (var c in cases)
            {
                GameHost.Reset();
                GameHost.SetScreen(c.width, c.height);
                var canvas = new GameObject("canvas");
                canvas.AddComponent<Canvas>();
                CanvasScaler scaler = canvas.AddComponent<CanvasScaler>();
                scaler.matchWidthOrHeight = 0.5f;
                canvas.AddComponent<ScreenMatchAdapter>();
                GameHost.Step(1, kFrame);
                Assert.AreEqual(c.match, scaler.matchWidthOrHeight, c.width + " x " + c.height);
                Object.Destroy(canvas);
            }
        }

        [Test]
        public void AWobblerTakesARandomSpriteAndAngle()
        {
            // The seed whose second draw (after the angle) gives 2.
            for (int seed = 0; seed < 50; ++seed)
            {
                GameHost.Reset();
                var wobbler = new GameObject("wobbler");
                new GameObject("part").transform.parent = wobbler.transform;
                wobbler.AddComponent<Animator>();
                var w = wobbler.AddComponent<Wobbler>();
                w.spriteRenderer = wobbler.AddComponent<SpriteRenderer>();
                w.variantA = GameHost.NewSprite("A");
                w.variantB = GameHost.NewSprite("B");
                w.variantC = GameHost.NewSprite("C");
                GameHost.SeedRandom(seed);
                int angle = TavixEngine.Random.Range(0, 360);
                int variant = TavixEngine.Random.Range(0, 3);
                GameHost.SeedRandom(seed);
                GameHost.TakeCalls();
                GameHost.Step(1, kFrame);
                Assert.AreEqual("Animator.speed wobbler 0.03\n", GameHost.TakeCalls());
                Near.Equal(0f, Mathf.DeltaAngle(angle, w.turnPart.transform.eulerAngles.z), 1e-3f, "the angle");
                Sprite[] variants = { w.variantA, w.variantB, w.variantC };
                Assert.AreSame(variants[variant], GameHost.SpriteOf(w.spriteRenderer), "variant " + variant);
                Object.Destroy(wobbler);
                if (variant == 2)
                    return;
            }
            Assert.Fail("no seed drew variant 2");
        }

        [Test]
        public void TheLevelEndRelayCompletesTheLevelLater()
        {
            PlayScene scene = PlayScene.Make(3, false).Started();
            var relay = new GameObject("relay").AddComponent<LevelEndRelay>();
            relay.gameObject.AddComponent<SpriteRenderer>();
            relay.gameFlow = scene.flow;
            var child = new GameObject("child");
            child.transform.parent = relay.transform;
            // Started while paused.
            Time.timeScale = 0f;
            relay.Finish();
            Assert.AreEqual(1f, Time.timeScale);
            Assert.IsFalse(relay.GetComponent<SpriteRenderer>().enabled);
            Assert.IsTrue(child != null, "until the end of the frame");
            GameHost.Step(1, kFrame);
            Assert.IsTrue(child == null, "gone");
            GameHost.Step(27, kFrame);
            Assert.IsFalse(scene.flow.levelPanel.activeSelf, "1.4 s");
            GameHost.Step(3, kFrame);
            Assert.IsTrue(scene.flow.levelPanel.activeSelf, "completed after 1.5 s");

            // No children: the same.
            PlayScene other = PlayScene.Make(3, false).Started();
            var bare = new GameObject("bare").AddComponent<LevelEndRelay>();
            bare.gameObject.AddComponent<SpriteRenderer>();
            bare.gameFlow = other.flow;
            bare.Finish();
            GameHost.Step(31, kFrame);
            Assert.IsTrue(other.flow.levelPanel.activeSelf);
        }

        // The goal of a level: a character's contact while the round runs
        // starts the relay's finish, once; anything else does not.
        [Test]
        public void TheLevelGoalIsWonOnceByACharacterWhileTheRoundRuns()
        {
            var cases = new[] {
                new { toucher = "PlayerLeftA", paused = false, over = false, won = true },
                new { toucher = "Bomb", paused = false, over = false, won = false },
                // The help panel shows (time stands still) or the round is lost.
                new { toucher = "PlayerRightA", paused = true, over = false, won = false },
                new { toucher = "PlayerRightA", paused = false, over = true, won = false },
            };
            foreach (var c in cases)
            {
                string note = c.toucher + (c.paused ? ", paused" : "") + (c.over ? ", round over" : "");
                PlayScene scene = PlayScene.Make(3, false).Started();
                var goal = new GameObject("GoalFlag").AddComponent<LevelGoal>();
                SpriteRenderer star = goal.gameObject.AddComponent<SpriteRenderer>();
                goal.relay = goal.gameObject.AddComponent<LevelEndRelay>();
                goal.relay.gameFlow = scene.flow;
                goal.gameFlow = scene.flow;
                Time.timeScale = c.paused ? 0f : 1f;
                if (c.over)
                    scene.flow.EndRound(null, GameTexts.redTag);
                Collider2D toucher = PlayScene.Toucher(c.toucher);
                PlayScene.Enter(goal, toucher);
                Assert.AreEqual(c.won, !star.enabled, note + ": the relay's finish");
                Assert.AreEqual(c.won, goal.reached, note);
                if (c.won)
                {
                    // A second contact (the other character) finishes nothing more.
                    star.enabled = true;
                    PlayScene.Enter(goal, PlayScene.Toucher("PlayerRightA"));
                    Assert.IsTrue(star.enabled, note + ": a second contact");
                }
                GameHost.Step(31, kFrame);
                Assert.AreEqual(c.won, scene.flow.levelPanel.activeSelf, note + ": completed after 1.5 s");
            }
        }

        // The round-over panel's counters: the round's score and the best as
        // the round end left it (raised by this round, or kept).
        [Test]
        public void TheRoundOverPanelShowsTheRoundsScoreAndBest()
        {
            var cases = new[] {
                new { stored = 5, score = 3, best = "5" },
                new { stored = 5, score = 7, best = "7" },
            };
            foreach (var c in cases)
            {
                PlayScene scene = PlayScene.Make(2, false).Started();
                var canvas = new GameObject("summary canvas");
                canvas.AddComponent<Canvas>();
                RoundSummary summary = scene.flow.endPanel.AddComponent<RoundSummary>();
                summary.gameFlow = scene.flow;
                summary.scoreText = PlayScene.UIChild<Text>(canvas, "round score");
                summary.bestText = PlayScene.UIChild<Text>(canvas, "round best");
                scene.Record.bestScore = c.stored;
                scene.flow.score = c.score;
                scene.flow.EndRound(null, GameTexts.redTag);
                Assert.IsTrue(scene.flow.endPanel.activeSelf);
                Assert.AreEqual(GameTexts.summaryScorePrefix + c.score, summary.scoreText.text, "score " + c.score);
                Assert.AreEqual(GameTexts.bestPrefix + c.best, summary.bestText.text, "score " + c.score);
            }
        }

        static ColourSwitcher NewSwitcher()
        {
            var switcher = new GameObject("switcher").AddComponent<ColourSwitcher>();
            switcher.mainSprite = switcher.gameObject.AddComponent<SpriteRenderer>();
            switcher.secondSprite = new GameObject("second").AddComponent<SpriteRenderer>();
            switcher.yellowWarning = TutorialScene.Shown("yellow warning", false);
            switcher.redWarning = TutorialScene.Shown("red warning", false);
            switcher.toYellowObject = TutorialScene.Shown("to yellow", false);
            switcher.toRedObject = TutorialScene.Shown("to red", false);
            switcher.yellowWarningAnimator = switcher.yellowWarning.AddComponent<Animator>();
            switcher.redWarningAnimator = switcher.redWarning.AddComponent<Animator>();
            switcher.warningSound = new GameObject("warning sound").AddComponent<AudioSource>();
            switcher.switchSound = new GameObject("switch sound").AddComponent<AudioSource>();
            return switcher;
        }

        [Test]
        public void TheColourSwitcherWarnsThenChanges()
        {
            GameHost.Reset();
            ColourSwitcher switcher = null;
            // A seed that starts it yellow.
            for (int seed = 0; seed < 20; ++seed)
            {
                GameHost.SeedRandom(seed);
                if (TavixEngine.Random.Range(0, 2) == 0)
                {
                    GameHost.SeedRandom(seed);
                    switcher = NewSwitcher();
                    break;
                }
            }
            GameHost.Step(1, kFrame);
            Assert.AreEqual(GameTexts.yellowKey, switcher.colourKey);
            Assert.AreEqual(new Color(1f, 1f, 0f, 1f), switcher.mainSprite.color);
            // The warning 8 s after the start.
            GameHost.Step(158, kFrame);
            Assert.IsFalse(switcher.yellowWarning.activeSelf, "7.95 s");
            GameHost.Step(3, kFrame);
            Assert.IsTrue(switcher.yellowWarning.activeSelf, "the warning");
            Assert.IsTrue(switcher.timer <= 1f);
            // Paused: nothing moves.
            float timer = switcher.timer;
            Time.timeScale = 0f;
            GameHost.Step(10, kFrame);
            Assert.AreEqual(timer, switcher.timer, "paused");
            Time.timeScale = 1f;
            GameHost.Step(20, kFrame);
            Assert.IsTrue(switcher.toRedObject.activeSelf, "changing a second later");
            Assert.IsTrue(switcher.timer > 10f, "the next cycle counts from 11: " + switcher.timer);
            GameHost.Step(20, kFrame);
            Near.Equal(0.5f, switcher.mainSprite.color.g, 0.06f, "halfway after 1 s");
            GameHost.Step(21, kFrame);
            Assert.AreEqual(GameTexts.redTag, switcher.colourKey, "red after 2 s");
            Assert.AreEqual(new Color(1f, 0f, 0f, 1f), switcher.mainSprite.color);
            Assert.IsFalse(switcher.toRedObject.activeSelf);
            Near.Equal(0.5f, switcher.secondSprite.color.g, 0.03f, "the second sprite moved about half");

            // A long frame from 3.0 to 1.9: no warning, the change at once.
            ColourSwitcher jump = NewSwitcher();
            GameHost.Step(1, kFrame);
            jump.timer = 3.0f;
            jump.redWarning.SetActive(false);
            jump.yellowWarning.SetActive(false);
            Time.timeScale = 3.3f;
            GameHost.Step(1, 1f);
            Time.timeScale = 1f;
            GameHost.Step(1, kFrame);
            Assert.IsFalse(jump.redWarning.activeSelf || jump.yellowWarning.activeSelf, "no warning");
            Assert.IsTrue(jump.toRedObject.activeSelf || jump.toYellowObject.activeSelf, "changing");
        }

        [Test]
        public void TheSortingSetterOrdersACanvasOrItsRenderers()
        {
            GameHost.Reset();
            // A layered canvas inside the screen's canvas.
            var screen = new GameObject("screen");
            screen.AddComponent<Canvas>();
            var withCanvas = new GameObject("layered").AddComponent<SortingOrderSetter>();
            withCanvas.transform.parent = screen.transform;
            withCanvas.layer = 3;
            var sprites = new GameObject("sprites").AddComponent<SortingOrderSetter>();
            sprites.layer = 3;
            sprites.useCanvas = false;
            var renderers = new SpriteRenderer[4];
            for (int i = 0; i < 4; ++i)
            {
                renderers[i] = new GameObject("sprite " + i).AddComponent<SpriteRenderer>();
                renderers[i].transform.parent = sprites.transform;
                renderers[i].sortingOrder = 1;
            }
            renderers[3].gameObject.SetActive(false);
            GameHost.Step(1, kFrame);
            Canvas canvas = withCanvas.GetComponent<Canvas>();
            Assert.IsNotNull(canvas, "a canvas added");
            Assert.IsTrue(canvas.overrideSorting);
            Assert.AreEqual(6, canvas.sortingOrder);
            for (int i = 0; i < 3; ++i)
                Assert.AreEqual(6, renderers[i].sortingOrder, "sprite " + i);
            Assert.AreEqual(1, renderers[3].sortingOrder, "the inactive one kept");
        }

        [Test]
        public void TheSpinFlashTurnsAndFlashesWhileTimeRuns()
        {
            GameHost.Reset();
            var spin = new GameObject("spin").AddComponent<SpinFlash>();
            spin.sprite = new GameObject("flash").AddComponent<SpriteRenderer>();
            spin.sprite.color = new Color(1f, 1f, 1f, 0f);
            GameHost.Step(2, kFrame);
            Near.Equal(10f, spin.transform.eulerAngles.z, 1e-3f, "5 degrees a frame");
            Time.timeScale = 0f;
            GameHost.Step(2, kFrame);
            Near.Equal(10f, spin.transform.eulerAngles.z, 1e-3f, "still while paused");
            Time.timeScale = 1f;
            GameHost.Step(1, kFrame);
            Collider2D trigger = PlayScene.Toucher(GameTexts.flashTriggerName);
            SpriteRenderer triggerSprite = trigger.gameObject.AddComponent<SpriteRenderer>();
            triggerSprite.enabled = false;
            PlayScene.Enter(spin, trigger);
            Assert.AreEqual(0f, spin.sprite.color.a, "a hidden trigger does not flash");
            triggerSprite.enabled = true;
            PlayScene.Enter(spin, trigger);
            Near.Equal(1f - kFrame, spin.sprite.color.a, 1e-5f, "flashing");
            Time.timeScale = 0f;
            GameHost.Step(5, kFrame);
            Near.Equal(1f - kFrame, spin.sprite.color.a, 1e-5f, "the flash stands while paused");
            Time.timeScale = 1f;
            GameHost.Step(18, kFrame);
            Assert.IsTrue(spin.sprite.color.a > 0f, "0.95 s");
            GameHost.Step(2, kFrame);
            Assert.IsTrue(spin.sprite.color.a <= 0f, "gone in a second");
        }

        [Test]
        public void AnimatorsAreSlowedAndRunAgain()
        {
            GameHost.Reset();
            var control = new GameObject("control").AddComponent<AnimatorSpeedControl>();
            control.gameObject.AddComponent<Animator>();
            control.animatorA = new GameObject("A").AddComponent<Animator>();
            control.sound = new GameObject("sound").AddComponent<AudioSource>();
            var unscaled = new GameObject("unscaled").AddComponent<UnscaledAnimator>();
            unscaled.gameObject.AddComponent<Animator>();
            unscaled.hideA = new GameObject("hide A");
            GameHost.Step(1, kFrame);
            Assert.IsFalse(unscaled.hideA.activeSelf, "hidden at the start");
            GameHost.TakeCalls();
            control.Pause();
            control.Resume();
            Assert.AreEqual("Animator.speed control 0.2\nAnimator.speed A 0\nAudioSource.Play sound\n" +
                            "Animator.speed control 1\nAnimator.speed A 1\n", GameHost.TakeCalls());
            GameHost.Step(1, kFrame);
            Assert.AreEqual("Animator.updateMode 2\n", GameHost.TakeCalls(), "the unscaled animator");
            var slow = new GameObject("slow").AddComponent<SlowSpinner>();
            var counter = new GameObject("counter").AddComponent<CounterSpinner>();
            GameHost.Step(3, kFrame);
            Near.Equal(3f, Mathf.DeltaAngle(0f, slow.transform.eulerAngles.z), 1e-3f, "a degree a frame");
            Near.Equal(-3f, Mathf.DeltaAngle(0f, counter.transform.eulerAngles.z), 1e-3f, "a degree back a frame");
        }
    }
}
