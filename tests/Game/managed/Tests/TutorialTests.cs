namespace TavixEngine.Tests
{
    // The first scene's tutorial: its steps, the characters' swipes, glides
    // and bars, their contacts, eating.
    public class TutorialTests
    {
        const float kFrame = TutorialScene.frame;
        static readonly Vector2 kUp = new Vector2(0f, 1f);
        static readonly Vector2 kDown = new Vector2(0f, -1f);
        static readonly Vector2 kRight = new Vector2(1f, 0f);
        static readonly Vector2 kLeft = new Vector2(-1f, 0f);
        static readonly Vector2[] kAll = { kUp, kDown, kRight, kLeft };

        static string Active(params GameObject[] objects)
        {
            var text = new System.Text.StringBuilder();
            foreach (GameObject gameObject in objects)
                text.Append(gameObject.activeSelf ? '1' : '0');
            return text.ToString();
        }

        [Test]
        public void EachStepSwitchesItsHints()
        {
            TutorialScene scene = TutorialScene.Make().Started();
            TutorialManager m = scene.manager;
            // hint 0A, 0B, 1A, 1B, 2, 3, odd, early
            System.Func<string> hints = () => Active(m.hintZeroA, m.hintZeroB, m.hintOneA, m.hintOneB, m.hintTwo,
                                                     m.hintThree, m.hintOddSteps, m.hintEarlySteps);
            var steps = new[] {
                new { hints = "00110011", integer = "Animator.SetInteger hints Step 1\n", two = false, three = false },
                new { hints = "00001001", integer = "Animator.SetInteger hints Step 2\n", two = true, three = false },
                new { hints = "00000110", integer = "", two = true, three = true },
            };
            for (int i = 0; i < steps.Length; ++i)
            {
                m.NextStep();
                string note = "step " + (i + 1);
                Assert.AreEqual(i + 1, m.step, note);
                Assert.AreEqual(steps[i].hints, hints(), note);
                Assert.AreEqual("Animator.speed hints 0.5\n" + steps[i].integer, GameHost.TakeCalls(), note);
                Assert.AreEqual(steps[i].two, m.revealAtTwo.GetComponent<SpriteRenderer>().enabled, note);
                Assert.AreEqual(steps[i].three, m.revealAtThree.GetComponent<SpriteRenderer>().enabled, note);
            }
            m.NextStep();
            Assert.IsTrue(m.finishObject.activeSelf, "step 4 hands over");
            GameHost.TakeCalls();
            m.NextStep();
            m.NextStep();
            Assert.AreEqual("00000110", hints(), "past step 4: nothing switched");
            Assert.AreEqual("Animator.speed hints 0.5\nAnimator.speed hints 0.5\n", GameHost.TakeCalls());
        }

        [Test]
        public void EatsCountWithoutSaving()
        {
            TutorialScene scene = TutorialScene.Make().Started();
            int coins = scene.Record.coins;
            for (int eat = 1; eat <= 3; ++eat)
            {
                Assert.AreEqual(0, PlayScene.SavesDuring(() => scene.manager.Eat()), "no save");
                Assert.AreEqual(new Vector3(1.5f, 1.15f, 0f), scene.manager.scoreText.transform.localScale,
                                "the pop starts again " + eat);
                GameHost.Step(2, kFrame);
            }
            Assert.AreEqual(3, scene.manager.score);
            Assert.AreEqual("3", scene.manager.scoreText.text);
            Assert.AreEqual(coins, scene.Record.coins, "no coins");
            Assert.IsTrue(GameHost.TakeCalls().Contains("AudioSource.Play GameFlow\n"), "the eat sound");
        }

        [Test]
        public void EachCharacterTakesOnlyItsStepsDirection()
        {
            TutorialScene scene = TutorialScene.Make().Started();
            // The direction each character accepts in steps 0-3 (zero: none).
            var cases = new[] {
                new { step = 0, first = kDown, second = kUp },
                new { step = 1, first = kRight, second = kLeft },
                new { step = 2, first = Vector2.zero, second = kDown },
                new { step = 3, first = kUp, second = Vector2.zero },
            };
            foreach (var c in cases)
            {
                foreach (TutorialMover mover in new[] { scene.first, scene.second })
                {
                    Vector2 accepted = mover == scene.first ? c.first : c.second;
                    foreach (Vector2 direction in kAll)
                    {
                        string note = "step " + c.step + ", " + mover.name + ", " + direction;
                        scene.manager.step = c.step;
                        scene.manager.secondDone = true;
                        mover.moving = false;
                        mover.stepCopy = -1;
                        mover.hintObject.SetActive(true);
                        mover.transform.position = Vector3.zero;
                        mover.Steer(direction.x, direction.y);
                        Assert.AreEqual(c.step, mover.stepCopy, note + ": the step read");
                        Assert.AreEqual(direction == accepted, mover.moving, note);
                        mover.StopAllCoroutines();
                    }
                }
            }
        }

        [Test]
        public void ARefusedSwipeOnlyStopsTheCoroutines()
        {
            TutorialScene scene = TutorialScene.Make().Started();
            TutorialMover first = scene.first;
            first.StartCoroutine(GameTexts.flashRoutineName);
            GameHost.Step(2, kFrame);
            float alpha = first.flashSpriteA.color.a;
            Assert.IsTrue(alpha < 1f && alpha > 0f, "flashing");
            first.Steer(0f, 1f);
            GameHost.Step(2, kFrame);
            Assert.AreEqual(alpha, first.flashSpriteA.color.a, "the flash stopped");
            Assert.IsFalse(first.moving);
            Assert.AreEqual(kUp, first.requested);
            // An accepted swipe faces its way; a second one meanwhile is ignored.
            first.Steer(0f, -1f);
            Assert.IsTrue(first.moving);
            Near.Equal(0f, Mathf.DeltaAngle(180f, first.bodySprite.transform.eulerAngles.z), 1e-3f, "facing down");
            Vector3 at = first.transform.position;
            first.Steer(0f, -1f);
            GameHost.Step(1, kFrame);
            Near.Equal(at.y - 0.08f, first.transform.position.y, 1e-4f, "one glide a frame, 0.08 each");
            // Locked: nothing at all.
            TutorialMover second = scene.second;
            second.lockObject.SetActive(true);
            scene.manager.step = 1;
            second.Steer(-1f, 0f);
            Assert.IsFalse(second.moving, "locked");
            Assert.AreEqual(0, second.stepCopy, "not even the step read");
        }

        [Test]
        public void TheSecondCharacterDoesStepTwoAlone()
        {
            TutorialScene scene = TutorialScene.Make().Started();
            TutorialManager m = scene.manager;
            m.step = 2;
            TutorialMover second = scene.second;
            second.Steer(0f, -1f);
            Assert.IsTrue(second.moving);
            int frames = 0;
            while (second.hintObject.activeSelf && frames < 60)
            {
                GameHost.Step(1, kFrame);
                ++frames;
            }
            // 32 glides (the first in the swipe's frame); the bar in the frame
            // after the last.
            Assert.AreEqual(32, frames, "the bar after 32 glides");
            Near.Equal(-2.56f, second.transform.position.y, 1e-4f, "the lane's edge");
            // 3.5 a second: full in 6 frames of 0.05 s.
            GameHost.Step(6, kFrame);
            Assert.AreEqual(1f, second.progressBar.fillAmount, "full");
            Assert.IsTrue(m.secondDone, "done");
            Assert.AreEqual(2, m.step, "a second's wait");
            GameHost.Step(21, kFrame);
            Assert.AreEqual(3, m.step, "step 3");
            Assert.AreEqual(0f, scene.first.progressBar.fillAmount);
            Assert.AreEqual(0f, second.progressBar.fillAmount, "both bars emptied");
            GameHost.Step(1, kFrame);
            Assert.IsFalse(second.moving, "idle again");
            Assert.IsTrue(m.secondDone, "the flags survive into step 3");

            // Step 3: the first character's up passes while secondDone holds.
            TutorialMover first = scene.first;
            first.Steer(0f, 1f);
            Assert.IsTrue(first.moving, "passes");
            first.StopAllCoroutines();
            first.moving = false;
            m.secondDone = false;
            first.Steer(0f, 1f);
            Assert.IsFalse(first.moving, "waits for the second character");
        }

        [Test]
        public void BothCharactersEndStepsZeroAndOne()
        {
            TutorialScene scene = TutorialScene.Make().Started();
            TutorialManager m = scene.manager;
            // At y -3 the first character is past its edge: its bar at once.
            scene.first.transform.position = new Vector3(0f, -3f, 0f);
            scene.first.Steer(0f, -1f);
            Assert.IsFalse(scene.first.hintObject.activeSelf, "filling at once");
            Assert.AreEqual(-3f, scene.first.transform.position.y);
            GameHost.Step(10, kFrame);
            Assert.IsTrue(m.firstDone && !m.secondDone);
            Assert.AreEqual(0, m.step, "waiting for the second");
            scene.second.Steer(0f, 1f);
            int frames = 0;
            while (m.step == 0 && frames < 100)
            {
                GameHost.Step(1, kFrame);
                ++frames;
            }
            // 31 frames of glide after the swipe's, 6 of filling, 1.0 s.
            Assert.IsTrue(frames >= 57 && frames <= 59, "step 1 a second after both: " + frames);
            Assert.AreEqual(0f, scene.first.progressBar.fillAmount);
            GameHost.Step(1, kFrame);
            Assert.IsFalse(m.firstDone || m.secondDone, "cleared for step 1");
            Assert.IsFalse(scene.first.moving || scene.second.moving);
        }

        [Test]
        public void BumpersTilesAndDangers()
        {
            TutorialScene scene = TutorialScene.Make().Started();
            TutorialMover first = scene.first;
            first.body.velocity = new Vector2(1f, 0f);
            first.bodySprite.transform.eulerAngles = new Vector3(0f, 0f, -90f);
            PlayScene.Enter(first, PlayScene.Toucher("SideBumper"));
            Near.Equal(new Vector3(-1f, 0f, 0f), first.body.velocity, 1e-5f, "back");
            Near.Equal(0f, Mathf.DeltaAngle(90f, first.bodySprite.transform.eulerAngles.z), 1e-3f, "half a turn");
            first.body.velocity = Vector2.zero;
            first.gameObject.SendMessage("OnTriggerStay2D", PlayScene.Toucher(GameTexts.tileNames[2]));
            Near.Equal(new Vector3(-1f, 0f, 0f), first.body.velocity, 1e-5f, "the left tile");
            Near.Equal(0f, Mathf.DeltaAngle(90f, first.bodySprite.transform.eulerAngles.z), 1e-3f, "facing left");
            first.gameObject.SendMessage("OnTriggerStay2D", PlayScene.Toucher("Floor"));
            Near.Equal(new Vector3(-1f, 0f, 0f), first.body.velocity, 1e-5f, "no tile");
            first.transform.position = new Vector3(1f, 2f, 0f);
            PlayScene.Enter(first, PlayScene.Toucher("SpikeDanger"));
            Assert.IsTrue(scene.manager.roundOver, "a danger ends the round");
            Assert.IsFalse(first.gameObject.activeSelf);
            Assert.AreEqual(new Vector3(1f, 2f, -2f), scene.manager.hitMarkerA.transform.position,
                            "the first player's tag, its marker");
        }
    }
}
