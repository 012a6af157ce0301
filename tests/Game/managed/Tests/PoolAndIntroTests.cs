using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // The id pool and its faller, the intro overlay and the tween starters.
    public class PoolAndIntroTests
    {
        const float kFrame = 0.05f;

        static ItemPool NewPool(int size)
        {
            var pool = new GameObject("pool").AddComponent<ItemPool>();
            pool.prefab = PlayScene.Prefab("pooled");
            pool.poolSize = size;
            GameHost.Step(1, kFrame);
            return pool;
        }

        [Test]
        public void ThePoolHandsOutIdsAndGrowsBySize()
        {
            GameHost.Reset();
            ItemPool pool = NewPool(3);
            int id;
            for (int i = 0; i < 3; ++i)
            {
                GameObject taken = pool.Take(out id);
                Assert.AreEqual(i, id);
                Assert.IsTrue(taken.activeSelf, "active when taken");
            }
            pool.Return(1);
            Assert.IsFalse(pool.objectsById[1].activeSelf);
            Assert.AreSame(pool.transform, pool.objectsById[1].transform.parent, "under the pool");
            pool.Take(out id);
            Assert.AreEqual(1, id, "the returned id again");
            pool.Take(out id);
            Assert.AreEqual(3, id, "grown by 3, 4, 5");
            Assert.AreEqual(6, pool.objectsById.Count);
            Assert.AreEqual("4,5", string.Join(",", pool.freeIds.ConvertAll(x => x.ToString()).ToArray()));
        }

        [Test]
        public void TheFallerReturnsWhatItTouchesByName()
        {
            GameHost.Reset();
            GameHost.SeedRandom(3);
            ItemPool pool = NewPool(8);
            int id = 0;
            for (int i = 0; i < 8; ++i)
                pool.Take(out id);
            var faller = new GameObject("faller").AddComponent<RandomFaller>();
            faller.pool = pool;
            faller.transform.position = new Vector3(2f, 0f, 0f);
            GameHost.Step(1, kFrame);
            PlayScene.Enter(faller, PlayScene.Toucher("7"));
            Assert.IsFalse(pool.objectsById[7].activeSelf, "id 7 returned");
            Assert.AreEqual("7", string.Join(",", pool.freeIds.ConvertAll(x => x.ToString()).ToArray()));
            float y = faller.transform.position.y;
            Assert.IsTrue(y >= 6f && y <= 11f && y == Mathf.Floor(y), "a whole height of 6 to 11: " + y);
            Assert.AreEqual(2f, faller.transform.position.x);

            // An ignored object changes nothing.
            faller.transform.position = new Vector3(2f, -1f, 0f);
            Collider2D ignored = PlayScene.Toucher("3");
            ignored.gameObject.tag = GameTexts.fallerIgnoreTag;
            PlayScene.Enter(faller, ignored);
            Assert.AreEqual(-1f, faller.transform.position.y);
            Assert.IsTrue(pool.objectsById[3].activeSelf);
            // A name that is no number: the jump, then the format error.
            var logged = TestLog.During(() => PlayScene.Enter(faller, PlayScene.Toucher("x")));
            Assert.IsTrue(faller.transform.position.y >= 6f, "jumped");
            Assert.IsTrue(logged.Exists(e => e.message.Contains("FormatException")), "the format error");

            // Falling per frame; faster after SpeedUp.
            faller.ResetFall();
            faller.SpeedUp();
            faller.SpeedUp();
            y = faller.transform.position.y;
            GameHost.Step(1, kFrame);
            Near.Equal(y - 0.06f, faller.transform.position.y, 1e-5f, "0.06 a frame");
            Time.timeScale = 0f;
            GameHost.Step(1, kFrame);
            Near.Equal(y - 0.12f, faller.transform.position.y, 1e-5f, "frames, not seconds");
        }

        static IntroOverlay NewIntro(out GameObject splash)
        {
            var canvas = new GameObject("canvas");
            canvas.AddComponent<Canvas>();
            var intro = canvas.AddComponent<IntroOverlay>();
            intro.spinner = new GameObject("spinner");
            intro.splashA = splash = new GameObject("splash");
            intro.splashB = new GameObject("splash B");
            intro.fadeGraphic = PlayScene.UIChild<Image>(canvas, "cover");
            intro.fadeGraphic.color = new Color(0f, 0f, 0f, 0f);
            return intro;
        }

        [Test]
        public void TheIntroFadesOutAtTheFirstStartOnly()
        {
            GameHost.Reset();
            GameObject splash;
            IntroOverlay intro = NewIntro(out splash);
            GameHost.Step(1, kFrame);
            // 3 s of game time; paused time does not count.
            Time.timeScale = 0f;
            GameHost.Step(40, kFrame);
            Time.timeScale = 1f;
            GameHost.Step(58, kFrame);
            Assert.AreEqual(0f, intro.fadeGraphic.color.a, "still waiting");
            Near.Equal(-99f, Mathf.DeltaAngle(0f, intro.spinner.transform.eulerAngles.z), 1e-3f,
                       "the spinner turns a degree back every frame");
            GameHost.Step(2, kFrame);
            Assert.IsTrue(intro.fadeGraphic.color.a > 0f, "fading after 3 s");
            // 20 frames to black, paused or not.
            Time.timeScale = 0f;
            int frames = 0;
            while (splash.activeSelf && frames < 40)
            {
                GameHost.Step(1, kFrame);
                ++frames;
            }
            Assert.IsTrue(frames >= 18 && frames <= 20, "black in 20 frames: " + frames);
            Assert.IsFalse(intro.spinner.activeSelf || intro.splashB.activeSelf, "the splashes gone");
            GameHost.Step(21, kFrame);
            Assert.IsTrue(intro == null, "back in 20 frames, then gone");

            // A restart: gone after the first frame, nothing fades.
            new GameObject(GameTexts.restartMarkerName);
            IntroOverlay again = NewIntro(out splash);
            GameHost.Step(1, kFrame);
            Assert.IsTrue(again == null, "removed at once");
            Assert.IsTrue(splash.activeSelf, "no splash hidden");
        }

        [Test]
        public void TheShowcaseTravelsAndCallsBack()
        {
            GameHost.Reset();
            var showcase = new GameObject("showcase").AddComponent<TweenShowcase>();
            GameHost.Step(1, kFrame);
            var logged = TestLog.During(() => GameHost.Step(1, kFrame));
            Assert.IsFalse(logged.Exists(e => e.message.StartsWith(GameTexts.logShowcaseBegin)), "waiting 0.1 s");
            logged = TestLog.During(() => GameHost.Step(2, kFrame));
            Assert.IsTrue(logged.Exists(e => e.message == GameTexts.logShowcaseBegin + GameTexts.showcaseBeginText),
                          "begun with its text");
            Assert.IsTrue(logged.Exists(e => e.message == GameTexts.logShowcaseStep + "True"), "steps with a flag");
            TweenComponent tween = showcase.GetComponent<TweenComponent>();
            // rate 10 over the distance to (5, 5, 1).
            Near.Equal(Mathf.Sqrt(51f) / 10f, tween.duration, 1e-4f, "the rate's duration");
            logged = TestLog.During(() => GameHost.Step(20, kFrame));
            Assert.IsTrue(logged.Exists(e => e.message == GameTexts.logShowcaseFinish + "5"), "finished with 5");
            Near.Equal(new Vector3(5f, 5f, 1f), showcase.transform.position, 1e-4f, "arrived");
        }

        [Test]
        public void ThePathStarterTravelsItsWaypoints()
        {
            GameHost.Reset();
            var starter = new GameObject("path").AddComponent<PathTweenStarter>();
            starter.waypoints = new[] { new Vector3(1f, 0f, 0f), new Vector3(1f, 4f, 0f), new Vector3(5f, 4f, 0f) };
            GameHost.Step(1, kFrame);
            TweenComponent tween = starter.GetComponent<TweenComponent>();
            Assert.IsNotNull(tween, "a travel");
            Assert.AreEqual(true, tween.args[TweenKey.approachpath]);
            Assert.AreEqual(true, tween.args[TweenKey.alignpath]);
            GameHost.Step(40, kFrame);
            Near.Equal(new Vector3(5f, 4f, 0f), starter.transform.position, 1e-3f, "at the last point");
        }
    }
}
