using System;

namespace TavixEngine.Tests
{
    // The 3D collision and trigger messages on Mono. Each test works far from
    // the others' objects (z of its own), as objects of earlier tests stay.
    public class ContactMessageTests3D
    {
        static int Count(string log, string entry) { return ContactRecorder3D.Count(log, entry); }

        static void Start()
        {
            TestPhysics3D.Begin();
            ContactRecorder3D.Reset();
        }

        [Test]
        public void ATriggerOverChildrenOfABodyReachesEveryReceiverOnce()
        {
            Start();
            // A (a trigger) overlaps B and B2 (a trigger), colliders on
            // children of body R.
            Collider a = TestPhysics3D.Box("A", new Vector3(0f, 0f, 1000f), null, true);
            Collider r = TestPhysics3D.Box("R", new Vector3(3f, 0f, 1000f));
            Rigidbody body = TestPhysics3D.Body(r);
            body.useGravity = false;
            Collider b = TestPhysics3D.Box("B", new Vector3(0.5f, 0f, 1000f), body.transform);
            TestPhysics3D.Box("B2", new Vector3(-0.5f, 0f, 1000f), body.transform, true);
            TestPhysics3D.Step();
            string log = ContactRecorder3D.Take();
            Assert.AreEqual(1, Count(log, "A.TriggerEnter(B)"), log);
            Assert.AreEqual(1, Count(log, "A.TriggerEnter(B2)"), log);
            Assert.AreEqual(2, Count(log, "R.TriggerEnter(A)"), "the body's object, once per pair: " + log);
            Assert.AreEqual(0, Count(log, "B.TriggerEnter(A)"), "B is no trigger: " + log);
            Assert.AreEqual(1, Count(log, "B2.TriggerEnter(A)"), "B2 is a trigger: " + log);
            Assert.AreEqual(-1, log.IndexOf("Collision"), log);
            Assert.AreEqual(body, b.attachedRigidbody);
            Assert.AreEqual(null, a.attachedRigidbody);

            // A rebuilt while it overlaps: its old pair ends before the new
            // one begins, in the next step.
            TestPhysics3D.Recreate(a);
            TestPhysics3D.Step();
            log = ContactRecorder3D.Take();
            int exit = log.IndexOf("A.TriggerExit(B)");
            int enter = log.IndexOf("A.TriggerEnter(B)");
            Assert.IsTrue(exit >= 0 && enter > exit, log);
        }

        [Test]
        public void ADestroyInTriggerEnterIsDeferredAndAnImmediateOneRefused()
        {
            Start();
            TestPhysics3D.Box("zone", new Vector3(0f, 0f, 1100f), null, true);
            Collider visitor = TestPhysics3D.Box("visitor", new Vector3(0f, 0f, 1100f));
            TestPhysics3D.Body(visitor).useGravity = false;
            ContactRecorder3D.DestroyOtherOnEnter = true;
            var entries = TestLog.During(() => TestPhysics3D.Step());
            string log = ContactRecorder3D.Take();
            Assert.IsTrue(Count(log, "zone.TriggerEnter(visitor)") == 1, log);
            bool refused = false;
            foreach (var entry in entries)
                refused |= entry.message.Contains("Destroying components immediately is not permitted");
            Assert.IsTrue(refused, "DestroyImmediate is refused while messages are delivered");
            Assert.IsTrue(visitor != null, "the deferred destroy has not happened yet");
        }

        [Test]
        public void AStayReceiverAddedInsideATriggerHearsStayFromTheNextStep()
        {
            Start();
            TestPhysics3D.Box("room", new Vector3(0f, 0f, 1200f), null, true);
            Collider guest = TestPhysics3D.Box("guest", new Vector3(0f, 0f, 1200f));
            TestPhysics3D.Body(guest).useGravity = false;
            TestPhysics3D.Step();
            TestPhysics3D.Step();
            string log = ContactRecorder3D.Take();
            Assert.AreEqual(1, Count(log, "room.TriggerEnter(guest)"), log);
            Assert.AreEqual(-1, log.IndexOf("TriggerStay"), "nobody asked for stays: " + log);
            TestObjects.AddComponent(guest.gameObject, typeof(StayRecorder3D));
            TestPhysics3D.Step();
            log = ContactRecorder3D.Take();
            Assert.AreEqual(1, Count(log, "guest.TriggerStay(room)"), log);
        }

        [Test]
        public void ABoxCrossingATriggerIsInsideOnlyWhileItOverlaps()
        {
            Start();
            // A unit box at 10 m/s (0.2 m a step) through a static unit
            // trigger, starting 0.3 m before it. A step's contacts are of
            // the pose it starts from: x = -1.3 + 0.2 i. The faces overlap
            // from step 2 (x = -0.9) to step 11 (x = 0.9); at step 12 they
            // are 0.1 m apart, and the box has left.
            Collider gate = TestPhysics3D.Box("gate", new Vector3(0f, 0f, 1400f), null, true);
            TestObjects.AddComponent(gate.gameObject, typeof(StayRecorder3D));
            Collider runner = TestPhysics3D.Box("runner", new Vector3(-1.3f, 0f, 1400f));
            Rigidbody body = TestPhysics3D.Body(runner);
            body.useGravity = false;
            body.velocity = new Vector3(10f, 0f, 0f);
            var seen = new System.Text.StringBuilder();
            var expected = new System.Text.StringBuilder();
            for (int i = 0; i < 16; ++i)
            {
                TestPhysics3D.Step();
                string log = ContactRecorder3D.Take();
                // Per step: enters, stays, exits.
                seen.Append(i).Append(':')
                    .Append(Count(log, "gate.TriggerEnter(runner)")).Append(Count(log, "gate.TriggerStay(runner)"))
                    .Append(Count(log, "gate.TriggerExit(runner)")).Append(' ');
                expected.Append(i).Append(':').Append(i == 2 ? 1 : 0).Append(i >= 2 && i <= 11 ? 1 : 0)
                    .Append(i == 12 ? 1 : 0).Append(' ');
            }
            Assert.AreEqual(expected.ToString(), seen.ToString());
        }

        [Test]
        public void ABoxLandingOnAStaticBoxGetsACollisionOnBothSides()
        {
            Start();
            Collider floor = TestPhysics3D.Box("floor", new Vector3(0f, 0f, 1300f), null, false, 4f);
            Collider box = TestPhysics3D.Box("box", new Vector3(0f, 2.6f, 1300f));
            Rigidbody body = TestPhysics3D.Body(box);
            body.velocity = new Vector3(3f, 0f, 0f);
            string log = "";
            for (int i = 0; i < 60 && log.IndexOf("CollisionEnter") < 0; ++i)
            {
                TestPhysics3D.Step();
                log = ContactRecorder3D.Take();
            }
            Assert.AreEqual(1, Count(log, "box.CollisionEnter(floor)"), log);
            Assert.AreEqual(1, Count(log, "floor.CollisionEnter(box)"), log);
            Collision onBox = ContactRecorder3D.Collisions["box<-floor"];
            Collision onFloor = ContactRecorder3D.Collisions["floor<-box"];
            Assert.AreEqual(floor, onBox.collider);
            Assert.AreEqual(box, onFloor.collider);
            Assert.AreEqual(null, onBox.rigidbody);
            Assert.AreEqual(body, onFloor.rigidbody);
            // The other's velocity less the receiver's: the sliding box's for
            // the floor, its opposite for the box.
            Assert.IsTrue(onFloor.relativeVelocity.x > 1f, "floor: " + onFloor.relativeVelocity);
            Assert.AreEqual(-onFloor.relativeVelocity, onBox.relativeVelocity);
            Assert.IsTrue(onBox.contacts.Length > 0);
            Assert.AreEqual(onBox.contacts.Length, onFloor.contacts.Length);
            for (int i = 0; i < onBox.contacts.Length; ++i)
                Assert.AreEqual(-onBox.contacts[i].normal, onFloor.contacts[i].normal);
            Assert.IsTrue(onBox.contacts[0].normal.y > 0.9f, "the floor pushes the box up: " + onBox.contacts[0].normal);
        }
    }
}
