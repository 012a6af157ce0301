using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class DestroyUtilityTests
    {
        [Test]
        public void AGameObjectLeavesItsParentAtOnceAndIsDestroyedAtTheFramesEnd()
        {
            Assert.IsTrue(Application.isPlaying, "the host plays");
            var parent = new GameObject("parent");
            var child = new GameObject("child");
            child.AddComponent<RectTransform>();
            child.transform.SetParent(parent.transform, true);
            var behaviour = child.AddComponent<PlainUIBehaviour>();
            Assert.AreEqual(1, parent.transform.childCount);

            LoggedEntry warning = TestLog.Single(() => DestroyUtility.Destroy(child));
            Assert.AreEqual(2, warning.type, "the rect transform's parent warning");
            Assert.AreEqual(0, parent.transform.childCount, "out of the hierarchy at once");
            Assert.IsFalse(behaviour.IsDestroyed(), "destroyed only at the frame's end");
            Assert.IsTrue(child != null);

            UITestHost.Step(1, 0.016f);
            Assert.IsTrue(behaviour.IsDestroyed(), "the held reference sees the destruction");
            Assert.IsTrue(child == null);
        }

        [Test]
        public void AComponentIsDestroyedWithoutTouchingTheHierarchy()
        {
            var parent = new GameObject("parent");
            var child = new GameObject("child");
            child.transform.SetParent(parent.transform, true);
            var behaviour = child.AddComponent<PlainUIBehaviour>();
            DestroyUtility.Destroy(behaviour);
            UITestHost.Step(1, 0.016f);
            Assert.IsTrue(behaviour.IsDestroyed());
            Assert.AreEqual(1, parent.transform.childCount);
        }

        [Test]
        public void NullAndDestroyedObjectsAreLeftAlone()
        {
            var go = new GameObject("gone");
            Object.DestroyImmediate(go);
            var entries = TestLog.During(() =>
            {
                DestroyUtility.Destroy(null);
                DestroyUtility.Destroy(go);
                DestroyUtility.DestroyImmediate(null);
                DestroyUtility.DestroyImmediate(go);
            });
            Assert.AreEqual(0, entries.Count);
        }

        [Test]
        public void DestroyImmediateOutsideTheEditorDefersTheDestruction()
        {
            Assert.IsFalse(Application.isEditor);
            var behaviour = new GameObject("ui").AddComponent<PlainUIBehaviour>();
            DestroyUtility.DestroyImmediate(behaviour);
            Assert.IsFalse(behaviour.IsDestroyed());
            UITestHost.Step(1, 0.016f);
            Assert.IsTrue(behaviour.IsDestroyed());
        }
    }
}
