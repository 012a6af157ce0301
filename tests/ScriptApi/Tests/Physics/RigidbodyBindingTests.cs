using System;

namespace TavixEngine.Tests
{
    // The Rigidbody calls on real bodies. Each test works far from the
    // others' objects (x of its own), as objects of earlier tests stay.
    public class RigidbodyBindingTests
    {
        static Rigidbody NewBody(string name, Vector3 at)
        {
            GameObject go = TestObjects.NewGameObject(name);
            go.transform.position = at;
            return (Rigidbody)TestObjects.AddComponent(go, typeof(Rigidbody));
        }

        [Test]
        public void GravityVelocityAndMovesReachTheBody()
        {
            TestPhysics3D.Begin();
            Rigidbody body = NewBody("falling", new Vector3(3000f, 10f, 0f));
            Assert.IsTrue(body.useGravity);
            Assert.IsFalse(body.isKinematic);
            Assert.AreEqual(new Vector3(3000f, 10f, 0f), body.position);
            TestPhysics3D.Step();
            Assert.IsTrue(body.position.y < 10f, "it falls: " + body.position.y);
            Assert.AreEqual(body.position, body.transform.position);

            body.useGravity = false;
            Assert.IsFalse(body.useGravity);
            body.velocity = new Vector3(50f, 0f, 0f);
            float before = body.position.x;
            TestPhysics3D.Step();
            Assert.IsTrue(Mathf.Abs(body.position.x - before - 1f) < 1e-3f, "one step at 50: " + body.position.x);

            body.MovePosition(new Vector3(3010f, 5f, 0f));
            Assert.AreEqual(new Vector3(3010f, 5f, 0f), body.position, "a dynamic body moves at once");
            body.isKinematic = true;
            Assert.IsTrue(body.isKinematic);
            body.MovePosition(new Vector3(3020f, 5f, 0f));
            Assert.AreEqual(new Vector3(3010f, 5f, 0f), body.position, "a kinematic body moves with the step");
            TestPhysics3D.Step();
            Assert.IsTrue((body.position - new Vector3(3020f, 5f, 0f)).magnitude < 1e-3f, "at its target");
            Assert.IsTrue((body.transform.position - new Vector3(3020f, 5f, 0f)).magnitude < 1e-3f, "and written back");
            body.freezeRotation = true;
            body.isKinematic = false;
            Assert.IsFalse(body.isKinematic);
        }

        [Test]
        public void ADestroyedRigidbodyRaisesNullReference()
        {
            TestPhysics3D.Begin();
            Rigidbody body = NewBody("gone", new Vector3(3100f, 0f, 0f));
            Object.DestroyImmediate(body.gameObject);
            NullReferenceException e = Assert.Throws<NullReferenceException>(() => body.useGravity = true);
            Assert.AreEqual("", e.Message);
            Assert.Throws<NullReferenceException>(() => { bool k = body.isKinematic; });
            Assert.Throws<NullReferenceException>(() => body.freezeRotation = true);
            Assert.Throws<NullReferenceException>(() => body.MovePosition(Vector3.zero));
            Assert.Throws<NullReferenceException>(() => { Vector3 p = body.position; });
        }
    }
}
