using System;

namespace TavixEngine.Tests
{
    public class ParticleSystemWalkTests
    {
        static ParticleSystem NewSystem(string name, Transform parent)
        {
            GameObject go = TestObjects.NewGameObject(name);
            if (parent != null)
                go.transform.parent = parent;
            return (ParticleSystem)TestObjects.AddComponent(go, typeof(ParticleSystem));
        }

        // root -> child (system) -> grandchild (system); root -> plain (no
        // system) -> below (system).
        static ParticleSystem[] NewTree()
        {
            ParticleSystem root = NewSystem("root", null);
            ParticleSystem child = NewSystem("child", root.transform);
            ParticleSystem grandchild = NewSystem("grandchild", child.transform);
            GameObject plain = TestObjects.NewGameObject("plain");
            plain.transform.parent = root.transform;
            ParticleSystem below = NewSystem("below", plain.transform);
            ParticleSystem[] all = { root, child, grandchild, below };
            foreach (ParticleSystem system in all)
                system.Stop(false);
            return all;
        }

        [Test]
        public void PlayReachesTheSystemsBelowUntilAnObjectWithoutOne()
        {
            ParticleSystem[] tree = NewTree();
            tree[0].Play(false);
            Assert.IsTrue(TestParticles.IsPlaying(tree[0]));
            Assert.IsFalse(TestParticles.IsPlaying(tree[1]));

            tree[0].Play();
            Assert.IsTrue(TestParticles.IsPlaying(tree[1]));
            Assert.IsTrue(TestParticles.IsPlaying(tree[2]));
            Assert.IsFalse(TestParticles.IsPlaying(tree[3]));
        }

        [Test]
        public void SimulatePassesItsTimeAndRestartToEverySystemItReaches()
        {
            ParticleSystem[] tree = NewTree();
            tree[1].Simulate(0.3f, false, false);
            tree[0].Simulate(0.5f, true, true);
            // Restarted: 0.5 s from the start, not 0.8.
            for (int i = 0; i < 3; ++i)
                Assert.IsTrue(Math.Abs(TestParticles.LoopTime(tree[i]) - 0.5f) < 0.021f, i.ToString());
            Assert.AreEqual(0f, TestParticles.LoopTime(tree[3]));
            Assert.IsFalse(TestParticles.IsPlaying(tree[0]));
        }

        [Test]
        public void ADestroyedSystemRaisesNullReference()
        {
            ParticleSystem system = NewSystem("gone", null);
            Object.DestroyImmediate(system.gameObject);
            Assert.Throws<NullReferenceException>(() => system.Play(false));
            Assert.Throws<NullReferenceException>(() => system.Stop(false));
            Assert.Throws<NullReferenceException>(() => system.Simulate(1f, false, true));
        }
    }
}
