namespace TavixEngine.Tests
{
    // Fruit, pop-up bonuses, wildcard charms and hit targets.
    public class CollectableTests
    {
        const float kFrame = 0.05f;

        static Transform Points(string name, int count)
        {
            var container = new GameObject(name).transform;
            for (int i = 0; i < count; ++i)
            {
                var point = new GameObject(name + " " + i);
                point.transform.position = new Vector3(i + 1f, -(i + 1f), 0f);
                point.transform.parent = container;
            }
            return container;
        }

        static Collider2D Player(string tag)
        {
            Collider2D player = PlayScene.Toucher("PlayerLeft");
            player.gameObject.tag = tag;
            return player;
        }

        [Test]
        public void FruitComesBackOnItsPointAndFadesIn()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            Time.timeScale = 1f;
            var fruitObject = new GameObject("fruit");
            new GameObject("fruit face").transform.parent = fruitObject.transform;
            fruitObject.AddComponent<SpriteRenderer>();
            var fruit = fruitObject.AddComponent<RespawningFruit>();
            fruit.spawnPoints = Points("fruit points", 1);
            fruit.pointReturn = fruit.spawnPoints;
            fruit.eatEffect = new GameObject("fruit effect").AddComponent<Animator>();
            fruit.itemAnimator = fruitObject.AddComponent<Animator>();
            fruit.eatSound = new GameObject("fruit sound").AddComponent<AudioSource>();
            fruit.gameFlow = scene.flow;
            GameHost.Step(1, kFrame);
            Assert.IsFalse(fruit.eatEffect.gameObject.activeSelf || fruit.itemAnimator.enabled, "at rest");

            for (int round = 0; round < 2; ++round)
            {
                string note = "eat " + (round + 1);
                GameHost.TakeCalls();
                PlayScene.Enter(fruit, Player(GameTexts.yellowTag));
                Assert.AreEqual(round + 1, scene.flow.score, note);
                Assert.IsFalse(fruit.sprite.enabled || fruit.transform.GetChild(0).gameObject.activeSelf, note);
                Assert.IsTrue(GameHost.TakeCalls().StartsWith(
                                  "AudioSource.Play fruit sound\nAnimator.Rebind fruit effect\n" +
                                  "Animator.Play fruit effect Eat -1\nAnimator.Rebind fruit\n" +
                                  "Animator.Play fruit Eaten -1\n"), note);
                // Hidden: nothing more to eat.
                PlayScene.Enter(fruit, Player(GameTexts.redTag));
                Assert.AreEqual(round + 1, scene.flow.score, note + ": hidden");
                GameHost.Step(188, kFrame);
                Assert.IsFalse(fruit.sprite.enabled, note + ": 9.4 s");
                GameHost.Step(2, kFrame);
                Assert.IsTrue(fruit.sprite.enabled, note + ": back after 9.5 s");
                Assert.IsFalse(fruit.eatEffect.gameObject.activeSelf || fruit.itemAnimator.enabled, note);
                Assert.AreEqual(new Vector3(1f, -1f, 0f), fruit.transform.position, note + ": on the only point");
                Assert.AreEqual(2, fruit.transform.childCount, note + ": holding it");
                Assert.AreEqual(0, fruit.spawnPoints.childCount, note);
                // The fade-in counts frames: also while paused.
                Time.timeScale = 0f;
                Assert.IsTrue(fruit.sprite.color.a < 0.1f, note + ": from transparent");
                GameHost.Step(18, kFrame);
                Assert.IsTrue(fruit.sprite.color.a < 1f, note + ": fading in");
                GameHost.Step(2, kFrame);
                Near.Equal(1f, fruit.sprite.color.a, 1e-5f, note + ": opaque in 20 frames");
                Time.timeScale = 1f;
            }
        }

        [Test]
        public void ABonusUsesUpItsPointsThenKeepsRetrying()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            Time.timeScale = 1f;
            var bonusObject = new GameObject("bonus");
            bonusObject.AddComponent<SpriteRenderer>();
            var bonus = bonusObject.AddComponent<PopBonus>();
            bonus.spawnPoints = Points("bonus points", 3);
            bonus.gameFlow = scene.flow;
            GameHost.Step(1, kFrame);
            Assert.AreEqual("eat effect(Clone)", bonus.effect.name, "the effect from the resources");
            Assert.IsFalse(bonus.effect.activeSelf);
            // 1.5 s: it shrinks away; 1.5 s later it pops up on a point.
            GameHost.Step(31, kFrame);
            Assert.IsTrue(bonus.IsInvoking(GameTexts.appearMethod), "vanished, to appear");
            GameHost.Step(30, kFrame);
            Assert.AreEqual(2, bonus.spawnPoints.childCount, "popped up on a point");
            GameHost.Step(5, kFrame);
            Near.Equal(new Vector3(0.7f, 0.7f, 0f), bonus.transform.localScale, 1e-5f, "shown at 0.7");
            for (int eat = 1; eat <= 3; ++eat)
            {
                PlayScene.Enter(bonus, Player(GameTexts.redTag));
                Assert.AreEqual(2 * eat, scene.flow.score, "eat " + eat);
                Assert.IsFalse(bonus.sprite.enabled, "eat " + eat);
                Assert.IsTrue(bonus.effect.activeSelf, "the effect");
                GameHost.Step(61, kFrame);
                Assert.AreEqual(eat < 3, bonus.sprite.enabled, "after eat " + eat);
            }
            Assert.AreEqual(0, bonus.spawnPoints.childCount, "every point used");
            GameHost.Step(120, kFrame);
            Assert.IsFalse(bonus.sprite.enabled, "no point left");
            Assert.IsTrue(bonus.IsInvoking(GameTexts.appearMethod), "retrying");
        }

        [Test]
        public void ACharmLendsTheWildcardForAWhile()
        {
            var cases = new[] {
                // 0.05 s frames: the warning from 5 s, the tag back after 8.9 s
                // and a frame.
                new { jump = false },
                // One frame carries the timer from above 5 to below 4.
                new { jump = true },
            };
            foreach (var c in cases)
            {
                PlayScene scene = PlayScene.Make(2, false).Started();
                Time.timeScale = 1f;
                var charmObject = new GameObject("charm");
                charmObject.AddComponent<SpriteRenderer>();
                charmObject.AddComponent<AudioSource>();
                new GameObject("idle").transform.parent = charmObject.transform;
                new GameObject("mark").transform.parent = charmObject.transform;
                var charm = charmObject.AddComponent<WildcardCharm>();
                charm.warningAnimator = new GameObject("warning").AddComponent<Animator>();
                charm.gameFlow = scene.flow;
                // The character: its child 1's child 0 carries the mark.
                Collider2D player = Player(GameTexts.redTag);
                new GameObject("player child 0").transform.parent = player.transform;
                var holder = new GameObject("player child 1");
                holder.transform.parent = player.transform;
                var markPlace = new GameObject("mark place");
                markPlace.transform.parent = holder.transform;
                GameHost.Step(1, kFrame);
                Assert.AreEqual(1, charm.GetComponents<TweenComponent>().Length, "spinning");

                GameHost.TakeCalls();
                PlayScene.Enter(charm, player);
                string note = c.jump ? "a long frame" : "0.05 s frames";
                Assert.AreEqual(GameTexts.wildcardTag, player.gameObject.tag, note);
                Assert.AreEqual(1, scene.flow.score, note);
                Assert.AreSame(markPlace.transform, charm.charmMark.transform.parent, note + ": the mark on it");
                Assert.AreEqual(new Vector3(0f, 0f, 0.1f), charm.charmMark.transform.localPosition, note);
                Assert.IsTrue(charm.charmMark.activeSelf && !charm.idleVisual.activeSelf && !charm.sprite.enabled,
                              note);
                GameHost.TakeCalls();
                int frames = 0;
                if (c.jump)
                {
                    // 4.5 s, then a frame of 1.6 s (1/3 s at time scale 4.8).
                    GameHost.Step(90, kFrame);
                    frames = 90;
                    Time.timeScale = 4.8f;
                    GameHost.Step(1, 1f);
                    Time.timeScale = 1f;
                    ++frames;
                }
                bool warned = false;
                int warnedAt = 0;
                while (player.gameObject.tag == GameTexts.wildcardTag && frames < 400)
                {
                    GameHost.Step(1, kFrame);
                    ++frames;
                    if (!warned && GameHost.TakeCalls().Contains("Animator.SetBool warning Warning true"))
                    {
                        warned = true;
                        warnedAt = frames;
                    }
                }
                Assert.AreEqual(GameTexts.redTag, player.gameObject.tag, note + ": the tag back");
                Assert.AreEqual(!c.jump, warned, note + ": the warning");
                if (!c.jump)
                {
                    Assert.IsTrue(warnedAt == 100 || warnedAt == 101, note + ": warned from 5 s: " + warnedAt);
                    // 8.9 s and a frame: 179 or 180 frames.
                    Assert.IsTrue(frames >= 179 && frames <= 180, note + ": 8.9 s and a frame: " + frames);
                }
                Assert.IsTrue(charm.sprite.enabled && charm.idleVisual.activeSelf && !charm.charmMark.activeSelf,
                              note + ": the charm back");
                Assert.AreSame(charm.transform, charm.charmMark.transform.parent, note);
                GameHost.LoadEmptyScene();
            }
        }

        [Test]
        public void ATargetCountsEveryHitWhileTheGameRunsAndReportsIt()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            Time.timeScale = 1f;
            var stand = new GameObject("stand");
            var face = new GameObject("target face");
            face.transform.parent = stand.transform;
            var flash = face.AddComponent<SpriteRenderer>();
            var targetObject = new GameObject("target");
            targetObject.transform.parent = stand.transform;
            var target = targetObject.AddComponent<HitTarget>();
            target.gameFlow = scene.flow;
            target.shooter = new GameObject("shooter").AddComponent<WallShooter>();
            target.shooter.poolSize = 1;
            target.shooter.shotPrefab = PlayScene.Prefab("shot");
            GameHost.Step(1, kFrame);
            Collider2D player = Player(GameTexts.redTag);
            PlayScene.Enter(target, player);
            GameHost.Step(5, kFrame);
            Assert.IsTrue(flash.color.a < 1f, "fading");
            PlayScene.Enter(target, player);
            Assert.AreEqual(4, scene.flow.score, "two points each time");
            Near.Equal(1f - 2f * Time.deltaTime, flash.color.a, 1e-5f, "the flash restarted");
            Near.Equal(1.9167f, target.shooter.hitsFirst, 1e-3f, "both reported");
            // A passive target plays instead and still reports.
            face.name = GameTexts.passiveTargetName;
            face.AddComponent<Animator>();
            GameHost.TakeCalls();
            PlayScene.Enter(target, player);
            Assert.AreEqual(4, scene.flow.score, "no points from a passive target");
            Assert.IsTrue(GameHost.TakeCalls().EndsWith("Animator.Rebind PassiveTarget\n" +
                                                         "Animator.Play PassiveTarget Touched -1\n"));
            Assert.IsTrue(target.shooter.hitsFirst > 2.5f, "reported");
            // Not a character: nothing.
            PlayScene.Enter(target, PlayScene.Toucher("Wall"));
            Assert.AreEqual(4, scene.flow.score);
            // A character while the game is paused (a help panel before the
            // round): nothing either.
            face.name = "target face";
            Time.timeScale = 0f;
            PlayScene.Enter(target, player);
            Assert.AreEqual(4, scene.flow.score, "no points while paused");
            Time.timeScale = 1f;
        }
    }
}
