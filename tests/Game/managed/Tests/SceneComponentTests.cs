namespace TavixEngine.Tests
{
    // The small components scenes carry.
    public class SceneComponentTests
    {
        [Test]
        public void ADriftMovesByTheFrameWhateverTheTime()
        {
            var cases = new[] {
                new { seconds = 0.016f, timeScale = 1f },
                new { seconds = 0.1f, timeScale = 1f },
                new { seconds = 0.05f, timeScale = 0f },
            };
            foreach (var c in cases)
            {
                GameHost.Reset();
                Time.timeScale = c.timeScale;
                var mover = new GameObject("drifter").AddComponent<DriftMover>();
                mover.drift = new Vector2(1f, 0f);
                GameHost.Step(60, c.seconds);
                string note = c.seconds + " s at time scale " + c.timeScale;
                Near.Equal(new Vector3(12f, 0f, 0f), mover.transform.position, 1e-4f, note);
                Object.Destroy(mover.gameObject);
            }
        }

        [Test]
        public void ARiseStartsAgainFromTheBottom()
        {
            GameHost.Reset();
            var bobbing = new GameObject("bobbing").AddComponent<BobbingSound>();
            bobbing.riserA = new GameObject("riserA");
            bobbing.riserB = new GameObject("riserB");
            // Up along its own axis: world -x.
            bobbing.riserB.transform.eulerAngles = new Vector3(0f, 0f, 90f);
            bobbing.riseSound = bobbing.gameObject.AddComponent<AudioSource>();
            GameHost.Step(1, 0.05f);
            bobbing.Replay();
            GameHost.Step(50, 0.05f);
            Near.Equal(new Vector3(0f, 15f, 0f), bobbing.riserA.transform.localPosition, 1e-3f, "mid-rise");
            bobbing.Replay();
            Assert.AreEqual(Vector3.zero, bobbing.riserA.transform.localPosition, "from the bottom again");
            Assert.AreEqual(Vector3.zero, bobbing.riserB.transform.localPosition, "from the bottom again");
            GameHost.Step(200, 0.05f);
            Near.Equal(new Vector3(0f, 60f, 0f), bobbing.riserA.transform.localPosition, 1e-3f, "A risen");
            Near.Equal(new Vector3(-60f, 0f, 0f), bobbing.riserB.transform.localPosition, 1e-3f, "B risen");
            GameHost.Step(20, 0.05f);
            Near.Equal(new Vector3(0f, 60f, 0f), bobbing.riserA.transform.localPosition, 1e-3f, "and stays");
            Assert.AreEqual("AudioSource.Play bobbing\nAudioSource.Play bobbing\n", GameHost.TakeCalls());
        }

        [Test]
        public void APanelStopsTheGameAndPulsesInRealTime()
        {
            GameHost.Reset();
            TweenComponent.registry.Clear();
            var panel = new GameObject("panel");
            var content = new GameObject("content");
            content.transform.parent = panel.transform;
            panel.AddComponent<PanelPopIn>();
            GameHost.Step(1, 0.05f);
            Assert.AreEqual(0f, Time.timeScale, "the game stands still");
            float smallest = 2f, largest = 0f;
            for (int i = 0; i < 60; ++i)
            {
                GameHost.Step(1, 0.05f);
                float x = content.transform.localScale.x;
                smallest = Mathf.Min(smallest, x);
                largest = Mathf.Max(largest, x);
            }
            Near.Equal(1.1f, largest, 1e-4f, "up to 1.1");
            Near.Equal(1f, smallest, 0.01f, "back to its own scale");
            Assert.AreEqual(1f, content.transform.localScale.z, "z stays");
            Assert.AreEqual(1, content.GetComponents<TweenComponent>().Length, "one pulse, going on");
        }

        [Test]
        public void AKeptObjectSurvivesASceneLoad()
        {
            GameHost.Reset();
            var kept = new GameObject("marker");
            kept.AddComponent<KeepAlive>();
            var other = new GameObject("scenery");
            GameHost.Step(1, 0.05f);
            GameHost.LoadEmptyScene();
            GameHost.Step(1, 0.05f);
            Assert.IsTrue(kept != null, "kept");
            Assert.IsTrue(other == null, "the scene's objects went");
        }

        [Test]
        public void AnAnimatorRunsOnRealTimeEveryFrame()
        {
            GameHost.Reset();
            var target = new GameObject("animated");
            Animator animator = target.AddComponent<Animator>();
            var setter = target.AddComponent<UnscaledAnimatorSetter>();
            GameHost.Step(2, 0.05f);
            Assert.AreSame(animator, setter.animator);
            Assert.AreEqual("Animator.updateMode 2\nAnimator.updateMode 2\n", GameHost.TakeCalls());
        }
    }
}
