namespace TavixEngine.Tests
{
    // The wall shooter's hit counting, its shot pool and places, and the
    // shots' flight, contacts and fade.
    public class WallShooterTests
    {
        const float kFrame = 0.05f;

        // A shooter whose shots carry a sprite, a hit sound and a trigger (the
        // behaviour the fade turns off), in a play scene.
        static WallShooter NewShooter(PlayScene scene, int poolSize)
        {
            var shooter = new GameObject("shooter").AddComponent<WallShooter>();
            shooter.poolSize = poolSize;
            shooter.burstPrefab = PlayScene.Prefab("burst");
            GameObject shot = PlayScene.Prefab("shot");
            shot.SetActive(true);
            shot.AddComponent<AudioSource>();
            WallShot wallShot = shot.AddComponent<WallShot>();
            wallShot.shotSprite = shot.AddComponent<SpriteRenderer>();
            wallShot.hitBehaviour = GameHost.AddTrigger(shot);
            wallShot.hitSprite = GameHost.NewSprite("hit");
            shot.SetActive(false);
            shooter.shotPrefab = shot;
            GameHost.Step(1, kFrame);
            return shooter;
        }

        static GameObject At(string name, float x, float y)
        {
            var gameObject = new GameObject(name);
            gameObject.transform.position = new Vector3(x, y, 0f);
            return gameObject;
        }

        static int ShotsInFlight(WallShooter shooter)
        {
            return shooter.shots.Count - shooter.freeIds.Count;
        }

        [Test]
        public void HitsLaunchAtThreeAndDecay()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            Time.timeScale = 1f;
            // Hits at the given times (s), the target named with the half
            // marker or not.
            var cases = new[] {
                new { note = "three at once", times = new[] { 0f, 0f, 0f }, half = false, launches = true },
                new { note = "six halves at once", times = new[] { 0f, 0f, 0f, 0f, 0f, 0f }, half = true,
                      launches = true },
                new { note = "five halves", times = new[] { 0f, 0f, 0f, 0f, 0f }, half = true, launches = false },
                new { note = "0, 0.5, 1.0 s", times = new[] { 0f, 0.5f, 1.0f }, half = false, launches = false },
                new { note = "and a fourth at 1.1 s", times = new[] { 0f, 0.5f, 1.0f, 1.1f }, half = false,
                      launches = true },
                new { note = "3 s apart", times = new[] { 0f, 3f, 6f, 9f, 12f }, half = false, launches = false },
            };
            foreach (var c in cases)
            {
                WallShooter shooter = NewShooter(scene, 2);
                GameObject player = At("PlayerLeft", 1f, 1f);
                GameObject target = At(c.half ? "TargetHalf" : "Target", 2f, 3f);
                float now = 0f;
                foreach (float time in c.times)
                {
                    for (; now < time - 1e-4f; now += kFrame)
                        GameHost.Step(1, kFrame);
                    shooter.RegisterHit(player, target);
                }
                Assert.AreEqual(c.launches, shooter.shotActiveFirst, c.note);
                Assert.AreEqual(c.launches ? 1 : 0, ShotsInFlight(shooter), c.note + ": shots");
                Assert.AreEqual(0f, shooter.hitsSecond, c.note + ": the second player's count");
                if (c.note == "0, 0.5, 1.0 s")
                    Near.Equal(2.6667f, shooter.hitsFirst, 2e-3f, c.note);
                if (c.launches)
                    Assert.AreEqual(0f, shooter.hitsFirst, c.note + ": counted afresh");
            }
        }

        [Test]
        public void APlayersShotLocksItsNextUntilTheFadeBegins()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            Time.timeScale = 1f;
            WallShooter shooter = NewShooter(scene, 2);
            GameObject player = At("PlayerLeft", 1f, 1f);
            GameObject target = At(GameTexts.shotPlaceNames[0], 2f, 3f);
            for (int i = 0; i < 3; ++i)
                shooter.RegisterHit(player, target);
            WallShot shot = shooter.shots[0].GetComponent<WallShot>();
            Assert.IsTrue(shot.gameObject.activeSelf && shooter.shotActiveFirst, "launched");
            for (int i = 0; i < 4; ++i)
                shooter.RegisterHit(player, target);
            Assert.AreEqual(4f, shooter.hitsFirst, "counting on while locked");
            Assert.AreEqual(1, ShotsInFlight(shooter));
            // The flight of 7 units at 4 a second ends after 1.75 s; the fade
            // then lets the lock go, and the next hit launches at once.
            GameHost.Step(30, kFrame);
            Assert.IsTrue(shooter.shotActiveFirst, "still flying at 1.5 s");
            GameHost.Step(7, kFrame);
            Assert.IsFalse(shooter.shotActiveFirst, "fading at 1.85 s");
            Assert.IsFalse(shot.hitBehaviour.enabled, "no more hits while fading");
            shooter.RegisterHit(player, target);
            Assert.IsTrue(shooter.shotActiveFirst, "the next shot");
            Assert.AreEqual(2, ShotsInFlight(shooter));

            // A name with both markers counts for both.
            GameObject both = At("PlayerLeftRight", 0f, 0f);
            shooter.hitsFirst = shooter.hitsSecond = 0f;
            shooter.RegisterHit(both, target);
            Assert.AreEqual(1f, shooter.hitsFirst);
            Assert.AreEqual(1f, shooter.hitsSecond);
        }

        [Test]
        public void ShotsStartAtTheTargetsPlace()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            WallShooter shooter = NewShooter(scene, 2);
            GameObject player = At("PlayerLeft", 1f, 1f);
            // Target at (2, 3), the character at (1, 1).
            var cases = new[] {
                new { place = 0, start = new Vector3(1f, 8f, 1f), angle = 180f },
                new { place = 1, start = new Vector3(1f, 10f, 1f), angle = 180f },
                new { place = 2, start = new Vector3(1f, -2f, 1f), angle = 0f },
                new { place = 3, start = new Vector3(1f, -10f, 1f), angle = 0f },
                new { place = 4, start = new Vector3(7f, 1f, 1f), angle = 90f },
                new { place = 5, start = new Vector3(10f, 1f, 1f), angle = 90f },
                new { place = 6, start = new Vector3(7f, 1f, 1f), angle = 90f },
                new { place = 7, start = new Vector3(7f, 1f, 1f), angle = 90f },
                new { place = 8, start = new Vector3(-3f, 1f, 1f), angle = -90f },
                new { place = 9, start = new Vector3(-10f, 1f, 1f), angle = -90f },
                new { place = 10, start = new Vector3(-3f, 1f, 1f), angle = -90f },
                new { place = 11, start = new Vector3(-3f, 1f, 1f), angle = -90f },
            };
            foreach (var c in cases)
            {
                GameObject target = At(GameTexts.shotPlaceNames[c.place], 2f, 3f);
                // The first free id is taken, or the first of a grown pool.
                int id = shooter.freeIds.Count > 0 ? shooter.freeIds[0] : shooter.nextId;
                shooter.LaunchAt(target, GameTexts.redTag, player.transform.position);
                GameObject shot = shooter.shots[id];
                string note = "place " + c.place;
                Assert.AreEqual(c.start, shot.transform.position, note);
                Near.Equal(0f, Mathf.DeltaAngle(c.angle, shot.transform.eulerAngles.z), 1e-3f, note + ": turned");
                Assert.AreSame(shooter.transform, shot.transform.parent, note + ": a child of the shooter");
                Assert.AreEqual(id, shot.GetComponent<WallShot>().poolId, note);
            }

            // A name outside the table: the pooled shot starts where it was.
            shooter = NewShooter(scene, 1);
            GameObject pooled = shooter.shots[0];
            pooled.transform.position = new Vector3(4f, 4f, 4f);
            shooter.LaunchAt(At("Elsewhere", 2f, 3f), GameTexts.yellowKey, player.transform.position);
            Assert.AreEqual(new Vector3(4f, 4f, 4f), pooled.transform.position);
            Assert.AreEqual(GameTexts.yellowKey, pooled.GetComponent<WallShot>().colourKey);
        }

        [Test]
        public void ThePoolGrowsByItsSize()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            WallShooter shooter = NewShooter(scene, 2);
            Assert.AreEqual(2, shooter.shots.Count, "two at the start");
            GameObject target = At("Elsewhere", 0f, 0f);
            var ids = new System.Collections.Generic.List<int>();
            for (int i = 0; i < 3; ++i)
            {
                shooter.LaunchAt(target, GameTexts.redTag, Vector3.zero);
                foreach (var entry in shooter.shots)
                {
                    int id = entry.Key;
                    if (entry.Value.activeSelf && !ids.Contains(id))
                        ids.Add(id);
                }
            }
            Assert.AreEqual("0,1,2", string.Join(",", ids.ConvertAll(id => id.ToString()).ToArray()),
                            "taken in order");
            Assert.AreEqual(4, shooter.shots.Count, "ids 0-3");
            Assert.AreEqual("3", string.Join(",", shooter.freeIds.ConvertAll(id => id.ToString()).ToArray()));
            Assert.AreEqual(4, shooter.nextId);
            // A returned shot is free again, under the shooter.
            shooter.ReturnShot(1);
            Assert.IsFalse(shooter.shots[1].activeSelf);
            Assert.AreEqual("3,1", string.Join(",", shooter.freeIds.ConvertAll(id => id.ToString()).ToArray()));
        }

        [Test]
        public void AShotEndsTheRoundOnAnyCharacterItTouches()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            Time.timeScale = 1f;
            WallShooter shooter = NewShooter(scene, 1);
            GameObject player = At("PlayerLeft", 1f, 1f);
            player.tag = GameTexts.redTag;
            GameObject target = At(GameTexts.shotPlaceNames[0], 2f, 3f);
            shooter.LaunchAt(target, GameTexts.redTag, player.transform.position);
            GameHost.Step(1, kFrame);
            WallShot shot = shooter.shots[0].GetComponent<WallShot>();
            Assert.AreSame(shooter, shot.owner, "its owner is the shooter it flies for");

            // An absorber: the hit sound again and the shot faded out in 0.5 s
            // of real time; it flies on.
            GameHost.TakeCalls();
            PlayScene.Enter(shot, PlayScene.Toucher("WallAbsorber"));
            Assert.AreEqual("AudioSource.Play shot(Clone)\n", GameHost.TakeCalls(), "the hit sound");
            TweenComponent fade = null;
            foreach (TweenComponent tween in shot.GetComponents<TweenComponent>())
            {
                if (tween.kind == TweenKind.tint)
                    fade = tween;
            }
            Assert.IsNotNull(fade, "an opacity tween");
            Assert.AreEqual(0f, fade.args[TweenKey.delta]);
            Assert.AreEqual(0.5f, fade.args[TweenKey.duration]);
            Assert.AreEqual(true, fade.args[TweenKey.realtime]);
            float y = shot.transform.position.y;
            GameHost.Step(2, kFrame);
            Assert.IsTrue(shot.transform.position.y < y, "still flying");

            // Still dangerous: a character touched ends the round on itself.
            PlayScene.Enter(shot, GameHost.AddTrigger(player));
            Assert.IsTrue(scene.flow.roundOver, "the round ends");
            Assert.IsFalse(player.activeSelf, "on the character");
            Assert.AreSame(shot.hitSprite, GameHost.SpriteOf(shot.shotSprite), "the hit shown");
            // The text is the character's tag, which names no player marker.
            Assert.AreEqual(new Vector3(1f, 1f, -2f), scene.flow.hitMarkerB.transform.position, "marked");
        }

        [Test]
        public void AtTheEndOfItsFlightTheShotDarkensFadesAndReturns()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            Time.timeScale = 1f;
            WallShooter shooter = NewShooter(scene, 1);
            GameObject target = At(GameTexts.shotPlaceNames[0], 2f, 3f);
            shooter.LaunchAt(target, GameTexts.yellowKey, new Vector3(1f, 1f, 0f));
            shooter.shotActiveSecond = true;
            WallShot shot = shooter.shots[0].GetComponent<WallShot>();
            // 1.75 s of flight to (1, 1, 1), from the frame after the launch.
            int frames = 0;
            while (shooter.shotActiveSecond && frames < 60)
            {
                GameHost.Step(1, kFrame);
                ++frames;
            }
            // 35 frames of flight, after the tween's first frame and before
            // the fade's.
            Assert.IsTrue(frames >= 35 && frames <= 37, "the lock released as the fade begins: " + frames);
            Assert.AreEqual(new Vector3(1f, 1f, 1f), shot.transform.position, "arrived");
            // Darkening: 4 a second off the colour, then the alpha.
            GameHost.Step(4, kFrame);
            Color dark = shot.shotSprite.color;
            Assert.IsTrue(dark.b <= 0.2f && dark.a == 1f, "darkening: " + dark);
            GameHost.Step(3, kFrame);
            Assert.IsTrue(shot.shotSprite.color.a < 1f, "fading: " + shot.shotSprite.color);
            Assert.IsTrue(shot.gameObject.activeSelf, "not back yet");
            GameHost.Step(6, kFrame);
            Assert.IsFalse(shot.gameObject.activeSelf, "back in the pool");
            Assert.AreEqual(1, shooter.freeIds.Count);
            Assert.AreSame(shooter.transform, shot.transform.parent);
        }
    }
}
