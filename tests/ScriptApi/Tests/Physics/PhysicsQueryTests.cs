using System;

namespace TavixEngine.Tests
{
    // The 3D queries, collider and body members: their defaults, ray
    // splitting and argument order, over the recorders in front of the
    // natives (a recorded query writes distance 42 into its hit).
    public class PhysicsQueryTests
    {
        delegate bool Query(out RaycastHit hit);

        static readonly Vector3 Origin = new Vector3(1f, 2f, 3f);

        // Each query once with the native answering true and once false: the
        // calls it made, and the answer and hit come back unchanged.
        static string Recorded(Query query)
        {
            string calls = "";
            foreach (bool answer in new[] { true, false })
            {
                using (PhysicsFakes.Record(answer))
                {
                    RaycastHit hit;
                    Assert.AreEqual(answer, query(out hit));
                    Assert.AreEqual(42f, hit.distance);
                    calls = PhysicsFakes.TakeCalls();
                }
            }
            return calls;
        }

        [Test]
        public void RaycastsSplitTheRayAndFillTheirDefaults()
        {
            // The ray keeps its direction normalised; the vector form passes
            // it as given.
            Ray ray = new Ray(Origin, new Vector3(0f, 0f, 2f));
            var cases = new[]
            {
                new { query = (Query)((out RaycastHit h) => Physics.Raycast(ray, out h)),
                      calls = "Raycast (1, 2, 3) (0, 0, 1) inf -5 0\n" },
                new { query = (Query)((out RaycastHit h) => Physics.Raycast(ray, out h, 10f, 4)),
                      calls = "Raycast (1, 2, 3) (0, 0, 1) 10 4 0\n" },
                new { query = (Query)((out RaycastHit h) =>
                                      Physics.Raycast(ray, out h, 10f, 4, QueryTriggerInteraction.Collide)),
                      calls = "Raycast (1, 2, 3) (0, 0, 1) 10 4 2\n" },
                new { query = (Query)((out RaycastHit h) => Physics.Raycast(Origin, new Vector3(0f, 0f, 3f), out h,
                                                                           10f, 4, QueryTriggerInteraction.Ignore)),
                      calls = "Raycast (1, 2, 3) (0, 0, 3) 10 4 1\n" },
                // A sphere cast is a capsule cast from the origin to itself.
                new { query = (Query)((out RaycastHit h) =>
                                      Physics.SphereCast(new Ray(Origin, new Vector3(0f, 1f, 0f)), 0.5f, out h, 9f, 3)),
                      calls = "CapsuleCast (1, 2, 3) (1, 2, 3) 0.5 (0, 1, 0) 9 3 0\n" },
                new { query = (Query)((out RaycastHit h) =>
                                      Physics.SphereCast(ray, 2f, out h, 9f, 3, QueryTriggerInteraction.Collide)),
                      calls = "CapsuleCast (1, 2, 3) (1, 2, 3) 2 (0, 0, 1) 9 3 2\n" },
            };
            foreach (var c in cases)
                Assert.AreEqual(c.calls, Recorded(c.query));
        }

        [Test]
        public void RaycastAllPassesTheNativeArrayOn()
        {
            Ray ray = new Ray(Origin, new Vector3(0f, 0f, 2f));
            var cases = new[]
            {
                new { query = (Func<RaycastHit[]>)(() => Physics.RaycastAll(ray, 7f, 1)),
                      calls = "RaycastAll (1, 2, 3) (0, 0, 1) 7 1 0\n" },
                new { query = (Func<RaycastHit[]>)(() =>
                                  Physics.RaycastAll(ray, 7f, 1, QueryTriggerInteraction.Ignore)),
                      calls = "RaycastAll (1, 2, 3) (0, 0, 1) 7 1 1\n" },
                new { query = (Func<RaycastHit[]>)(() => Physics.RaycastAll(Origin, new Vector3(0f, 5f, 0f), 7f, 1,
                                                                            QueryTriggerInteraction.Collide)),
                      calls = "RaycastAll (1, 2, 3) (0, 5, 0) 7 1 2\n" },
            };
            foreach (var c in cases)
            {
                using (PhysicsFakes.Record())
                {
                    Assert.AreEqual(2, c.query().Length);
                    Assert.AreEqual(c.calls, PhysicsFakes.TakeCalls());
                }
            }
        }

        [Test]
        public void ColliderAndBodyMembersPassTheirReceiverAndValues()
        {
            GameObject go = TestObjects.NewGameObject("body");
            Rigidbody body = (Rigidbody)TestObjects.AddComponent(go, typeof(Rigidbody));
            // No concrete 3D collider exists yet: a bare wrapper stands in.
            Collider collider = new Collider();
            Ray ray = new Ray(Origin, new Vector3(2f, 0f, 0f));
            using (PhysicsFakes.Record(true))
            {
                RaycastHit hit;
                Assert.IsTrue(collider.Raycast(ray, out hit, 8f));
                Assert.AreEqual(42f, hit.distance);
                Assert.IsTrue(Collider.Internal_Raycast(null, ray, out hit, Single.PositiveInfinity));
                Bounds bounds = collider.bounds;
                Assert.IsTrue(bounds.center == new Vector3(1f, 2f, 3f) && bounds.extents == new Vector3(4f, 5f, 6f));

                body.velocity = new Vector3(3f, -4f, 5f);
                // The native side writes nothing: the getter's own zeros.
                Assert.IsTrue(body.position == Vector3.zero);
                body.MovePosition(new Vector3(7f, 8f, 9f));
                body.MoveRotation(new Quaternion(0f, 0.5f, 0f, 0.75f));
                Assert.AreEqual("Collider.Raycast self (1, 2, 3) (1, 0, 0) 8\n" +
                                "Collider.Raycast null (1, 2, 3) (1, 0, 0) inf\n" +
                                "Collider.bounds self\n" +
                                "Rigidbody.velocity self (3, -4, 5)\n" +
                                "Rigidbody.position self\n" +
                                "Rigidbody.MovePosition self (7, 8, 9)\n" +
                                "Rigidbody.MoveRotation self (0, 0.5, 0, 0.75)\n",
                                PhysicsFakes.TakeCalls());
            }
            Object.DestroyImmediate(go);
        }

        [Test]
        public void QueriesOnARealSceneHitItsBoxes()
        {
            TestPhysics3D.Begin();
            Collider box = TestPhysics3D.Box("queried", new Vector3(0f, 0f, 5000f));
            RaycastHit hit;
            Assert.IsTrue(Physics.Raycast(new Ray(new Vector3(0f, 0f, 4990f), Vector3.forward), out hit));
            Assert.AreEqual(box, hit.collider);
            Assert.IsTrue(Mathf.Abs(hit.distance - 9.5f) < 1e-3f, "distance " + hit.distance);
            // A direction of length 2 finds what the unit one does; one of
            // 1e-6 finds nothing.
            Assert.IsTrue(Physics.Raycast(new Ray(new Vector3(0f, 0f, 4990f), new Vector3(0f, 0f, 2f)), out hit));
            Assert.AreEqual(box, hit.collider);
            Assert.IsFalse(Physics.Raycast(new Ray(new Vector3(0f, 0f, 4990f), new Vector3(0f, 0f, 1e-6f)), out hit));
            Assert.AreEqual(null, hit.collider);
            RaycastHit[] all = Physics.RaycastAll(new Ray(new Vector3(0f, 0f, 4990f), Vector3.forward), 100f, -1);
            Assert.AreEqual(1, all.Length);
            Assert.AreEqual(box, all[0].collider);
            Assert.IsTrue(Physics.SphereCast(new Ray(new Vector3(0f, 0f, 4990f), Vector3.forward), 0.5f, out hit, 100f, -1));
            Assert.IsTrue(Mathf.Abs(hit.distance - 9.0f) < 1e-3f, "sphere distance " + hit.distance);
            Assert.IsTrue(box.Raycast(new Ray(new Vector3(0f, 0f, 4990f), Vector3.forward), out hit, 100f));
            Assert.AreEqual(box, hit.collider);
        }
    }
}
