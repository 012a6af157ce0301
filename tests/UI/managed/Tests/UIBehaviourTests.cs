using System.Collections.Generic;

namespace TavixEngine.Tests
{
    public class UIBehaviourTests
    {
        [Test]
        public void IsActiveNeedsTheComponentEnabledAndItsObjectActive()
        {
            var go = new GameObject("ui");
            var behaviour = go.AddComponent<PlainUIBehaviour>();
            Assert.IsTrue(behaviour.IsActive(), "enabled on an active object");
            go.SetActive(false);
            Assert.IsFalse(behaviour.IsActive(), "enabled on an inactive object");
            go.SetActive(true);
            behaviour.enabled = false;
            Assert.IsFalse(behaviour.IsActive(), "disabled on an active object");
        }

        [Test]
        public void TheUIMessagesReachTheMostDerivedOverrides()
        {
            var go = new GameObject("ui");
            var recorder = go.AddComponent<DerivedMessageRecorder>();
            Transform parent = new GameObject("parent").transform;

            go.transform.SetParent(parent, true);
            foreach (string message in new[] { "OnCanvasGroupChanged", "OnCanvasHierarchyChanged", "OnRectTransformDimensionsChange" })
                Assert.IsTrue(UITestHost.SendEngineMessage(go, message), message);

            var expected = new List<string>
            {
                "OnBeforeTransformParentChanged", "OnTransformParentChanged",
                "Derived.OnCanvasGroupChanged", "OnCanvasGroupChanged",
                "OnCanvasHierarchyChanged", "OnRectTransformDimensionsChange"
            };
            Assert.AreEqual(string.Join(", ", expected), string.Join(", ", recorder.calls));
        }

        [Test]
        public void TheDefaultsOfTheMessagesDoNothing()
        {
            var go = new GameObject("ui");
            go.AddComponent<PlainUIBehaviour>();
            go.transform.SetParent(new GameObject("parent").transform, true);
            var entries = TestLog.During(() =>
            {
                UITestHost.SendEngineMessage(go, "OnCanvasGroupChanged");
                UITestHost.SendEngineMessage(go, "OnCanvasHierarchyChanged");
                UITestHost.Step(1, 0.016f);
            });
            Assert.AreEqual(0, entries.Count, "nothing logged");
        }
    }
}
