namespace TavixEngine.Tests
{
    // A bomb's fuse, defuse, blasts and comeback.
    public class TimedBombTests
    {
        const float kFrame = 0.05f;

        // A bomb under its holder with one spawn point (given back to the
        // container), its sprites, bar, sparks, base, blast and sounds.
        static TimedBomb NewBomb(PlayScene scene)
        {
            var holder = new GameObject("bomb holder");
            var bombObject = new GameObject("bomb");
            bombObject.transform.parent = holder.transform;
            new GameObject("bomb face").transform.parent = bombObject.transform;
            var bomb = bombObject.AddComponent<TimedBomb>();
            bomb.sprite = bombObject.AddComponent<SpriteRenderer>();
            bomb.spawnPoints = new GameObject("bomb points").transform;
            var point = new GameObject("bomb point");
            point.transform.position = new Vector3(3f, 4f, 0f);
            point.transform.parent = bomb.spawnPoints;
            bomb.pointReturn = bomb.spawnPoints;
            bomb.yellowSprite = GameHost.NewSprite("yellow bomb");
            bomb.redSprite = GameHost.NewSprite("red bomb");
            bomb.presenceObject = new GameObject("presence");
            bomb.fuseBar = new GameObject("fuse bar");
            bomb.fuseBar.SetActive(false);
            bomb.sparks = new GameObject("sparks").AddComponent<ParticleSystem>();
            bomb.markRenderer = new GameObject("mark").AddComponent<SpriteRenderer>();
            bomb.markRenderer.sprite = GameHost.NewSprite("mark");
            bomb.baseSprite = new GameObject("base").AddComponent<SpriteRenderer>();
            bomb.blastObject = new GameObject("blast");
            bomb.blastObject.AddComponent<Animator>();
            bomb.defuseAnimator = new GameObject("defuse").AddComponent<Animator>();
            bomb.popSound = new GameObject("pop").AddComponent<AudioSource>();
            bomb.defuseSound = new GameObject("defuse sound").AddComponent<AudioSource>();
            bomb.fuseSound = new GameObject("fuse sound").AddComponent<AudioSource>();
            bomb.blastSound = new GameObject("blast sound").AddComponent<AudioSource>();
            bomb.gameFlow = scene.flow;
            return bomb;
        }

        static Collider2D Player(string name, string tag)
        {
            Collider2D player = PlayScene.Toucher(name);
            player.gameObject.tag = tag;
            return player;
        }

        static bool Bobbing(TimedBomb bomb)
        {
            return bomb.GetComponent<TweenComponent>() != null;
        }

        [Test]
        public void ABombExplodesAfterItsFuseAndComesBack()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            Time.timeScale = 1f;
            TimedBomb bomb = NewBomb(scene);
            GameHost.Step(1, kFrame);
            Assert.IsTrue(bomb.tag == GameTexts.redTag || bomb.tag == GameTexts.yellowTag, "a colour: " + bomb.tag);
            Assert.AreSame(bomb.tag == GameTexts.redTag ? bomb.redSprite : bomb.yellowSprite,
                           GameHost.SpriteOf(bomb.sprite), "its sprite");
            Assert.IsTrue(Bobbing(bomb), "bobbing");
            // The fuse: 3.65 s, then the bar fills in 0.5 s: 4.15 s.
            GameHost.Step(73, kFrame);
            Assert.IsFalse(bomb.fuseBar.activeSelf, "3.7 s: the bar not yet");
            GameHost.Step(1, kFrame);
            Assert.IsTrue(bomb.fuseBar.activeSelf, "the bar at 3.75 s");
            Assert.AreEqual(new Vector3(0f, 11f, 1f), bomb.fuseBar.transform.localScale);
            GameHost.Step(8, kFrame);
            Assert.AreEqual(0, bomb.blastCount, "4.15 s: filling");
            GameHost.Step(3, kFrame);
            Assert.AreEqual(1, bomb.blastCount, "exploded");
            Assert.AreEqual(new Color(1f, 0.92156863f, 0.015686275f, 1f), bomb.baseSprite.color, "the base yellow");
            Assert.AreEqual(new Vector3(0f, -3.5f, 0f), bomb.blastObject.transform.position);
            // The clean-up waits 16 frames, counted also while paused.
            Time.timeScale = 0f;
            GameHost.Step(14, kFrame);
            Assert.IsTrue(bomb.sprite.enabled, "waiting");
            GameHost.Step(3, kFrame);
            Assert.IsFalse(bomb.sprite.enabled, "cleaned up");
            Assert.IsFalse(bomb.presenceObject.activeSelf || bomb.fuseBar.activeSelf);
            Assert.IsFalse(Bobbing(bomb), "the bob disposed");
            Assert.IsNull(GameHost.SpriteOf(bomb.markRenderer), "the mark cleared");
            // Back 2.5 s of game time later on the spawn point.
            Time.timeScale = 1f;
            GameHost.Step(49, kFrame);
            Assert.IsFalse(bomb.sprite.enabled, "2.45 s");
            GameHost.Step(2, kFrame);
            Assert.IsTrue(bomb.sprite.enabled && bomb.presenceObject.activeSelf, "back");
            Assert.AreEqual(new Vector3(3f, 4f, -2f), bomb.transform.parent.position, "its holder on the point");
            Assert.AreEqual("bomb point", bomb.transform.GetChild(1).name, "holding the point");
            Assert.IsTrue(Bobbing(bomb), "bobbing again");
        }

        [Test]
        public void ContactsDefuseOrEndTheRoundByColour()
        {
            var cases = new[] {
                new { tag = GameTexts.redTag, defused = true },
                new { tag = GameTexts.yellowTag, defused = false },
                new { tag = GameTexts.wildcardTag, defused = false },
            };
            foreach (var c in cases)
            {
                PlayScene scene = PlayScene.Make(2, false).Started();
                Time.timeScale = 1f;
                TimedBomb bomb = NewBomb(scene);
                GameHost.Step(1, kFrame);
                bomb.tag = GameTexts.redTag;
                GameHost.Step(74, kFrame);
                Assert.IsTrue(bomb.fuseBar.activeSelf, c.tag + ": the bar filling");
                GameHost.TakeCalls();
                Vector3 at = bomb.transform.position;
                PlayScene.Enter(bomb, Player("PlayerLeft", c.tag));
                string calls = GameHost.TakeCalls();
                if (c.defused)
                {
                    Assert.AreEqual(3, scene.flow.score, "three points");
                    Assert.IsTrue(calls.Contains("AudioSource.Play defuse sound\n"), calls);
                    Assert.IsTrue(calls.Contains("Animator.Rebind defuse\n"), calls);
                    Assert.IsFalse(bomb.sprite.enabled || bomb.fuseBar.activeSelf || bomb.presenceObject.activeSelf,
                                   "disarmed");
                    Assert.IsFalse(bomb.transform.GetChild(0).gameObject.activeSelf, "its face hidden");
                    GameHost.Step(1, kFrame);
                    Assert.IsFalse(Bobbing(bomb), "the bob disposed");
                    foreach (System.Collections.Hashtable table in TweenComponent.registry)
                        Assert.IsFalse((GameObject)table[TweenKey.owner] == bomb.gameObject, "no table left");
                    // No blast from the stopped fuse; back 2.5 s later.
                    GameHost.Step(48, kFrame);
                    Assert.AreEqual(0, bomb.blastCount, "never exploded");
                    Assert.IsFalse(bomb.sprite.enabled);
                    GameHost.Step(2, kFrame);
                    Assert.IsTrue(bomb.sprite.enabled, "back after 2.5 s");
                    Assert.IsFalse(scene.flow.roundOver);
                }
                else
                {
                    Assert.IsTrue(scene.flow.roundOver, c.tag + ": the round ends");
                    Assert.IsFalse(bomb.gameObject.activeSelf, c.tag + ": on the bomb");
                    Assert.AreEqual(new Vector3(at.x, at.y, -2f), scene.flow.hitMarkerB.transform.position,
                                    c.tag + ": the bomb's tag names no first player");
                    Assert.AreEqual(0, scene.flow.score);
                }
                GameHost.LoadEmptyScene();
            }
        }

        [Test]
        public void AHiddenBombIgnoresCharacters()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            TimedBomb bomb = NewBomb(scene);
            GameHost.Step(1, kFrame);
            bomb.sprite.enabled = false;
            PlayScene.Enter(bomb, Player("PlayerLeft", GameTexts.yellowTag));
            PlayScene.Enter(bomb, Player("PlayerRight", bomb.tag));
            Assert.IsFalse(scene.flow.roundOver);
            Assert.AreEqual(0, scene.flow.score);
        }

        [Test]
        public void ThreeBlastsDestroyTheBase()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            TimedBomb bomb = NewBomb(scene);
            GameHost.Step(1, kFrame);
            var colours = new[] { new Color(1f, 0.92156863f, 0.015686275f, 1f), new Color(1f, 0.5f, 0f, 1f),
                                  new Color(1f, 0f, 0f, 1f) };
            for (int blast = 0; blast < 3; ++blast)
            {
                GameHost.TakeCalls();
                bomb.Explode();
                Assert.AreEqual(colours[blast], bomb.baseSprite.color, "blast " + (blast + 1));
                Assert.AreEqual(blast == 2, scene.flow.roundOver, "blast " + (blast + 1) + ": the round");
                Assert.IsTrue(GameHost.TakeCalls().Contains("Animator.Play blast Blast -1\n"), "the blast plays");
            }
            Assert.AreEqual(Vector3.zero, scene.flow.hitMarkerA.transform.position, "no hit object");
            Assert.AreEqual(Vector3.zero, scene.flow.hitMarkerB.transform.position, "no hit object");
        }
    }
}
