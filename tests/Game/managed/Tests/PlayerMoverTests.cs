namespace TavixEngine.Tests
{
    // A character's motion: directions, the speed ramp, bumpers, the flash.
    public class PlayerMoverTests
    {
        static PlayScene Running()
        {
            PlayScene scene = PlayScene.Make(2, true);
            GameHost.Step(1, PlayScene.frame);
            Time.timeScale = 1f;
            return scene;
        }

        static float BodyZ(PlayerMover mover)
        {
            return mover.bodySprite.transform.eulerAngles.z;
        }

        static void SameAngle(float expected, float actual, string note)
        {
            float difference = Mathf.Repeat(actual - expected + 180f, 360f) - 180f;
            Near.Equal(0f, difference, 1e-3f, note + " (" + actual + ")");
        }

        [Test]
        public void StartRegistersAndRunsUp()
        {
            PlayScene scene = Running();
            Assert.AreSame(scene.first, scene.steering.firstPlayer, "steering, first");
            Assert.AreSame(scene.second, scene.steering.secondPlayer, "steering, second");
            Assert.AreSame(scene.first, scene.flow.firstPlayer, "flow, first");
            Assert.AreSame(scene.second, scene.flow.secondPlayer, "flow, second");
            Near.Equal(new Vector3(0f, 2.5f, 0f), scene.first.body.velocity, 1e-5f, "up at 2.5");
            Assert.AreEqual(new Vector2(0f, 1f), scene.first.heading);
            // The fins swing back and forth about z in local space.
            int swings = 0;
            foreach (TweenComponent tween in scene.first.finA.GetComponents<TweenComponent>())
            {
                Assert.AreEqual(TweenKind.turn, tween.kind);
                Assert.AreEqual(-15f, tween.args[TweenKey.axisz]);
                Assert.AreEqual(RepeatMode.BackAndForth, tween.args[TweenKey.repeat]);
                ++swings;
            }
            Assert.AreEqual(1, swings, "one swing on finA");
        }

        [Test]
        public void DirectionsChangeMotionOnlyWhenRunningAndKnown()
        {
            PlayScene scene = Running();
            PlayerMover mover = scene.first;
            mover.SetDirection(-1f, 0f);
            Near.Equal(new Vector3(-2.5f, 0f, 0f), mover.body.velocity, 1e-5f, "left");
            SameAngle(90f, BodyZ(mover), "left faces 90");
            mover.SetDirection(1f, 0f);
            SameAngle(-90f, BodyZ(mover), "right faces -90");
            // A value whose text form reads as a unit vector is that vector.
            mover.SetDirection(0.01f, 0.96f);
            Near.Equal(new Vector3(0f, 2.5f, 0f), mover.body.velocity, 1e-5f, "(0.0, 1.0) is up");
            SameAngle(0f, BodyZ(mover), "up faces 0");
            mover.SetDirection(0f, -1f);
            SameAngle(180f, BodyZ(mover), "down faces 180");

            // Not in the table: the flash restarts and requested is stored,
            // the motion stays.
            GameHost.Step(5, PlayScene.frame);
            Assert.IsTrue(mover.flashSprite.color.a < 1f, "the flash fading");
            mover.SetDirection(0.5f, 0.5f);
            // Opaque again, and its first step already fades by 3 x delta.
            Near.Equal(1f - 3f * Time.deltaTime, mover.flashSprite.color.a, 1e-5f, "the flash restarted");
            Assert.AreEqual(new Vector2(0.5f, 0.5f), mover.requested);
            Near.Equal(new Vector3(0f, -2.5f, 0f), mover.body.velocity, 1e-5f, "still down");
            Assert.AreEqual(new Vector2(0f, -1f), mover.heading);

            // Paused: only the flash stops.
            Time.timeScale = 0f;
            GameHost.Step(1, PlayScene.frame);
            float alpha = mover.flashSprite.color.a;
            mover.SetDirection(0f, 1f);
            Time.timeScale = 1f;
            GameHost.Step(3, PlayScene.frame);
            Assert.AreEqual(alpha, mover.flashSprite.color.a, "the flash stopped");
            Assert.AreEqual(new Vector2(0.5f, 0.5f), mover.requested, "requested kept");
            Near.Equal(new Vector3(0f, -2.5f, 0f), mover.body.velocity, 1e-5f, "motion kept");

            // Inactive: not even the flash stops.
            mover.SetDirection(-1f, 0f);
            GameHost.Step(1, PlayScene.frame);
            mover.gameObject.SetActive(false);
            mover.SetDirection(1f, 0f);
            Assert.AreEqual(new Vector2(-1f, 0f), mover.requested, "nothing while inactive");
        }

        [Test]
        public void TheSpeedStepsUpOnWholeSeconds()
        {
            PlayScene scene = Running();
            PlayerMover mover = scene.first;
            var cases = new[] {
                new { start = 25.01f, delta = 0.1f, speed = 3.7f, elapsed = 26.1f },
                new { start = 24.99f, delta = 0.1f, speed = 2.5f, elapsed = 25.09f },
                // A long frame carried 5.9 to 7.2: the 6 s step never fires.
                new { start = 7.2f, delta = 0.1f, speed = 2.5f, elapsed = 7.3f },
                new { start = 10.2f, delta = 0.1f, speed = 2.9f, elapsed = 11.1f },
                new { start = 46.5f, delta = 0.1f, speed = 2.5f, elapsed = 46.6f },
            };
            foreach (var c in cases)
            {
                mover.speed = 2.5f;
                mover.elapsed = c.start;
                GameHost.Step(1, c.delta);
                string note = "from " + c.start + " by " + c.delta;
                Near.Equal(c.speed, mover.speed, 1e-5f, note + ": speed");
                Near.Equal(c.elapsed, mover.elapsed, 1e-4f, note + ": elapsed");
            }
            // The whole ramp in 0.1 s frames ends at 5.0.
            mover.ResetMotion();
            GameHost.Step(480, 0.1f);
            Near.Equal(5.0f, mover.speed, 1e-5f, "after 48 s");
            Near.Equal(new Vector3(0f, 5f, 0f), mover.body.velocity, 1e-4f, "applied along the heading");
            // Paused, the running time stands.
            Time.timeScale = 0f;
            float elapsed = mover.elapsed;
            GameHost.Step(10, 0.1f);
            Assert.AreEqual(elapsed, mover.elapsed, "paused");
        }

        [Test]
        public void ABumperTurnsTheCharacterBack()
        {
            PlayScene scene = Running();
            PlayerMover mover = scene.first;
            Collider2D bumper = PlayScene.Toucher("WallBumper");
            mover.SetDirection(1f, 0f);
            mover.SetSpeed(3.1f);
            PlayScene.Enter(mover, bumper);
            Near.Equal(new Vector3(-3.1f, 0f, 0f), mover.body.velocity, 1e-5f, "reversed");
            Assert.AreEqual(new Vector2(-1f, 0f), mover.heading);
            Assert.AreEqual(new Vector2(-1f, 0f), mover.bounceHeading);
            SameAngle(90f, BodyZ(mover), "half a turn");
            Assert.IsTrue(GameHost.TakeCalls().Contains("AudioSource.Play PlayerLeft\n"), "the bump sound");
            mover.SetSpeed(3.3f);
            PlayScene.Exit(mover, bumper);
            Near.Equal(new Vector3(-3.3f, 0f, 0f), mover.body.velocity, 1e-5f, "the new speed");
            SameAngle(90f, BodyZ(mover), "facing left");

            // A vertical bounce: the heading (-0, -1) still reads as down.
            mover.SetDirection(0f, 1f);
            PlayScene.Enter(mover, bumper);
            PlayScene.Exit(mover, bumper);
            SameAngle(180f, BodyZ(mover), "facing down");

            // Leaving a bumper never entered: stopped, turned nowhere.
            PlayerMover other = scene.second;
            other.SetDirection(-1f, 0f);
            PlayScene.Exit(other, bumper);
            Near.Equal(Vector3.zero, other.body.velocity, 1e-6f, "stopped");
            SameAngle(90f, BodyZ(other), "rotation kept");
        }

        [Test]
        public void NoDirectionIsTakenBackIntoABumperBeingTouched()
        {
            PlayScene scene = Running();
            PlayerMover mover = scene.first;
            Collider2D right = PlayScene.Toucher("RightBumper");
            Collider2D top = PlayScene.Toucher("TopBumper");
            mover.SetDirection(1f, 0f);
            PlayScene.Enter(mover, right);
            // Sent again every frame (a held key), or by a swipe inside it.
            mover.SetDirection(1f, 0f);
            Near.Equal(new Vector3(-2.5f, 0f, 0f), mover.body.velocity, 1e-5f, "still bounced back");
            SameAngle(90f, BodyZ(mover), "still facing left");
            mover.SetDirection(0f, 1f);
            Assert.AreEqual(new Vector2(0f, 1f), mover.heading, "any other way is taken");
            // In the corner: neither wall can be run into.
            PlayScene.Enter(mover, top);
            mover.SetDirection(1f, 0f);
            mover.SetDirection(0f, 1f);
            Near.Equal(new Vector3(0f, -2.5f, 0f), mover.body.velocity, 1e-5f, "down from the corner");
            PlayScene.Exit(mover, right);
            mover.SetDirection(0f, 1f);
            Assert.AreEqual(new Vector2(0f, -1f), mover.heading, "the top is still touched");
            mover.SetDirection(1f, 0f);
            Assert.AreEqual(new Vector2(1f, 0f), mover.heading, "the right one was left");
            PlayScene.Exit(mover, top);
            mover.SetDirection(0f, 1f);
            Assert.AreEqual(new Vector2(0f, 1f), mover.heading, "both left");
        }

        [Test]
        public void TwoCharactersTouchingEndTheRoundTwice()
        {
            PlayScene scene = Running();
            scene.first.transform.position = new Vector3(1f, 2f, 0f);
            scene.second.transform.position = new Vector3(3f, 4f, 0f);
            Collider2D firstBody = GameHost.AddTrigger(scene.first.gameObject);
            Collider2D secondBody = GameHost.AddTrigger(scene.second.gameObject);
            GameHost.TakeCalls();
            PlayScene.Enter(scene.first, secondBody);
            PlayScene.Enter(scene.second, firstBody);
            Assert.AreEqual("AudioSource.Play end sound\nAudioSource.Play end sound\n", GameHost.TakeCalls(),
                            "the end sound twice");
            Assert.IsTrue(scene.flow.roundOver);
            // Each names itself: the first's marker at the first, the second's
            // at the second.
            Assert.AreEqual(new Vector3(1f, 2f, -2f), scene.flow.hitMarkerA.transform.position);
            Assert.AreEqual(new Vector3(3f, 4f, -2f), scene.flow.hitMarkerB.transform.position);
        }

        [Test]
        public void ContactsArriveAsTriggersOfTheMovingBodies()
        {
            // On 0.02 s frames (the fixed step), no gravity: the first player
            // runs up through a red item into a bumper, back down and into the
            // second player, who stands.
            PlayScene scene = Running();
            PlayerMover first = scene.first;
            first.gameObject.tag = GameTexts.redTag;
            GameHost.AddTrigger(first.gameObject);
            scene.second.transform.position = new Vector3(0f, -4f, 0f);
            GameHost.AddTrigger(scene.second.gameObject);
            var item = new GameObject("item");
            item.tag = GameTexts.redTag;
            item.transform.position = new Vector3(0f, 1.5f, 0f);
            item.AddComponent<SpriteRenderer>();
            item.AddComponent<ItemContact>();
            GameHost.AddTrigger(item);
            PlayScene.Toucher("TopBumper").transform.position = new Vector3(0f, 3f, 0f);
            scene.second.SetSpeed(0f);

            GameHost.Step(20, PlayScene.frame);
            Assert.AreEqual(1, scene.flow.score, "the item eaten on the way up");
            Assert.IsFalse(item.GetComponent<SpriteRenderer>().enabled, "and hidden");
            GameHost.Step(20, PlayScene.frame);
            Assert.AreEqual(new Vector2(0f, -1f), first.heading, "back from the bumper");
            Assert.AreEqual(new Vector2(0f, -1f), first.bounceHeading);
            GameHost.Step(20, PlayScene.frame);
            Assert.IsTrue(first.transform.position.y < 1.5f, "out of the bumper: " + first.transform.position);
            Near.Equal(new Vector3(0f, -2.5f, 0f), first.body.velocity, 1e-4f, "down at the speed");
            Assert.IsFalse(scene.flow.roundOver);
            GameHost.TakeCalls();
            for (int i = 0; i < 200 && !scene.flow.roundOver; ++i)
                GameHost.Step(1, PlayScene.frame);
            Assert.IsTrue(scene.flow.roundOver, "the two ran into each other");
            string calls = GameHost.TakeCalls();
            Assert.IsTrue(calls.StartsWith("AudioSource.Play end sound\nAudioSource.Play end sound\n"),
                          "each ended the round: " + calls);
        }
    }
}
