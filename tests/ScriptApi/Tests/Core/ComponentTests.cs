using System;
using System.Collections.Generic;

namespace TavixEngine.Tests
{
    // The script side of Component and GameObject: typed lookups, the search
    // requests, messages by name and tags.
    public class ComponentTests
    {
        [Test]
        public void TypedGetComponentFindsTheFirstMatchOrNullAndAllocatesNothing()
        {
            var go = new GameObject("typed");
            PlainScript script = go.AddComponent<PlainScript>();
            var pingable = go.AddComponent<PingableScript>();
            Assert.AreSame(go.transform, go.GetComponent<Transform>());
            Assert.AreSame(script, go.GetComponent<PlainScript>());
            Assert.AreSame(script, go.transform.GetComponent<MonoBehaviour>(), "first of a base class");
            Assert.AreSame(pingable, script.GetComponent<IPingable>(), "an interface");
            Assert.IsNull(go.GetComponent<NeedsNothing>());
            Assert.IsNull(script.GetComponent<NeedsNothing>());

            int found = 0;
            Action lookups = () =>
            {
                for (int i = 0; i < 1000; ++i)
                {
                    found += go.GetComponent<PlainScript>() != null ? 1 : 0;
                    found += go.GetComponent<NeedsNothing>() != null ? 1 : 0;
                    found += script.GetComponent<Transform>() != null ? 1 : 0;
                    found += script.GetComponent<NeedsNothing>() != null ? 1 : 0;
                }
            };
            lookups();  // compiled and initialised first
            long before = GC.GetAllocatedBytesForCurrentThread();
            lookups();
            long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
            Assert.AreEqual(0L, bytes, "bytes allocated by 4000 typed lookups");
            Assert.AreEqual(4000, found);
        }

        [Test]
        public void TypedGetComponentOnADestroyedReceiverThrows()
        {
            var go = new GameObject("doomed");
            Transform transform = go.transform;
            Object.DestroyImmediate(go);
            Assert.Throws<NullReferenceException>(() => transform.GetComponent<Transform>());
            Assert.Throws<NullReferenceException>(() => go.GetComponent<Transform>());
            Assert.Throws<NullReferenceException>(() => transform.GetComponents(typeof(Transform)));
        }

        // root (PlainScript) > child, inactive (PlainScript) > grandchild
        // (PlainScript, PingableScript).
        static GameObject MakeHierarchy(out GameObject child, out GameObject grandchild)
        {
            var root = new GameObject("root");
            child = new GameObject("child");
            grandchild = new GameObject("grandchild");
            root.AddComponent<PlainScript>();
            child.AddComponent<PlainScript>();
            grandchild.AddComponent<PlainScript>();
            grandchild.AddComponent<PingableScript>();
            child.transform.SetParent(root.transform);
            grandchild.transform.SetParent(child.transform);
            child.SetActive(false);
            return root;
        }

        [Test]
        public void ArraySearchesSkipInactiveGameObjectsUnlessAskedAndGiveEmptyArrays()
        {
            GameObject child, grandchild;
            GameObject root = MakeHierarchy(out child, out grandchild);
            Component rootScript = root.GetComponent<PlainScript>();

            Component[] none = rootScript.GetComponents(typeof(PingableScript));
            Assert.IsNotNull(none);
            Assert.AreEqual(0, none.Length);
            Assert.AreEqual(0, root.GetComponents<PingableScript>().Length);
            Assert.AreEqual(2, root.GetComponents(typeof(Component)).Length, "Transform and script");

            Assert.AreEqual(1, root.GetComponentsInChildren(typeof(PlainScript)).Length);
            Assert.AreEqual(3, rootScript.GetComponentsInChildren(typeof(PlainScript), true).Length);
            PlainScript[] typed = rootScript.GetComponentsInChildren<PlainScript>(true);
            Assert.AreEqual(3, typed.Length);
            Assert.AreSame(root.GetComponent<PlainScript>(), typed[0], "search order starts at the game object");
            Assert.AreEqual(typeof(Component[]), root.GetComponentsInChildren(typeof(PlainScript), true).GetType());

            Assert.IsNull(rootScript.GetComponentInChildren<PingableScript>());
            Assert.AreSame(grandchild.GetComponent<PingableScript>(), rootScript.GetComponentInChildren<PingableScript>(true));
            Assert.AreSame(grandchild.GetComponent<PingableScript>(), root.GetComponentInChildren(typeof(IPingable), true));

            Component grandScript = grandchild.GetComponent<PlainScript>();
            PlainScript[] activeUpwards = grandScript.GetComponentsInParent<PlainScript>();
            Assert.AreEqual(1, activeUpwards.Length, "the inactive child and grandchild skipped");
            Assert.AreSame(rootScript, activeUpwards[0]);
            PlainScript[] upwards = grandScript.GetComponentsInParent<PlainScript>(true);
            Assert.AreEqual(3, upwards.Length);
            Assert.AreSame(grandScript, upwards[0]);
            Assert.AreSame(rootScript, upwards[2]);
            Assert.AreSame(rootScript, rootScript.GetComponentInParent<PlainScript>());
            Assert.AreSame(rootScript, rootScript.GetComponentInParent(typeof(MonoBehaviour)));
        }

        [Test]
        public void ListFormsFillTheCallersList()
        {
            GameObject child, grandchild;
            GameObject root = MakeHierarchy(out child, out grandchild);
            Component rootScript = root.GetComponent<PlainScript>();

            var scripts = new List<PlainScript>();
            root.GetComponentsInChildren<PlainScript>(true, scripts);
            Assert.AreEqual(3, scripts.Count);
            rootScript.GetComponentsInChildren<PlainScript>(scripts);
            Assert.AreEqual(1, scripts.Count, "refilled, inactive skipped");
            grandchild.GetComponentsInParent<PlainScript>(true, scripts);
            Assert.AreEqual(3, scripts.Count);

            var components = new List<Component>();
            rootScript.GetComponents(typeof(Component), components);
            Assert.AreEqual(2, components.Count);
            var pingables = new List<IPingable>();
            grandchild.GetComponents<IPingable>(pingables);
            Assert.AreEqual(1, pingables.Count);
        }

        [Test]
        public void AddComponentGivesTheTypedComponentOrNullWithAWarning()
        {
            var go = new GameObject("adder");
            PlainScript added = go.AddComponent<PlainScript>();
            Assert.IsNotNull(added);
            Assert.AreSame(go, added.gameObject);

            Component none = null;
            LoggedEntry warning = TestLog.Single(() => none = go.AddComponent(null));
            Assert.IsNull(none);
            Assert.AreEqual("AddComponent asking for invalid type", warning.message);
            Assert.AreEqual(2, warning.type);
        }

        [Test]
        public void ConstructorsMakeBoundGameObjectsWithATransform()
        {
            var named = new GameObject("Made");
            Assert.AreEqual("Made", named.name);
            Assert.IsTrue(TestObjects.IsAlive(named.GetInstanceID()));
            Assert.AreSame(named, named.transform.gameObject);
            Assert.AreEqual(Vector3.zero, named.transform.position);
            Assert.AreEqual("New Game Object", new GameObject().name);
        }

        [Test]
        public void AComponentsTagIsItsGameObjectsTag()
        {
            var go = new GameObject("tagged");
            Component script = go.AddComponent<PlainScript>();
            Assert.AreEqual("Untagged", script.tag);
            script.tag = "Player";
            Assert.AreEqual("Player", go.tag);
            go.tag = "Finish";
            Assert.AreEqual("Finish", script.tag);
            Assert.IsTrue(script.CompareTag("Finish"));
        }

        [Test]
        public void MessagesWithoutAReceiverLogNothingWhateverTheOptions()
        {
            var go = new GameObject("silent");
            Component script = go.AddComponent<PlainScript>();
            List<LoggedEntry> entries = TestLog.During(() =>
            {
                script.SendMessage("Nobody");
                script.SendMessage("Nobody", 1);
                script.SendMessage("Nobody", SendMessageOptions.DontRequireReceiver);
                script.SendMessage("Nobody", null, SendMessageOptions.RequireReceiver);
                script.SendMessageUpwards("Nobody");
                script.SendMessageUpwards("Nobody", 1);
                script.SendMessageUpwards("Nobody", SendMessageOptions.DontRequireReceiver);
                script.BroadcastMessage("Nobody");
                script.BroadcastMessage("Nobody", 1);
                script.BroadcastMessage("Nobody", SendMessageOptions.DontRequireReceiver);
                go.SendMessage("Nobody");
                go.SendMessageUpwards("Nobody", 2);
                go.BroadcastMessage("Nobody", SendMessageOptions.RequireReceiver);
            });
            Assert.AreEqual(0, entries.Count, entries.Count > 0 ? entries[0].ToString() : null);
        }

        [Test]
        public void MessageOverloadsPassTheirValueOrNone()
        {
            var go = new GameObject("receiver");
            Component receiver = go.AddComponent<ByNameReceiver>();
            CallLog.Take();
            receiver.SendMessage("TakesInt", 5);
            go.SendMessage("NoArguments");
            receiver.BroadcastMessage("TakesInt", 6);
            go.SendMessageUpwards("NoArguments", SendMessageOptions.DontRequireReceiver);
            Assert.AreEqual("int 5 none int 6 none", CallLog.Take());
        }
    }
}
