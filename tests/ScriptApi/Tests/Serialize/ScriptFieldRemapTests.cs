using System.Collections.Generic;

namespace TavixEngine.Tests
{
    public class ScriptFieldRemapTests
    {
        const int kScriptFieldFlags = 0x800;

        static RemapZoo NewZoo(GameObject a, GameObject b)
        {
            RemapZoo.Calls.Clear();
            return new RemapZoo { number = 3, go = a, gos = new[] { a, null }, holders = new RefHolder[1], transformRef = b.transform };
        }

        // The remap's calls as "ID:flags" in order.
        static string Remap(RemapZoo zoo, int[] map, bool writeBack)
        {
            var seen = new int[64];
            int calls = ScriptFieldTransferProbe.Remap(zoo, map, seen, writeBack);
            var parts = new List<string>();
            for (int i = 0; i < calls; ++i)
                parts.Add(seen[2 * i] + ":" + seen[2 * i + 1].ToString("x"));
            return string.Join(",", parts.ToArray());
        }

        static string Expected(params int[] ids)
        {
            var parts = new List<string>();
            foreach (int id in ids)
                parts.Add(id + ":" + kScriptFieldFlags.ToString("x"));
            return string.Join(",", parts.ToArray());
        }

        [Test]
        public void WithoutWriteBackTheFunctorSeesEveryReferenceAndFieldsKeepTheirOwn()
        {
            GameObject a = TestObjects.NewGameObject("a");
            GameObject b = TestObjects.NewGameObject("b");
            RemapZoo zoo = NewZoo(a, b);
            GameObject[] gos = zoo.gos;
            int transformID = ScriptFieldProbe.TransformIDOf(b);
            string calls = Remap(zoo, new[] { a.GetInstanceID(), b.GetInstanceID() }, false);
            // go, gos (2), the created holder's go, the created element's go,
            // transformRef; every flag set is the field's ORed with its holder's.
            Assert.AreEqual(Expected(a.GetInstanceID(), a.GetInstanceID(), 0, 0, 0, transformID), calls);
            Assert.AreSame(a, zoo.go);
            Assert.AreSame(gos, zoo.gos);
            Assert.AreSame(a, zoo.gos[0]);
            Assert.IsNull(zoo.goList);
            Assert.IsNull(zoo.noGos);
            // Null nested objects are created in both modes.
            Assert.IsNotNull(zoo.holder);
            Assert.IsNotNull(zoo.holders[0]);
            Assert.AreEqual("before a", string.Join(",", RemapZoo.Calls.ToArray()));
        }

        [Test]
        public void WithWriteBackFieldsReceiveTheAnsweredObjectsOfTheirClass()
        {
            GameObject a = TestObjects.NewGameObject("a");
            GameObject b = TestObjects.NewGameObject("b");
            RemapZoo zoo = NewZoo(a, b);
            zoo.holder = new RefHolder { go = a };
            int transformID = ScriptFieldProbe.TransformIDOf(b);
            // The transform answered with a game object: refused, null.
            Remap(zoo, new[] { a.GetInstanceID(), b.GetInstanceID(), transformID, a.GetInstanceID() }, true);
            Assert.AreSame(b, zoo.go);
            Assert.AreSame(b, zoo.gos[0]);
            Assert.IsNull(zoo.gos[1]);
            Assert.AreSame(b, zoo.holder.go);
            Assert.IsNull(zoo.transformRef);
            // Null arrays and lists become empty ones.
            Assert.AreEqual(0, zoo.noGos.Length);
            Assert.AreEqual(0, zoo.goList.Count);
            Assert.AreEqual(3, zoo.number);
            Assert.AreEqual("before a,after b", string.Join(",", RemapZoo.Calls.ToArray()));
        }

        [Test]
        public void ReferencesToDestroyedObjectsBecomeNull()
        {
            GameObject a = TestObjects.NewGameObject("a");
            GameObject b = TestObjects.NewGameObject("b");
            RemapZoo zoo = NewZoo(a, b);
            Object.DestroyImmediate(a);
            Remap(zoo, new int[0], false);
            Assert.IsTrue(ReferenceEquals(null, zoo.go));
            Assert.IsTrue(ReferenceEquals(null, zoo.gos[0]));
        }

        [Test]
        public void ClassesWithoutReferencesRunNothing()
        {
            var seen = new int[4];
            var value = new NoReferences();
            Assert.AreEqual(0, ScriptFieldTransferProbe.Remap(value, new int[0], seen, true));
            Assert.IsNull(value.c);
        }

        [Test]
        public void InstantiateRemapsReferencesIntoTheCopy()
        {
            GameObject prefab = TestObjects.NewGameObject("prefab");
            GameObject child = TestObjects.NewGameObject("child");
            child.transform.SetParent(prefab.transform, false);
            GameObject outside = TestObjects.NewGameObject("outside");
            var script = (RefersToItsChild)TestObjects.AddComponent(prefab, typeof(RefersToItsChild));
            script.child = child;
            script.outside = outside;
            script.number = 42;
            script.transforms = new List<Transform> { child.transform, outside.transform };

            var copied = (RefersToItsChild)Object.Instantiate(script);
            Transform copyChild = copied.transform.GetChild(0);
            Assert.IsFalse(ReferenceEquals(child, copyChild.gameObject));
            Assert.AreSame(copyChild.gameObject, copied.child);
            Assert.AreSame(outside, copied.outside);
            Assert.AreEqual(42, copied.number);
            Assert.AreEqual(2, copied.transforms.Count);
            Assert.AreSame(copyChild, copied.transforms[0]);
            Assert.AreSame(outside.transform, copied.transforms[1]);
            Assert.IsFalse(ReferenceEquals(script.transforms, copied.transforms));
        }

        [Test]
        public void UnloadingUnusedAssetsKeepsWhatScriptFieldsReference()
        {
            GameObject go = TestObjects.NewGameObject("holder");
            var script = (HoldsAnAsset)TestObjects.AddComponent(go, typeof(HoldsAnAsset));
            TextAsset kept = ScriptFieldTransferProbe.NewTextAsset();
            TextAsset dropped = ScriptFieldTransferProbe.NewTextAsset();
            int droppedID = dropped.GetInstanceID();
            script.text = kept;
            ScriptFieldTransferProbe.CollectUnusedAssets();
            Assert.IsTrue(TestObjects.IsAlive(kept.GetInstanceID()));
            Assert.IsFalse(TestObjects.IsAlive(droppedID));
            Assert.AreSame(kept, script.text);
        }

        // The pass behind a single scene load: a loaded prefab that a scene
        // script's field holds stays whole (its transform and child, its
        // sprite renderer, its own script and what that script holds), so an
        // instance of it is whole too; a prefab nothing holds any more (the
        // previous scene's script is gone) goes whole.
        [Test]
        public void ThePassAfterALoadKeepsAPrefabAScriptHoldsWithEverythingItOwns()
        {
            GameObject prefab = TestObjects.NewGameObject("Shot");
            GameObject trail = TestObjects.NewGameObject("Trail");
            trail.transform.parent = prefab.transform;
            var renderer = (SpriteRenderer)TestObjects.AddComponent(prefab, typeof(SpriteRenderer));
            var part = (PrefabPart)TestObjects.AddComponent(prefab, typeof(PrefabPart));
            part.note = ScriptFieldTransferProbe.NewTextAsset();
            ScriptFieldTransferProbe.MarkPrefabLoaded(prefab);
            GameObject oldPrefab = TestObjects.NewGameObject("OldShot");
            GameObject oldTrail = TestObjects.NewGameObject("OldTrail");
            oldTrail.transform.parent = oldPrefab.transform;
            TestObjects.AddComponent(oldPrefab, typeof(SpriteRenderer));
            ScriptFieldTransferProbe.MarkPrefabLoaded(oldPrefab);
            var shooter = (HoldsAPrefab)TestObjects.AddComponent(TestObjects.NewGameObject("Shooter"), typeof(HoldsAPrefab));
            shooter.prefab = prefab;
            int[] held = { prefab.GetInstanceID(), trail.GetInstanceID(), prefab.transform.GetInstanceID(),
                           trail.transform.GetInstanceID(), renderer.GetInstanceID(), part.GetInstanceID(),
                           part.note.GetInstanceID() };
            int[] dropped = { oldPrefab.GetInstanceID(), oldTrail.GetInstanceID(), oldPrefab.transform.GetInstanceID(),
                              oldTrail.transform.GetInstanceID(), oldPrefab.GetComponent<SpriteRenderer>().GetInstanceID() };

            Assert.AreEqual(dropped.Length, ScriptFieldTransferProbe.CollectUnusedAssetsAsAfterALoad());
            foreach (int id in held)
                Assert.IsTrue(TestObjects.IsAlive(id), "held object " + id);
            foreach (int id in dropped)
                Assert.IsFalse(TestObjects.IsAlive(id), "dropped object " + id);

            var copy = (GameObject)Object.Instantiate(shooter.prefab);
            Assert.IsNotNull(copy.GetComponent<SpriteRenderer>());
            Assert.AreEqual(1, copy.transform.childCount);
            Assert.AreEqual("Trail", copy.transform.GetChild(0).name);
            Assert.AreSame(part.note, copy.GetComponent<PrefabPart>().note);
        }
    }
}
