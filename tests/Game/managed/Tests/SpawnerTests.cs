using System;
using System.Collections.Generic;

namespace TavixEngine.Tests
{
    // The two item spawners on frames of 0.05 s.
    public class SpawnerTests
    {
        const float kFrame = 0.05f;
        const float kFrameSlack = 0.05f + 1e-3f;

        static ItemSpawner NewItemSpawner(int items, bool ownsWildcard)
        {
            GameHost.Reset();
            TweenComponent.registry.Clear();
            var store = new GameObject("flow").AddComponent<SaveStore>();
            store.record.owned0 = ownsWildcard;
            var spawner = new GameObject("spawner").AddComponent<ItemSpawner>();
            spawner.saveStore = store;
            spawner.itemPool = Pool(items);
            spawner.activeHolder = new GameObject("active");
            spawner.kindSprite0 = GameHost.NewSprite("red item");
            spawner.kindSprite1 = GameHost.NewSprite("yellow item");
            spawner.kindSprite2 = GameHost.NewSprite("wildcard item");
            return spawner;
        }

        // A pool of hidden items, each at half scale.
        static GameObject Pool(int items)
        {
            var pool = new GameObject("pool");
            for (int i = 0; i < items; ++i)
            {
                var item = new GameObject("item" + i);
                item.transform.localScale = new Vector3(0.5f, 0.5f, 0.5f);
                item.AddComponent<SpriteRenderer>().enabled = false;
                item.transform.parent = pool.transform;
            }
            return pool;
        }

        // Frames until the condition holds after one (at most maxFrames); the
        // time of that frame.
        static float RunUntil(Func<bool> condition, int maxFrames)
        {
            for (int i = 0; i < maxFrames; ++i)
            {
                GameHost.Step(1, kFrame);
                if (condition())
                    return Time.time;
            }
            Assert.Fail("the condition did not come in " + maxFrames + " frames");
            return 0f;
        }

        // Invoke counts from the earlier of the frame's and the physics
        // step's time, so a call may come a frame before its nominal time.
        static void WithinAFrame(float expected, float actual, string note)
        {
            Assert.IsTrue(Math.Abs(actual - expected) <= kFrameSlack, note + ": expected " + expected + ", was " + actual);
        }

        // When each of the first count spawns comes after the start.
        static List<float> SpawnTimes(SpawnSchedule spawner, int count)
        {
            GameHost.Step(1, kFrame);
            float started = Time.time;
            var times = new List<float>();
            while (times.Count < count)
            {
                int seen = spawner.spawnCount;
                RunUntil(() => spawner.spawnCount != seen, 200);
                times.Add(Time.time - started);
            }
            return times;
        }

        [Test]
        public void SpawnsComeOnTheSteppedSchedule()
        {
            ItemSpawner spawner = NewItemSpawner(0, false);
            List<float> times = SpawnTimes(spawner, 45);
            float expected = 2f;
            for (int k = 1; k <= times.Count; ++k)
            {
                WithinAFrame(expected, times[k - 1], "spawn " + k);
                expected += SpawnSchedule.IntervalAfter(k - 1);
            }
            var shown = new[] { new[] { 1f, 2f }, new[] { 10f, 20f }, new[] { 11f, 22f }, new[] { 12f, 23.7f },
                                new[] { 21f, 39f }, new[] { 22f, 40.4f }, new[] { 31f, 53f }, new[] { 32f, 54.1f },
                                new[] { 41f, 64f }, new[] { 42f, 65f }, new[] { 45f, 68f } };
            foreach (float[] s in shown)
                WithinAFrame(s[1], times[(int)s[0] - 1], "spawn " + s[0]);
        }

        [Test]
        public void ASpawnedItemPopsInSpinsAndTakesAKind()
        {
            ItemSpawner spawner = NewItemSpawner(1, false);
            GameHost.Step(1, kFrame);
            spawner.Spawn();
            GameObject item = spawner.currentItem;
            Assert.IsTrue(item.transform.parent == spawner.activeHolder.transform, "under the active holder");
            Assert.AreEqual(Vector3.zero, item.transform.localScale, "scale 0 at the spawn");
            SpriteRenderer sprite = item.GetComponent<SpriteRenderer>();
            Assert.IsTrue(sprite.enabled, "shown");
            string tag = item.tag;
            Assert.IsTrue(tag == GameTexts.redTag || tag == GameTexts.yellowTag, tag);
            Sprite expected = tag == GameTexts.redTag ? spawner.kindSprite0 : spawner.kindSprite1;
            Assert.IsTrue(GameHost.SpriteOf(sprite) == expected, "the kind's sprite");

            GameHost.Step(1, kFrame);
            TweenComponent spin = null;
            foreach (TweenComponent tween in item.GetComponents<TweenComponent>())
            {
                if (tween.kind == TweenKind.turn)
                    spin = tween;
            }
            Assert.IsNotNull(spin, "a spin");
            Assert.AreEqual(TweenVariant.factor, spin.variant);
            float turns = (float)spin.args[TweenKey.axisz];
            Assert.IsTrue(turns == 10000f || turns == -10000f, "axisz " + turns);
            Assert.AreEqual(40f, spin.args[TweenKey.rate]);
            Near.Equal(90000f, spin.duration, 1f, "10000 turns at 40 degrees a second");
            GameHost.Step(5, kFrame);
            Assert.AreEqual(new Vector3(0.5f, 0.5f, 0.5f), item.transform.localScale, "its own scale 0.2 s later");
        }

        [Test]
        public void TheWildcardComesOnlyWhenOwned()
        {
            foreach (bool owned in new[] { false, true })
            {
                ItemSpawner spawner = NewItemSpawner(1, owned);
                GameHost.SeedRandom(1234);
                var kinds = new Dictionary<string, int>();
                for (int i = 0; i < 200; ++i)
                {
                    spawner.Spawn();
                    string tag = spawner.currentItem.tag;
                    kinds[tag] = kinds.ContainsKey(tag) ? kinds[tag] + 1 : 1;
                    // Back to the pool for the next spawn.
                    spawner.currentItem.transform.parent = spawner.itemPool.transform;
                }
                Assert.AreEqual(owned, kinds.ContainsKey(GameTexts.wildcardTag), "owned0 " + owned);
                Assert.IsTrue(kinds.ContainsKey(GameTexts.redTag) && kinds.ContainsKey(GameTexts.yellowTag),
                              "owned0 " + owned);
                foreach (GameObject objectToGo in new[] { spawner.gameObject, spawner.itemPool, spawner.activeHolder })
                    Object.Destroy(objectToGo);
                GameHost.Step(1, kFrame);
            }
        }

        [Test]
        public void AnEmptyPoolKeepsTheScheduleAndAPausedGameSpawnsNothing()
        {
            ItemSpawner spawner = NewItemSpawner(0, false);
            RunUntil(() => spawner.spawnCount == 3, 200);
            Assert.IsNull(spawner.currentItem, "nothing moved");
            Assert.AreEqual(0, spawner.activeHolder.transform.childCount);

            Time.timeScale = 0f;
            GameHost.Step(200, kFrame);
            Assert.AreEqual(3, spawner.spawnCount, "paused: nothing comes");
            Time.timeScale = 1f;

            GameObject item = Pool(1).transform.GetChild(0).gameObject;
            item.transform.parent = spawner.itemPool.transform;
            RunUntil(() => spawner.spawnCount == 4, 200);
            Assert.IsTrue(item == spawner.currentItem, "the item put back is taken");
            Assert.IsTrue(item.transform.parent == spawner.activeHolder.transform);
        }

        [Test]
        public void ARestartCountsFromZeroAfterThePendingSpawn()
        {
            foreach (bool byMessage in new[] { true, false })
            {
                ItemSpawner spawner = NewItemSpawner(0, false);
                SpawnTimes(spawner, 12);
                float previous = Time.time;
                if (byMessage)
                {
                    spawner.ResetSchedule();
                }
                else
                {
                    spawner.interval = 2f;
                    spawner.spawnCount = 0;
                }
                float pending = RunUntil(() => spawner.spawnCount == 1, 200);
                WithinAFrame(previous + 1.7f, pending, "the pending spawn keeps its time");
                float next = RunUntil(() => spawner.spawnCount == 2, 200);
                WithinAFrame(pending + 2f, next, "then 2.0 s");
                Object.Destroy(spawner.gameObject);
            }
        }

        [Test]
        public void AMissingHolderIsLoggedAndTheScheduleGoesOn()
        {
            ItemSpawner spawner = NewItemSpawner(1, false);
            spawner.activeHolder = null;
            List<LoggedEntry> entries = null;
            float first = 0f;
            entries = TestLog.During(() => first = RunUntil(() => spawner.spawnCount == 1, 100));
            Assert.AreEqual(1, entries.FindAll(e => e.message.Contains("NullReferenceException")).Count,
                            "one null-reference error");
            float second = RunUntil(() => spawner.spawnCount == 2, 100);
            WithinAFrame(first + 2f, second, "the next step on time");
        }

        // ---- The spawner with level-two pairs ----

        static PairItemSpawner NewPairSpawner(int items)
        {
            GameHost.Reset();
            TweenComponent.registry.Clear();
            var spawner = new GameObject("pairs").AddComponent<PairItemSpawner>();
            spawner.itemPool = Pool(items);
            spawner.activeHolder = new GameObject("active");
            var members = new SpriteRenderer[4];
            for (int i = 0; i < 4; ++i)
            {
                members[i] = new GameObject("member" + i).AddComponent<SpriteRenderer>();
                members[i].enabled = false;
            }
            spawner.pairOneFirst = members[0];
            spawner.pairOneSecond = members[1];
            spawner.pairTwoFirst = members[2];
            spawner.pairTwoSecond = members[3];
            return spawner;
        }

        [Test]
        public void PoolStepsTakeRandomItemsUntilThePoolIsEmpty()
        {
            PairItemSpawner spawner = NewPairSpawner(3);
            GameHost.SetSceneBuildIndex(3);
            GameHost.SeedRandom(99);
            var taken = new List<string>();
            for (int step = 0; step < 5; ++step)
            {
                spawner.Spawn();
                if (step < 3)
                    taken.Add(spawner.currentItem.name);
            }
            Assert.AreEqual(5, spawner.spawnCount);
            Assert.AreEqual(0, spawner.itemPool.transform.childCount, "the pool is empty");
            Assert.AreEqual(3, spawner.activeHolder.transform.childCount);
            int after = TavixEngine.Random.Range(0, 1000000);

            // The same draws again: for each item the pool's draw, the pop-in
            // tween's id, the spin's sense and the spin tween's id; an empty
            // pool's step draws over no children (which, an empty range,
            // leaves the generator where it is) and nothing after.
            GameHost.SeedRandom(99);
            var remaining = new List<string> { "item0", "item1", "item2" };
            var expected = new List<string>();
            for (int step = 0; step < 5; ++step)
            {
                int index = TavixEngine.Random.Range(0, remaining.Count);
                if (remaining.Count == 0)
                    continue;
                expected.Add(remaining[index]);
                remaining.RemoveAt(index);
                TweenComponent.GenerateId();
                TavixEngine.Random.Range(0, 2);
                TweenComponent.GenerateId();
            }
            Assert.AreEqual(string.Join(" ", expected.ToArray()), string.Join(" ", taken.ToArray()));
            Assert.AreEqual(TavixEngine.Random.Range(0, 1000000), after, "no draw more, none fewer");
        }

        static int Tweens(SpriteRenderer member)
        {
            return member.GetComponents<TweenComponent>().Length;
        }

        [Test]
        public void TheLevelTwoSceneShowsOneMemberOfEachPair()
        {
            PairItemSpawner spawner = NewPairSpawner(2);
            GameHost.SetSceneBuildIndex(2);
            spawner.Spawn();
            Assert.IsTrue(spawner.pairOneFirst.enabled && spawner.pairTwoFirst.enabled, "both first members");
            Assert.IsFalse(spawner.pairOneSecond.enabled || spawner.pairTwoSecond.enabled);
            Assert.AreEqual(2, Tweens(spawner.pairOneFirst), "popped in and spinning");
            Assert.AreEqual(2, spawner.itemPool.transform.childCount, "the pool is not touched");

            spawner.Spawn();
            Assert.AreEqual(2, Tweens(spawner.pairOneFirst), "nothing changes while both are shown");
            Assert.AreEqual(2, Tweens(spawner.pairTwoFirst));

            spawner.pairOneFirst.enabled = false;
            spawner.Spawn();
            Assert.IsTrue(spawner.pairOneSecond.enabled, "the second member next");
            Assert.IsFalse(spawner.pairOneFirst.enabled);
            spawner.pairOneSecond.enabled = false;
            spawner.Spawn();
            Assert.IsTrue(spawner.pairOneFirst.enabled, "then the first again");

            // Pair one shown, pair two hidden: only pair two changes.
            spawner.pairTwoFirst.enabled = false;
            int pairOneTweens = Tweens(spawner.pairOneFirst);
            spawner.Spawn();
            Assert.IsTrue(spawner.pairTwoSecond.enabled, "a member of pair two");
            Assert.AreEqual(pairOneTweens, Tweens(spawner.pairOneFirst), "pair one is left");
            Assert.IsFalse(spawner.pairOneSecond.enabled);
        }

        [Test]
        public void AResetAfterFiftyStepsKeepsThePendingStep()
        {
            PairItemSpawner spawner = NewPairSpawner(0);
            GameHost.SetSceneBuildIndex(3);
            SpawnTimes(spawner, 50);
            float previous = Time.time;
            spawner.ResetSchedule();
            float pending = RunUntil(() => spawner.spawnCount == 1, 100);
            WithinAFrame(previous + 1f, pending, "the pending step 1.0 s after the previous");
            Assert.AreEqual(2f, spawner.interval, "it ran as step 0");
            float next = RunUntil(() => spawner.spawnCount == 2, 100);
            WithinAFrame(pending + 2f, next, "its successor 2.0 s later");
        }
    }
}
