namespace TavixEngine.Tests
{
    // Swipes, taps and keys turned into directions for the two characters.
    public class SteeringTests
    {
        static readonly Vector2 kUp = new Vector2(0f, 1f);
        static readonly Vector2 kRight = new Vector2(1f, 0f);
        static readonly Vector2 kLeft = new Vector2(-1f, 0f);
        static readonly Vector2 kDown = new Vector2(0f, -1f);

        [Test]
        public void FingerMovementsClassifyInRuleOrder()
        {
            var cases = new[] {
                new { start = new Vector2(100f, 100f), end = new Vector2(120f, 110f), found = true, dir = kRight },
                new { start = new Vector2(100f, 100f), end = new Vector2(80f, 130f), found = true, dir = kUp },
                new { start = new Vector2(100f, 100f), end = new Vector2(115f, 115f), found = true, dir = kRight },
                new { start = new Vector2(100f, 100f), end = new Vector2(103f, 104f), found = true, dir = kUp },
                new { start = new Vector2(100f, 100f), end = new Vector2(110f, 100f), found = false, dir = Vector2.zero },
                new { start = new Vector2(100f, 100f), end = new Vector2(100f, 115f), found = true, dir = kUp },
                new { start = new Vector2(100f, 100f), end = new Vector2(104f, 70f), found = true, dir = kDown },
                new { start = new Vector2(100f, 100f), end = new Vector2(70f, 95f), found = true, dir = kLeft },
                new { start = new Vector2(20f, 100f), end = new Vector2(20f, 100f), found = true, dir = kLeft },
                new { start = new Vector2(30f, 100f), end = new Vector2(30f, 100f), found = true, dir = kLeft },
                new { start = new Vector2(600f, 100f), end = new Vector2(600f, 100f), found = true, dir = kUp },
                new { start = new Vector2(700f, 100f), end = new Vector2(700f, 100f), found = true, dir = kRight },
            };
            foreach (var c in cases)
            {
                Vector2 direction;
                bool found = SwipeKeySteering.Classify(c.start, c.end, out direction);
                string note = c.start + " to " + c.end;
                Assert.AreEqual(c.found, found, note);
                Assert.AreEqual(c.dir, direction, note);
            }
        }

        [Test]
        public void AFingerSteersThePlayerOfTheHalfItStartedOn()
        {
            PlayScene scene = PlayScene.Make(2, true);
            GameHost.Step(1, PlayScene.frame);
            Time.timeScale = 1f;
            GameHost.SetScreen(1136, 640);
            scene.steering.SendDirection(567.9f, kRight);
            Assert.AreEqual(kRight, scene.first.heading, "567.9 of 1136: the first player");
            Assert.AreEqual(kUp, scene.second.heading, "the second unchanged");
            scene.steering.SendDirection(568f, kLeft);
            Assert.AreEqual(kLeft, scene.second.heading, "the middle: the second player");
            Assert.AreEqual(kRight, scene.first.heading, "the first unchanged");
        }

        [Test]
        public void SwipesOnTheTouchScreenReachBothCharacters()
        {
            PlayScene scene = PlayScene.Make(2, true);
            var detectors = new GameObject("gestures");
            detectors.AddComponent<FingerDownDetector>().receiver = scene.steering.gameObject;
            detectors.AddComponent<FingerUpDetector>().receiver = scene.steering.gameObject;
            GameHost.Step(1, PlayScene.frame);
            Time.timeScale = 1f;
            // Left half, finger 0: a swipe to the right.
            GameHost.Swipe(0, new Vector2(100f, 300f), new Vector2(160f, 310f));
            Near.Equal(new Vector3(2.5f, 0f, 0f), scene.first.body.velocity, 1e-4f, "first moves right");
            Assert.AreEqual(new Vector2(100f, 300f), scene.steering.firstStart);
            Assert.AreEqual(new Vector2(160f, 310f), scene.steering.firstEnd);
            // Right half, two fingers at once: the second finger swipes down.
            GameHost.Touch(0, (int)TouchPhase.Began, 900f, 500f);
            GameHost.Touch(1, (int)TouchPhase.Began, 800f, 500f);
            GameHost.Step(1, PlayScene.frame);
            GameHost.Touch(1, (int)TouchPhase.Ended, 802f, 420f);
            GameHost.Step(1, PlayScene.frame);
            Near.Equal(new Vector3(0f, -2.5f, 0f), scene.second.body.velocity, 1e-4f, "second moves down");
            // A tap of finger 0 near the right edge: right.
            GameHost.Touch(0, (int)TouchPhase.Ended, 900f, 502f);
            GameHost.Step(1, PlayScene.frame);
            Near.Equal(new Vector3(2.5f, 0f, 0f), scene.second.body.velocity, 1e-4f, "the tap steers right");
        }

        [Test]
        public void HeldKeysSteerEveryFrameInTableOrder()
        {
            PlayScene scene = PlayScene.Make(2, true);
            GameHost.Step(1, PlayScene.frame);
            Time.timeScale = 1f;
            GameHost.SetKey(119, true);
            GameHost.SetKey(100, true);
            GameHost.SetKey(274, true);
            for (int i = 0; i < 3; ++i)
            {
                scene.first.heading = kLeft;
                GameHost.Step(1, PlayScene.frame);
                Assert.AreEqual(kRight, scene.first.heading, "W then D: right last, frame " + i);
                Assert.AreEqual(kDown, scene.second.heading, "the down arrow, frame " + i);
            }
            GameHost.SetKey(100, false);
            GameHost.Step(1, PlayScene.frame);
            Assert.AreEqual(kUp, scene.first.heading, "W alone");

            Object.Destroy(scene.second.gameObject);
            GameHost.Step(1, PlayScene.frame);
            GameHost.SetKey(274, false);
            GameHost.SetKey(273, true);
            LoggedErrors.None(() => GameHost.Step(2, PlayScene.frame), "arrows without a second player");
            Assert.AreEqual(kUp, scene.first.heading, "the first still steered");
        }
    }
}
