using System;
using System.Collections;
using System.Collections.Generic;

namespace TavixEngine.Tests
{
    // Transform's script side: derived properties, relative moves and turns,
    // LookAt of a target, the child enumeration, the RectTransform warning.
    public class TransformTests
    {
        static void Near(Vector3 expected, Vector3 actual, string note)
        {
            if ((expected - actual).magnitude > 0.0005f)
                Assert.Fail(string.Format("{0}: expected {1}, was {2}", note, expected, actual));
        }

        static void SameRotation(Quaternion expected, Quaternion actual, string note)
        {
            if (Math.Abs(Quaternion.Dot(expected, actual)) < 0.99999f)
                Assert.Fail(string.Format("{0}: expected {1}, was {2}", note, expected, actual));
        }

        [Test]
        public void FourQuarterTurnsAboutOwnAxesReturnToTheStart()
        {
            Transform t = new GameObject("turner").transform;
            Quaternion start = Quaternion.Euler(10, 20, 30);
            t.localRotation = start;
            for (int i = 0; i < 4; ++i)
                t.Rotate(new Vector3(0, 90, 0));
            SameRotation(start, t.localRotation, "after four turns");

            t.Rotate(0, 90, 0);
            SameRotation(start * Quaternion.Euler(0, 90, 0), t.localRotation, "three floats: own axes");
            t.localRotation = start;
            t.Rotate(0, 90, 0, Space.Self);
            SameRotation(start * Quaternion.Euler(0, 90, 0), t.localRotation, "three floats with Self");
        }

        [Test]
        public void WorldSpaceTurnsAboutTheWorldAxesUnderARotatedParent()
        {
            Transform parent = new GameObject("parent").transform;
            Transform t = new GameObject("child").transform;
            t.SetParent(parent);
            parent.rotation = Quaternion.Euler(0, 0, 90);
            Quaternion start = t.rotation;
            t.Rotate(new Vector3(30, 0, 0), Space.World);
            SameRotation(Quaternion.Euler(30, 0, 0) * start, t.rotation, "vector form");
            t.rotation = start;
            t.Rotate(30, 0, 0, Space.World);
            SameRotation(Quaternion.Euler(30, 0, 0) * start, t.rotation, "three floats");
        }

        [Test]
        public void TranslateMovesAlongOwnAxesUnscaledOrAlongTheWorlds()
        {
            Transform t = new GameObject("mover").transform;
            t.rotation = Quaternion.Euler(0, 90, 0);
            t.localScale = new Vector3(3, 3, 3);
            t.Translate(new Vector3(1, 0, 0));
            Near(new Vector3(0, 0, -1), t.position, "own x is world -z");
            t.Translate(0, 0, 2);
            Near(new Vector3(2, 0, -1), t.position, "own z is world x");
            t.Translate(new Vector3(1, 0, 0), Space.World);
            Near(new Vector3(3, 0, -1), t.position, "world");
            t.Translate(0, 1, 0, Space.World);
            Near(new Vector3(3, 1, -1), t.position, "world, three floats");
        }

        [Test]
        public void EulerAnglesAndAxesFollowTheWorldRotation()
        {
            Transform parent = new GameObject("parent").transform;
            Transform t = new GameObject("child").transform;
            t.SetParent(parent);
            parent.eulerAngles = new Vector3(0, 45, 0);
            t.localEulerAngles = new Vector3(0, 45, 0);
            Near(new Vector3(0, 90, 0), t.eulerAngles, "world Euler angles");
            Near(new Vector3(1, 0, 0), t.forward, "forward");
            Near(new Vector3(0, 0, -1), t.right, "right");
            Near(new Vector3(0, 1, 0), t.up, "up");
            t.eulerAngles = new Vector3(0, 180, 0);
            Near(new Vector3(0, 135, 0), t.localEulerAngles, "setting replaces the world rotation");
        }

        [Test]
        public void LookAtATargetTurnsTowardsItsPositionAndANullOrDestroyedOneDoesNothing()
        {
            Transform t = new GameObject("looker").transform;
            Transform target = new GameObject("target").transform;
            target.position = new Vector3(5, 0, 0);
            t.LookAt(target);
            Near(new Vector3(1, 0, 0), t.forward, "towards the target");
            t.LookAt(new Vector3(0, 0, -5));
            Near(new Vector3(0, 0, -1), t.forward, "towards a point");

            Quaternion before = t.rotation;
            t.LookAt((Transform)null);
            t.LookAt(null, Vector3.up);
            Object.DestroyImmediate(target.gameObject);
            t.LookAt(target, Vector3.up);
            Assert.AreEqual(before, t.rotation);
        }

        static List<string> Names(Transform t)
        {
            var names = new List<string>();
            foreach (Transform child in t)
                names.Add(child.name);
            return names;
        }

        [Test]
        public void EnumerationWalksTheChildrenReadingTheCountAtEveryStep()
        {
            Transform parent = new GameObject("parent").transform;
            Assert.AreEqual(0, Names(parent).Count, "no children");

            new GameObject("a").transform.SetParent(parent);
            new GameObject("b").transform.SetParent(parent);
            Assert.AreEqual("a b", string.Join(" ", Names(parent)));

            var walked = new List<string>();
            foreach (Transform child in parent)
            {
                walked.Add(child.name);
                if (walked.Count == 1)
                    new GameObject("added").transform.SetParent(parent);
            }
            Assert.AreEqual("a b added", string.Join(" ", walked));

            IEnumerator enumerator = parent.GetEnumerator();
            var before = Assert.Throws<TavixException>(() => { object unused = enumerator.Current; });
            Assert.AreEqual("Transform child out of bounds", before.Message);
            while (enumerator.MoveNext()) {}
            Assert.Throws<TavixException>(() => { object unused = enumerator.Current; }, "after the end");
            enumerator.Reset();
            Assert.IsTrue(enumerator.MoveNext());
            Assert.AreEqual("a", ((Transform)enumerator.Current).name);
        }

        [Test]
        public void ParentPropertyKeepsTheWorldPose()
        {
            Transform parent = new GameObject("parent").transform;
            Transform t = new GameObject("child").transform;
            parent.position = new Vector3(1, 2, 3);
            t.position = new Vector3(4, 4, 4);
            List<LoggedEntry> entries = TestLog.During(() => t.parent = parent);
            Assert.AreEqual(0, entries.Count, "no warning for a plain Transform");
            Assert.AreSame(parent, t.parent);
            Near(new Vector3(4, 4, 4), t.position, "world position kept");
            Near(new Vector3(3, 2, 1), t.localPosition, "local position");
            t.SetParent(null);
            Assert.IsNull(t.parent);
            Near(new Vector3(4, 4, 4), t.position, "back at the root");
        }

        [Test]
        public void SettingTheParentOfARectTransformWarnsOncePerCallAndStillReparents()
        {
            var go = new GameObject("rect");
            go.AddComponent<RectTransform>();
            var rect = go.transform as RectTransform;
            Assert.IsNotNull(rect, "the game object's transform became a RectTransform");
            Transform parent = new GameObject("parent").transform;
            LoggedEntry warning = TestLog.Single(() => rect.parent = parent);
            Assert.AreEqual(2, warning.type);
            Assert.AreEqual(rect.GetInstanceID(), warning.instanceID);
            Assert.AreSame(parent, rect.parent);
            Assert.AreEqual(1, TestLog.During(() => rect.parent = null).Count);
            Assert.IsNull(rect.parent);
        }

        [Test]
        public void AwakeningAndDestroyingARectTransformAskScriptsToReapplyDrivenProperties()
        {
            var heard = new List<RectTransform>();
            RectTransform.ReapplyDrivenProperties listener = driven => heard.Add(driven);
            RectTransform.reapplyDrivenProperties += listener;
            try
            {
                var go = new GameObject("driven");
                go.AddComponent<RectTransform>();
                var rect = go.transform as RectTransform;
                Assert.IsTrue(heard.Count >= 1, "awakened");
                foreach (RectTransform driven in heard)
                    Assert.AreSame(rect, driven);
                int awakened = heard.Count;
                Object.DestroyImmediate(go);
                Assert.IsTrue(heard.Count > awakened, "deactivated as it is destroyed");
            }
            finally
            {
                RectTransform.reapplyDrivenProperties -= listener;
            }
        }
    }
}
