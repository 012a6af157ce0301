using System;

namespace TavixEngine.Tests
{
    public class GameObjectBindingTests
    {
        // The managed callers' result slot: the component, then the address
        // just past it that the binding is given.
        struct FastPathSlot
        {
            public Component value;
            public IntPtr end;
        }

        static unsafe Component FastPath(GameObject go, Type type)
        {
            var slot = new FastPathSlot { value = go.transform };
            go.GetComponentFastPath(type, new IntPtr(&slot.end));
            return slot.value;
        }

        static unsafe Component FastPath(Component component, Type type, out bool threw)
        {
            var slot = new FastPathSlot { value = component };
            threw = false;
            try
            {
                component.GetComponentFastPath(type, new IntPtr(&slot.end));
            }
            catch (NullReferenceException)
            {
                threw = true;
            }
            return slot.value;
        }

        [Test]
        public void FastPathWritesTheFirstMatchOrNullIntoTheSlot()
        {
            GameObject go = TestObjects.NewGameObject("fast");
            Component script = TestObjects.AddComponent(go, typeof(NeedsNothing));
            Assert.AreSame(go.transform, FastPath(go, typeof(Transform)));
            Assert.AreSame(go.transform, FastPath(go, typeof(Component)));
            Assert.AreSame(script, FastPath(go, typeof(NeedsNothing)));
            Assert.IsNull(FastPath(go, typeof(WithOnGUI)));
            bool threw;
            Assert.AreSame(script, FastPath(go.transform, typeof(MonoBehaviour), out threw));
            Assert.IsFalse(threw);

            Transform transform = go.transform;
            Object.DestroyImmediate(go);
            Assert.IsNull(FastPath(transform, typeof(Transform), out threw));
            Assert.IsTrue(threw, "destroyed receiver");
        }

        static GameObject Created(string name)
        {
            return new GameObject(name);
        }

        [Test]
        public void CreatedGameObjectsAreBoundAndCarryATransform()
        {
            GameObject named = Created("Made");
            Assert.AreEqual("Made", named.name);
            Assert.IsTrue(TestObjects.IsAlive(named.GetInstanceID()));
            Assert.IsNotNull(named.transform);
            Assert.AreSame(named, named.transform.gameObject);
            Assert.AreEqual("New Game Object", Created(null).name);
            Assert.AreEqual("", Created("").name);
        }

        [Test]
        public void TransformIsTheSameWrapperFromTheGameObjectAndItsComponents()
        {
            GameObject go = TestObjects.NewGameObject("holder");
            Transform transform = go.transform;
            Assert.AreSame(transform, go.transform);
            Assert.AreSame(transform, transform.transform);
            Component script = TestObjects.AddComponent(go, typeof(NeedsNothing));
            Assert.AreSame(transform, script.transform);
            Assert.AreSame(go, script.gameObject);
        }

        [Test]
        public void ActivationReadsOwnFlagAndHierarchy()
        {
            GameObject parent = TestObjects.NewGameObject("parent");
            GameObject child = TestObjects.NewGameObject("child");
            child.transform.SetParent(parent.transform, false);
            Assert.IsTrue(child.activeSelf);
            Assert.IsTrue(child.activeInHierarchy);
            parent.SetActive(false);
            Assert.IsFalse(parent.activeSelf);
            Assert.IsTrue(child.activeSelf);
            Assert.IsFalse(child.activeInHierarchy);
            parent.SetActive(true);
            Assert.IsTrue(child.activeInHierarchy);
        }

        [Test]
        public void LayersOutsideTheRangeKeepTheLayer()
        {
            GameObject go = TestObjects.NewGameObject("layered");
            Assert.AreEqual(0, go.layer);
            go.layer = 31;
            Assert.AreEqual(31, go.layer);
            go.layer = 32;
            Assert.AreEqual(31, go.layer);
            go.layer = -1;
            Assert.AreEqual(31, go.layer);
        }

        [Test]
        public void TagsAreSetComparedAndRefused()
        {
            GameObject go = TestObjects.NewGameObject("tagged");
            Assert.AreEqual("Untagged", go.tag);
            Assert.IsTrue(go.transform.CompareTag("Untagged"));
            go.tag = "MainCamera";
            Assert.AreEqual("MainCamera", go.tag);
            Assert.IsTrue(go.transform.CompareTag("MainCamera"));
            Assert.IsFalse(go.transform.CompareTag("Untagged"));

            Assert.AreEqual("Tag: tag name is null.",
                            Assert.Throws<NullReferenceException>(() => go.transform.CompareTag(null)).Message);
            Assert.AreEqual("Tag: NoSuchTag is not defined.",
                            Assert.Throws<TavixException>(() => go.transform.CompareTag("NoSuchTag")).Message);
            Assert.Throws<NullReferenceException>(() => go.tag = null);
            Assert.Throws<TavixException>(() => go.tag = "NoSuchTag");
            Assert.AreEqual("MainCamera", go.tag);
        }

        [Test]
        public void FindTakesWholeNamesAlongAPath()
        {
            GameObject root = TestObjects.NewGameObject("FindRoot");
            GameObject child = TestObjects.NewGameObject("Leaf");
            child.transform.SetParent(root.transform, false);
            Assert.AreSame(root, GameObject.Find("FindRoot"));
            Assert.AreSame(child, GameObject.Find("/FindRoot/Leaf"));
            Assert.AreSame(child, GameObject.Find("Leaf"));
            Assert.IsNull(GameObject.Find("/Leaf"));
            Assert.IsNull(GameObject.Find("FindRo"));
            Assert.IsNull(GameObject.Find(""));
            Assert.IsNull(GameObject.Find(null));
            root.SetActive(false);
            Assert.IsNull(GameObject.Find("FindRoot"));
        }

        [Test]
        public void AddComponentWithTypeReturnsTheNewComponent()
        {
            GameObject go = TestObjects.NewGameObject("adder");
            Component script = go.Internal_AddComponentWithType(typeof(NeedsNothing));
            Assert.IsTrue(script is NeedsNothing);
            Assert.AreSame(go, script.gameObject);
            Assert.IsNull(go.Internal_AddComponentWithType(null));
        }

        [Test]
        public void BehaviourEnabledFollowsTheGameObjectsActivation()
        {
            GameObject go = TestObjects.NewGameObject("behaving");
            var script = (Behaviour)TestObjects.AddComponent(go, typeof(NeedsNothing));
            Assert.IsTrue(script.enabled);
            Assert.IsTrue(script.isActiveAndEnabled);
            script.enabled = false;
            Assert.IsFalse(script.enabled);
            Assert.IsFalse(script.isActiveAndEnabled);
            script.enabled = true;
            go.SetActive(false);
            Assert.IsTrue(script.enabled);
            Assert.IsFalse(script.isActiveAndEnabled);
        }

        [Test]
        public void DestroyedReceiversThrowWithAnEmptyMessage()
        {
            GameObject go = TestObjects.NewGameObject("doomed");
            Transform transform = go.transform;
            var script = (Behaviour)TestObjects.AddComponent(go, typeof(NeedsNothing));
            Object.DestroyImmediate(go);
            Action[] calls =
            {
                () => { Transform t = go.transform; },
                () => { int l = go.layer; },
                () => go.layer = 1,
                () => { bool a = go.activeSelf; },
                () => { bool a = go.activeInHierarchy; },
                () => go.SetActive(true),
                () => { string t = go.tag; },
                () => go.tag = "Untagged",
                () => go.Internal_AddComponentWithType(typeof(NeedsNothing)),
                () => { Transform t = transform.transform; },
                () => { GameObject g = transform.gameObject; },
                () => transform.CompareTag(null),
                () => { bool e = script.enabled; },
                () => script.enabled = true,
                () => { bool e = script.isActiveAndEnabled; },
            };
            for (int i = 0; i < calls.Length; ++i)
                Assert.AreEqual("", Assert.Throws<NullReferenceException>(calls[i], "call " + i).Message);
        }
    }
}
