namespace TavixEngine.Tests
{
    // An item's contacts: eaten by its colour, fatal to the other, carried
    // while it waits hidden.
    public class ItemContactTests
    {
        // An item of that tag in the home holder; its Start runs on the next
        // frame.
        static ItemContact NewItem(PlayScene scene, string tag)
        {
            var item = new GameObject("item");
            item.tag = tag;
            item.transform.parent = scene.homeHolder.transform;
            item.transform.position = new Vector3(2f, -1f, 0f);
            item.AddComponent<SpriteRenderer>();
            return item.AddComponent<ItemContact>();
        }

        static Collider2D Toucher(string name, string tag)
        {
            Collider2D collider = PlayScene.Toucher(name);
            collider.gameObject.tag = tag;
            return collider;
        }

        [Test]
        public void ContactsEatOrEndTheRoundByColour()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            Time.timeScale = 1f;
            const string untagged = "Untagged";
            var cases = new[] {
                new { item = GameTexts.redTag, other = "PlayerLeft", tag = GameTexts.redTag, result = "eaten" },
                new { item = GameTexts.redTag, other = "PlayerRight", tag = GameTexts.yellowTag, result = "end" },
                new { item = GameTexts.wildcardTag, other = "PlayerRight", tag = GameTexts.yellowTag, result = "eaten" },
                new { item = GameTexts.yellowTag, other = "PlayerLeft", tag = GameTexts.wildcardTag, result = "eaten" },
                new { item = GameTexts.redTag, other = GameTexts.eaterName, tag = untagged, result = "eaten" },
                new { item = GameTexts.yellowTag, other = GameTexts.secondEaterName, tag = untagged, result = "eaten" },
                new { item = GameTexts.redTag, other = "Big" + GameTexts.eaterText + "2", tag = untagged,
                      result = "eaten" },
                // Eater names match whole; anything else does nothing.
                new { item = GameTexts.redTag, other = GameTexts.eaterName + "2", tag = untagged, result = "nothing" },
                new { item = GameTexts.redTag, other = "Wall", tag = GameTexts.yellowTag, result = "nothing" },
            };
            foreach (var c in cases)
            {
                string note = c.item + " item, " + c.other + " " + c.tag;
                scene.flow.score = 0;
                scene.flow.roundOver = false;
                Time.timeScale = 1f;
                ItemContact item = NewItem(scene, c.item);
                GameHost.Step(1, PlayScene.frame);
                GameHost.TakeCalls();
                PlayScene.Enter(item, Toucher(c.other, c.tag));
                string calls = GameHost.TakeCalls();
                bool eaten = c.result == "eaten";
                Assert.AreEqual(eaten ? 1 : 0, scene.flow.score, note + ": points");
                Assert.AreEqual(!eaten, item.itemSprite.enabled, note + ": the sprite");
                Assert.AreEqual(eaten, item.eatEffect.activeSelf, note + ": the effect");
                Assert.AreEqual(eaten, calls.StartsWith("Animator.Rebind eat effect(Clone)\n" +
                                                        "Animator.Play eat effect(Clone) Eat -1\n"),
                                note + ": " + calls);
                Assert.AreEqual(c.result == "end", scene.flow.roundOver, note + ": the round");
                // The round ends on the item itself: hidden, the second colour
                // marked where it was.
                if (c.result == "end")
                {
                    Assert.IsFalse(item.gameObject.activeSelf, note);
                    Assert.AreEqual(new Vector3(2f, -1f, -2f), scene.flow.hitMarkerB.transform.position, note);
                }
            }
        }

        [Test]
        public void AHiddenItemRidesOnACarrier()
        {
            PlayScene scene = PlayScene.Make(2, false).Started();
            ItemContact item = NewItem(scene, GameTexts.redTag);
            GameHost.Step(1, PlayScene.frame);
            Collider2D carrier = PlayScene.Toucher(GameTexts.carrierName);
            Collider2D secondCarrier = PlayScene.Toucher(GameTexts.carrierName);
            // Shown, a carrier is nothing to it.
            PlayScene.Enter(item, carrier);
            Assert.AreSame(scene.homeHolder.transform, item.transform.parent, "shown: stays home");
            Assert.AreEqual(0, item.contactCount);

            item.itemSprite.enabled = false;
            PlayScene.Enter(item, carrier);
            Assert.AreSame(scene.carrierHolder.transform, item.transform.parent, "carried");
            Assert.AreEqual(1, item.contactCount);
            PlayScene.Enter(item, secondCarrier);
            Assert.AreEqual(1, item.contactCount, "a second carrier changes nothing");
            PlayScene.Exit(item, secondCarrier);
            Assert.AreSame(scene.homeHolder.transform, item.transform.parent, "leaving either: home again");
            Assert.AreEqual(0, item.contactCount);
            // Leaving again while home changes nothing.
            PlayScene.Exit(item, carrier);
            Assert.AreEqual(0, item.contactCount);
            Assert.AreSame(scene.homeHolder.transform, item.transform.parent);
        }

        [Test]
        public void TheEatEffectComesFromTheSceneResource()
        {
            var cases = new[] {
                new { scene = GameTexts.tutorialSceneName, effect = "first eat effect(Clone)" },
                new { scene = "level3", effect = "eat effect(Clone)" },
            };
            foreach (var c in cases)
            {
                PlayScene scene = PlayScene.Make(2, false).Started();
                GameHost.SetSceneName(c.scene);
                ItemContact item = NewItem(scene, GameTexts.redTag);
                GameHost.Step(1, PlayScene.frame);
                Assert.AreEqual(c.effect, item.eatEffect.name, c.scene);
                Assert.IsFalse(item.eatEffect.activeSelf, c.scene + ": hidden until an eat");
                Assert.AreEqual(new Vector3(2f, -1f, 0f), item.eatEffect.transform.position, c.scene);
                Assert.AreSame(item.eatEffect.GetComponent<Animator>(), item.eatAnimator, c.scene);
                Assert.AreSame(scene.flow, item.flow, c.scene);
                GameHost.LoadEmptyScene();
            }
            // An item given its effect keeps it.
            PlayScene kept = PlayScene.Make(2, false).Started();
            ItemContact given = NewItem(kept, GameTexts.redTag);
            var own = new GameObject("own effect");
            given.eatEffect = own;
            GameHost.Step(1, PlayScene.frame);
            Assert.AreSame(own, given.eatEffect);
            Assert.IsNull(GameObject.Find("eat effect(Clone)"), "nothing loaded");
        }
    }
}
