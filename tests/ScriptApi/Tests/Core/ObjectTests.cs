using System;

namespace TavixEngine.Tests
{
    public class ObjectTests
    {
        static GameObject Destroyed(string name)
        {
            GameObject go = TestObjects.NewGameObject(name);
            Object.DestroyImmediate(go);
            return go;
        }

        [Test]
        public void DestroyedObjectIsNullAndFalseButKeepsItsReference()
        {
            GameObject go = TestObjects.NewGameObject("doomed");
            Assert.IsFalse(go == null);
            Assert.IsTrue(go != null);
            Assert.IsTrue(go);
            Assert.IsFalse(go.Equals(null));

            Object.DestroyImmediate(go);
            Assert.IsNotNull(go);
            Assert.IsTrue(go == null, "==");
            Assert.IsFalse(go != null, "!=");
            Assert.IsTrue(null == go, "== reversed");
            Assert.IsFalse(go, "bool");
            Assert.IsTrue(!go, "!");
            Assert.IsTrue(go.Equals(null), "Equals(null)");
            Assert.IsTrue(go.Equals("not an engine object"), "Equals(other)");
            Assert.AreEqual(go.GetInstanceID(), go.GetHashCode());
#pragma warning disable 1718
            Assert.IsTrue(go == go, "itself");
#pragma warning restore 1718
        }

        [Test]
        public void BoundMembersOfADestroyedObjectThrowWithAnEmptyMessage()
        {
            GameObject go = Destroyed("doomed");
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => { string name = go.name; }).Message);
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => go.name = "x").Message);
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => { HideFlags flags = go.hideFlags; }).Message);
            Assert.AreEqual("null", go.ToString());
        }

        [Test]
        public void WrappersAreEqualExactlyWhenTheirInstanceIDsAre()
        {
            GameObject a = TestObjects.NewGameObject("a");
            GameObject b = TestObjects.NewGameObject("b");
            Object nothing = null;
            Assert.IsFalse(a == b);
            Assert.IsTrue(a != b);
            Assert.IsFalse(a.Equals(b));
            Assert.IsTrue(a == TestObjects.WrapperOf(a.GetInstanceID()));
            Assert.IsTrue(nothing == null);
            Assert.IsFalse(a.Equals(nothing));
            Assert.AreEqual(a.GetInstanceID(), a.GetHashCode());
        }

        [Test]
        public void DestroyAcceptsNull()
        {
            int before = TestObjects.CountLiveObjects();
            Object.Destroy(null);
            Object.Destroy(null, 1f);
            Object.DestroyObject(null);
            Object.DestroyImmediate(null);
            Object.DestroyImmediate(null, true);
            Assert.AreEqual(before, TestObjects.CountLiveObjects());
        }

        [Test]
        public void InstantiateRefusesNullAndCreatesNothing()
        {
            int before = TestObjects.CountLiveObjects();
            Assert.Throws<ArgumentException>(() => Object.Instantiate(null));
            Assert.Throws<ArgumentException>(() => Object.Instantiate<GameObject>(null));
            Assert.Throws<ArgumentException>(() => Object.Instantiate(null, new Vector3(), new Quaternion { w = 1 }));
            Assert.AreEqual(before, TestObjects.CountLiveObjects());
        }

        [Test]
        public void InstantiatingADestroyedObjectThrowsAndCreatesNothing()
        {
            GameObject go = Destroyed("gone");
            int before = TestObjects.CountLiveObjects();
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => Object.Instantiate(go)).Message);
            Assert.AreEqual(before, TestObjects.CountLiveObjects());
        }

        [Test]
        public void CloneIsANewObjectNamedAfterItsSource()
        {
            GameObject original = TestObjects.NewGameObject("Hero");
            GameObject copy = Object.Instantiate<GameObject>(original);
            Assert.IsTrue(copy != original);
            Assert.AreEqual("Hero(Clone)", copy.name);
            Assert.AreEqual("Hero", original.name);
            Assert.AreEqual("Hero(Clone)(Clone)", Object.Instantiate(copy).name);
            Assert.IsTrue(TestObjects.IsAlive(copy.GetInstanceID()));
        }

        [Test]
        public void PositionedCloneIsPlacedInTheWorld()
        {
            GameObject original = TestObjects.NewGameObject("Placed");
            var position = new Vector3 { x = 1, y = 2, z = 3 };
            var rotation = new Quaternion { w = 1 };
            var copy = (GameObject)Object.Instantiate(original, position, rotation);
            Vector3 placed = TestObjects.GetWorldPosition(copy);
            Assert.AreEqual(1f, placed.x);
            Assert.AreEqual(2f, placed.y);
            Assert.AreEqual(3f, placed.z);
            Assert.AreEqual(0f, TestObjects.GetWorldPosition(original).x);
        }

        [Test]
        public void NameAndHideFlagsReachTheEngineObject()
        {
            GameObject go = TestObjects.NewGameObject("before");
            go.name = "after";
            Assert.AreEqual("after", go.name);
            go.name = null;
            Assert.AreEqual("", go.name);
            go.name = "Grüße";
            Assert.AreEqual("Grüße (TavixEngine.GameObject)", go.ToString());

            go.hideFlags = (HideFlags)61;
            Assert.AreEqual((HideFlags)61, go.hideFlags);
            // Six bits are kept.
            go.hideFlags = (HideFlags)(64 | 5);
            Assert.AreEqual((HideFlags)5, go.hideFlags);
        }

        [Test]
        public void ScriptComponentsNameTheirScriptClass()
        {
            GameObject go = TestObjects.NewGameObject("holder");
            Component script = TestObjects.AddComponent(go, typeof(NeedsNothing));
            Assert.AreEqual("holder (TavixEngine.Tests.NeedsNothing)", script.ToString());
            Assert.AreEqual("holder", script.name);
        }

        [Test]
        public void FindsLiveObjectsOfAType()
        {
            GameObject go = TestObjects.NewGameObject("findable");
            GameObject[] found = Object.FindObjectsOfType<GameObject>();
            Assert.IsTrue(Array.IndexOf(found, go) >= 0, "FindObjectsOfType<T>");
            Assert.IsTrue(Array.IndexOf(Object.FindSceneObjectsOfType(typeof(GameObject)), go) >= 0, "FindSceneObjectsOfType");
            Assert.IsTrue(Object.FindObjectOfType<GameObject>() != null, "FindObjectOfType<T>");

            // Hide flag 4 hides it from every search.
            go.hideFlags = (HideFlags)4;
            Assert.IsTrue(Array.IndexOf(Object.FindObjectsOfType<GameObject>(), go) < 0, "hidden");
            Assert.IsTrue(Array.IndexOf(Object.FindObjectsOfTypeIncludingAssets(typeof(GameObject)), go) < 0, "hidden, assets");

            // Inactive game objects are found only with the assets.
            go.hideFlags = 0;
            TestObjects.SetActive(go, false);
            Assert.IsTrue(Array.IndexOf(Object.FindObjectsOfType(typeof(GameObject)), go) < 0, "inactive");
            Assert.IsTrue(Array.IndexOf(Object.FindObjectsOfTypeIncludingAssets(typeof(GameObject)), go) >= 0, "inactive, assets");
        }

        [Test]
        public void FindingATypeWithoutInstancesGivesNullOrAnEmptyArray()
        {
            Assert.IsNull(Object.FindObjectOfType(typeof(Camera)));
            Assert.IsNull(Object.FindObjectOfType<Camera>());
            Camera[] cameras = Object.FindObjectsOfType<Camera>();
            Assert.IsNotNull(cameras);
            Assert.AreEqual(0, cameras.Length);
        }

        [Test]
        public void FindingATypeThatIsNoEngineObjectGivesNull()
        {
            Assert.IsNull(Object.FindObjectsOfType(typeof(string)));
            Assert.IsNull(Object.FindObjectOfType(typeof(string)));
            Assert.IsNull(Object.FindObjectsOfType(null));
        }

        [Test]
        public void ObjectsExistByInstanceID()
        {
            GameObject go = TestObjects.NewGameObject("exists");
            int id = go.GetInstanceID();
            Assert.IsTrue(Object.DoesObjectWithInstanceIDExist(id));
            Assert.IsFalse(Object.DoesObjectWithInstanceIDExist(0));
            Object.DestroyImmediate(go);
            Assert.IsFalse(Object.DoesObjectWithInstanceIDExist(id));
        }

        [Test]
        public void DontDestroyOnLoadKeepsRootGameObjectsAndIgnoresNull()
        {
            GameObject go = TestObjects.NewGameObject("kept");
            Object.DontDestroyOnLoad(go);
            Assert.IsTrue(TestObjects.IsKeptAcrossLoads(go));

            int kept = TestObjects.CountKeptAcrossLoads();
            Object.DontDestroyOnLoad(null);
            Object.DontDestroyOnLoad(Destroyed("gone"));
            Assert.AreEqual(kept, TestObjects.CountKeptAcrossLoads());
        }
    }
}
