namespace TavixEngine.Tests
{
    // The first scene's swipe and key input, and its items' contacts.
    public class TutorialInputTests
    {
        const float kFrame = TutorialScene.frame;

        static TutorialSwipeInput NewInput(TutorialScene scene)
        {
            var input = new GameObject(GameTexts.steeringObjectName).AddComponent<TutorialSwipeInput>();
            input.firstPlayer = scene.first;
            input.secondPlayer = scene.second;
            return input;
        }

        [Test]
        public void KeysReachTheFirstCharacterOnlyWhileItsHintShows()
        {
            TutorialScene scene = TutorialScene.Make();
            TutorialSwipeInput input = NewInput(scene);
            scene.Started();
            // Step 1 asks right of the first character, left of the second.
            scene.manager.step = 1;
            scene.first.hintObject.SetActive(false);
            GameHost.SetKey(100, true);
            GameHost.SetKey(275, true);
            GameHost.Step(3, kFrame);
            Assert.IsFalse(scene.first.moving, "D sends nothing while the hint is hidden");
            Assert.AreEqual(1, scene.second.stepCopy, "the right arrow reaches the second every frame");
            Assert.IsFalse(scene.second.moving, "(which its step refuses)");
            scene.first.hintObject.SetActive(true);
            GameHost.Step(1, kFrame);
            Assert.IsTrue(scene.first.moving, "D with the hint shown");
            GameHost.SetKey(100, false);
            GameHost.SetKey(275, false);
            Assert.IsNotNull(input);
        }

        [Test]
        public void SwipesGoByTheHalfTheyStartedOn()
        {
            TutorialScene scene = TutorialScene.Make();
            TutorialSwipeInput input = NewInput(scene);
            var detectors = new GameObject("gestures");
            detectors.AddComponent<FingerDownDetector>().receiver = input.gameObject;
            detectors.AddComponent<FingerUpDetector>().receiver = input.gameObject;
            scene.Started();
            // Step 0: the first character down, the second up.
            GameHost.Swipe(0, new Vector2(200f, 400f), new Vector2(205f, 300f));
            Assert.IsTrue(scene.first.moving, "a left-half swipe down");
            GameHost.Swipe(1, new Vector2(800f, 300f), new Vector2(798f, 400f));
            Assert.IsTrue(scene.second.moving, "a right-half swipe up");

            // Without a first character a left-half swipe is a scene fault
            // (the keys' step fails each frame too).
            input.firstPlayer = null;
            var logged = TestLog.During(() => GameHost.Swipe(0, new Vector2(100f, 300f), new Vector2(100f, 200f)));
            Assert.IsTrue(logged.Exists(e => e.message.Contains("NullReferenceException") &&
                                             e.stackTrace.Contains("SendDirection")), "the swipe's error");
        }

        static TutorialItemContact NewItem(TutorialScene scene, string tag, GameObject home)
        {
            var item = new GameObject("item");
            item.tag = tag;
            item.transform.parent = home.transform;
            item.AddComponent<SpriteRenderer>();
            TutorialItemContact contact = item.AddComponent<TutorialItemContact>();
            contact.manager = scene.manager;
            return contact;
        }

        [Test]
        public void ItemsAreEatenOrFatalByTheTutorialsRules()
        {
            TutorialScene scene = TutorialScene.Make().Started();
            var home = new GameObject("items");
            string first = GameTexts.firstPlayerTag, second = GameTexts.secondPlayerTag;
            var cases = new[] {
                new { item = first, other = GameTexts.firstCharacterName, tag = first, result = "eaten" },
                new { item = first, other = GameTexts.secondCharacterName, tag = second, result = "hit" },
                new { item = GameTexts.wildcardTag, other = GameTexts.secondCharacterName, tag = second, result = "eaten" },
                new { item = GameTexts.wildcardTag, other = GameTexts.firstCharacterName, tag = first, result = "eaten" },
                // The same tag eats whatever touches it.
                new { item = second, other = "Wall", tag = second, result = "eaten" },
                new { item = second, other = GameTexts.eaterName, tag = "Untagged", result = "eaten" },
                new { item = second, other = GameTexts.eaterText, tag = "Untagged", result = "nothing" },
                // The wildcard counts only on the item's side.
                new { item = first, other = GameTexts.secondCharacterName, tag = GameTexts.wildcardTag, result = "hit" },
            };
            foreach (var c in cases)
            {
                string note = c.item + " item, " + c.other + " " + c.tag;
                scene.manager.score = 0;
                scene.manager.roundOver = false;
                scene.manager.hitMarkerA.transform.position = Vector3.zero;
                Time.timeScale = 1f;
                TutorialItemContact item = NewItem(scene, c.item, home);
                item.transform.position = new Vector3(2f, 1f, 0f);
                GameHost.Step(1, kFrame);
                Collider2D other = PlayScene.Toucher(c.other);
                other.gameObject.tag = c.tag;
                PlayScene.Enter(item, other);
                Assert.AreEqual(c.result == "eaten" ? 1 : 0, scene.manager.score, note);
                Assert.AreEqual(c.result != "eaten", item.itemSprite.enabled || c.result == "hit", note);
                Assert.AreEqual(c.result == "hit", scene.manager.roundOver, note);
                if (c.result == "hit")
                {
                    Assert.IsFalse(item.gameObject.activeSelf, note + ": hidden");
                    Assert.AreEqual(new Vector3(2f, 1f, -2f), scene.manager.hitMarkerA.transform.position,
                                    note + ": the first player's marker at the item");
                }
            }
        }

        [Test]
        public void AHiddenItemRidesOnCarriers()
        {
            TutorialScene scene = TutorialScene.Make().Started();
            var home = new GameObject("items");
            var holder = new GameObject(GameTexts.carrierHolderName);
            TutorialItemContact item = NewItem(scene, GameTexts.firstPlayerTag, home);
            GameHost.Step(1, kFrame);
            item.itemSprite.enabled = false;
            Collider2D a = PlayScene.Toucher(GameTexts.carrierName), b = PlayScene.Toucher(GameTexts.carrierName);
            PlayScene.Enter(item, a);
            Assert.AreSame(holder.transform, item.transform.parent, "under the holder at the first");
            PlayScene.Enter(item, b);
            Assert.AreEqual(2, item.contactCount);
            PlayScene.Exit(item, a);
            Assert.AreSame(holder.transform, item.transform.parent, "still carried");
            PlayScene.Exit(item, b);
            Assert.AreSame(home.transform, item.transform.parent, "home after the second");
            Assert.AreEqual(0, item.contactCount);
            // Leaving a carrier never entered: home.
            item.transform.parent = holder.transform;
            PlayScene.Exit(item, a);
            Assert.AreSame(home.transform, item.transform.parent, "home");
            Assert.AreEqual(0, item.contactCount);
        }
    }
}
