using System;

namespace TavixEngine.Tests
{
    public class TransformBindingTests
    {
        static Transform NewTransform(string name)
        {
            return TestObjects.NewGameObject(name).transform;
        }

        static Vector3 LocalPosition(Transform t) { Vector3 v; t.INTERNAL_get_localPosition(out v); return v; }
        static Vector3 Position(Transform t) { Vector3 v; t.INTERNAL_get_position(out v); return v; }
        static Vector3 LocalScale(Transform t) { Vector3 v; t.INTERNAL_get_localScale(out v); return v; }
        static Vector3 LocalEuler(Transform t) { Vector3 v; t.INTERNAL_get_localEulerAngles(out v); return v; }
        static Quaternion LocalRotation(Transform t) { Quaternion q; t.INTERNAL_get_localRotation(out q); return q; }
        static Quaternion Rotation(Transform t) { Quaternion q; t.INTERNAL_get_rotation(out q); return q; }
        static void SetLocalPosition(Transform t, Vector3 v) { t.INTERNAL_set_localPosition(ref v); }
        static void SetPosition(Transform t, Vector3 v) { t.INTERNAL_set_position(ref v); }
        static void SetLocalScale(Transform t, Vector3 v) { t.INTERNAL_set_localScale(ref v); }
        static void SetLocalEuler(Transform t, Vector3 v) { t.INTERNAL_set_localEulerAngles(ref v); }
        static void SetLocalRotation(Transform t, Quaternion q) { t.INTERNAL_set_localRotation(ref q); }
        static void SetRotation(Transform t, Quaternion q) { t.INTERNAL_set_rotation(ref q); }

        static void Near(float expected, float actual, string note)
        {
            if (Math.Abs(expected - actual) > 0.0005f)
                Assert.Fail(string.Format("{0}: expected {1}, was {2}", note, expected, actual));
        }

        static void Near(Vector3 expected, Vector3 actual, string note)
        {
            Near(expected.x, actual.x, note + ".x");
            Near(expected.y, actual.y, note + ".y");
            Near(expected.z, actual.z, note + ".z");
        }

        [Test]
        public void LocalPositionNotifiesOnlyWhenItChanges()
        {
            Transform t = NewTransform("moved");
            SetLocalPosition(t, new Vector3(1, 2, 3));
            TestObjects.TakeTransformChanged(t);
            SetLocalPosition(t, new Vector3(1, 2, 3));
            Assert.IsFalse(TestObjects.TakeTransformChanged(t), "same value");
            SetLocalPosition(t, new Vector3(1, 2, 4));
            Assert.IsTrue(TestObjects.TakeTransformChanged(t), "one component differs");
            Near(new Vector3(1, 2, 4), LocalPosition(t), "read back");
            SetLocalScale(t, new Vector3(2, 2, 2));
            Assert.IsTrue(TestObjects.TakeTransformChanged(t), "scale");
            SetLocalScale(t, new Vector3(2, 2, 2));
            Assert.IsFalse(TestObjects.TakeTransformChanged(t), "same scale");
            Near(new Vector3(2, 2, 2), LocalScale(t), "scale read back");
        }

        [Test]
        public void LocalRotationIsNormalisedBeforeItIsStored()
        {
            Transform t = NewTransform("turned");
            SetLocalRotation(t, new Quaternion(0, 0, 0, 0));
            Assert.AreEqual(new Quaternion(0, 0, 0, 1), LocalRotation(t));
            SetLocalRotation(t, new Quaternion(0, 0, 0, 2));
            Quaternion q = LocalRotation(t);
            Assert.AreEqual(0f, q.x);
            Assert.AreEqual(1f, q.w);
            SetRotation(t, new Quaternion(0, 0.70710677f, 0, 0.70710677f));
            Near(0.70710677f, Rotation(t).y, "world rotation");
        }

        [Test]
        public void LocalEulerAnglesReadBackInOneTurn()
        {
            Transform t = NewTransform("euler");
            SetLocalEuler(t, new Vector3(0, -90, 0));
            Near(new Vector3(0, 270, 0), LocalEuler(t), "-90");
            SetLocalEuler(t, new Vector3(0, 0, 720));
            Near(0f, LocalEuler(t).z % 360f, "720");
            SetLocalEuler(t, new Vector3(10, 20, 30));
            Near(new Vector3(10, 20, 30), LocalEuler(t), "order");
        }

        [Test]
        public void SetParentKeepsLocalOrWorldValues()
        {
            Transform parent = NewTransform("parent");
            SetLocalPosition(parent, new Vector3(10, 0, 0));
            SetLocalScale(parent, new Vector3(2, 2, 2));

            Transform keepsLocal = NewTransform("local");
            SetLocalPosition(keepsLocal, new Vector3(1, 0, 0));
            keepsLocal.SetParent(parent, false);
            Assert.AreSame(parent, keepsLocal.parentInternal);
            Near(new Vector3(1, 0, 0), LocalPosition(keepsLocal), "local kept");
            Near(new Vector3(12, 0, 0), Position(keepsLocal), "world moved");

            Transform keepsWorld = NewTransform("world");
            SetLocalPosition(keepsWorld, new Vector3(1, 0, 0));
            keepsWorld.SetParent(parent, true);
            Near(new Vector3(1, 0, 0), Position(keepsWorld), "world kept");
            Near(new Vector3(-4.5f, 0, 0), LocalPosition(keepsWorld), "local recomputed");

            Transform viaProperty = NewTransform("property");
            SetPosition(viaProperty, new Vector3(3, 0, 0));
            viaProperty.parentInternal = parent;
            Near(new Vector3(3, 0, 0), Position(viaProperty), "parentInternal keeps world");
            viaProperty.parentInternal = null;
            Assert.IsNull(viaProperty.parentInternal);
            Near(new Vector3(3, 0, 0), Position(viaProperty), "back to root");
        }

        [Test]
        public void ParentingUnderItsOwnChildChangesNothing()
        {
            Transform parent = NewTransform("parent");
            Transform child = NewTransform("child");
            child.SetParent(parent, false);
            parent.SetParent(child, true);
            Assert.IsNull(parent.parentInternal);
            Assert.AreSame(parent, child.parentInternal);
            parent.SetParent(parent, true);
            Assert.IsNull(parent.parentInternal);
        }

        [Test]
        public void ADestroyedParentMakesARoot()
        {
            Transform parent = NewTransform("parent");
            Transform gone = NewTransform("gone");
            Transform child = NewTransform("child");
            child.SetParent(parent, false);
            Object.DestroyImmediate(gone.gameObject);
            child.SetParent(gone, true);
            Assert.IsNull(child.parentInternal);
        }

        [Test]
        public void ChildrenAreCountedIndexedAndReordered()
        {
            Transform parent = NewTransform("parent");
            Transform a = NewTransform("a");
            Transform b = NewTransform("b");
            Assert.AreEqual("Transform child out of bounds",
                            Assert.Throws<TavixException>(() => parent.GetChild(0)).Message);
            a.SetParent(parent, false);
            b.SetParent(parent, false);
            Assert.AreEqual(2, parent.childCount);
            Assert.AreSame(a, parent.GetChild(0));
            Assert.AreSame(b, parent.GetChild(1));
            Assert.Throws<TavixException>(() => parent.GetChild(-1));
            Assert.Throws<TavixException>(() => parent.GetChild(2));
            b.SetAsFirstSibling();
            Assert.AreSame(b, parent.GetChild(0));
            Assert.AreSame(a, parent.GetChild(1));
            parent.SetAsFirstSibling();

            Assert.IsTrue(a.IsChildOf(parent));
            Assert.IsTrue(a.IsChildOf(a));
            Assert.IsFalse(parent.IsChildOf(a));
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => a.IsChildOf(null)).Message);
        }

        [Test]
        public void LookAtTurnsTowardsTheTargetAndIgnoresItsOwnPosition()
        {
            Transform t = NewTransform("looker");
            SetLocalEuler(t, new Vector3(0, 30, 0));
            Quaternion before = LocalRotation(t);
            Vector3 here = Position(t);
            Vector3 up = new Vector3(0, 1, 0);
            Transform.INTERNAL_CALL_LookAt(t, ref here, ref up);
            Assert.AreEqual(before, LocalRotation(t));

            Vector3 right = new Vector3(5, 0, 0);
            Transform.INTERNAL_CALL_LookAt(t, ref right, ref up);
            Near(new Vector3(0, 90, 0), LocalEuler(t), "looks along +x");

            // Up along the direction: the forward axis turns onto it.
            Vector3 above = new Vector3(0, 5, 0);
            Transform.INTERNAL_CALL_LookAt(t, ref above, ref up);
            Vector3 forward = new Vector3(0, 0, 1);
            Vector3 turned;
            Transform.INTERNAL_CALL_TransformDirection(t, ref forward, out turned);
            Near(new Vector3(0, 1, 0), turned, "forward onto up");
        }

        [Test]
        public void PointsConvertBetweenSpaces()
        {
            Transform t = NewTransform("space");
            SetLocalPosition(t, new Vector3(1, 2, 3));
            SetLocalScale(t, new Vector3(2, 0, 4));
            Vector3 local = new Vector3(1, 1, 1);
            Vector3 world;
            Transform.INTERNAL_CALL_TransformPoint(t, ref local, out world);
            Near(new Vector3(3, 2, 7), world, "TransformPoint");
            Vector3 back;
            Vector3 point = new Vector3(3, 5, 7);
            Transform.INTERNAL_CALL_InverseTransformPoint(t, ref point, out back);
            Near(new Vector3(1, 0, 1), back, "zero scale axis gives 0");

            SetLocalScale(t, new Vector3(2, 2, 2));
            Matrix4x4 worldToLocal;
            t.INTERNAL_get_worldToLocalMatrix(out worldToLocal);
            Near(0.5f, worldToLocal.m00, "scale x");
            Near(-0.5f, worldToLocal.m03, "translation x");
        }

        [Test]
        public void DestroyedReceiversThrowWithAnEmptyMessage()
        {
            Transform t = NewTransform("doomed");
            Object.DestroyImmediate(t.gameObject);
            Vector3 v = new Vector3();
            Quaternion q = new Quaternion(0, 0, 0, 1);
            Action[] calls =
            {
                () => t.INTERNAL_get_position(out v), () => t.INTERNAL_set_position(ref v),
                () => t.INTERNAL_get_localPosition(out v), () => t.INTERNAL_set_localPosition(ref v),
                () => t.INTERNAL_get_localEulerAngles(out v), () => t.INTERNAL_set_localEulerAngles(ref v),
                () => t.INTERNAL_get_rotation(out q), () => t.INTERNAL_set_rotation(ref q),
                () => t.INTERNAL_get_localRotation(out q), () => t.INTERNAL_set_localRotation(ref q),
                () => t.INTERNAL_get_localScale(out v), () => t.INTERNAL_set_localScale(ref v),
                () => { Matrix4x4 m; t.INTERNAL_get_worldToLocalMatrix(out m); },
                () => Transform.INTERNAL_CALL_LookAt(t, ref v, ref v),
                () => Transform.INTERNAL_CALL_TransformDirection(t, ref v, out v),
                () => Transform.INTERNAL_CALL_TransformPoint(t, ref v, out v),
                () => Transform.INTERNAL_CALL_InverseTransformPoint(t, ref v, out v),
                () => { Transform p = t.parentInternal; }, () => t.parentInternal = null,
                () => t.SetParent(null, true), () => { int c = t.childCount; }, () => t.GetChild(0),
                () => t.SetAsFirstSibling(), () => t.IsChildOf(t),
            };
            for (int i = 0; i < calls.Length; ++i)
                Assert.AreEqual("", Assert.Throws<NullReferenceException>(calls[i], "call " + i).Message);
        }
    }
}
