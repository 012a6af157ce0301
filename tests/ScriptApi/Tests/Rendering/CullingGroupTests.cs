using System;
using System.Runtime.InteropServices;

namespace TavixEngine.Tests
{
    public class CullingGroupTests
    {
        [Test]
        public void TheEngineDeliversEachRecordOfTheBatchByName()
        {
            Assert.AreEqual(8, Marshal.SizeOf(typeof(CullingGroupEvent)));
            CullingGroup group = new CullingGroup();
            string seen = "";
            group.onStateChanged = sphere => seen += string.Format("{0}:{1}{2}{3} ", sphere.index, sphere.isVisible,
                                                                   sphere.hasBecomeVisible, sphere.currentDistance);
            Assert.AreEqual("", ServiceFakes.SendCullingGroupEvents(group, 3));
            Assert.AreEqual("0:TrueTrue0 1:TrueTrue1 2:TrueTrue2 ", seen);
        }

        [Test]
        public void NoRecordsOrNoCallbackDeliverNothing()
        {
            CullingGroup group = new CullingGroup();
            Assert.AreEqual("", ServiceFakes.SendCullingGroupEvents(group, 2), "no callback");
            int calls = 0;
            group.onStateChanged = sphere => ++calls;
            Assert.AreEqual("", ServiceFakes.SendCullingGroupEvents(group, 0));
            Assert.AreEqual(0, calls);
            Assert.AreEqual("NullReferenceException", ServiceFakes.SendCullingGroupEvents(null, 1), "no group");
        }

        [Test]
        public void ACallbackThatClearsItselfMakesTheNextDeliveryOfTheBatchThrow()
        {
            CullingGroup group = new CullingGroup();
            int calls = 0;
            group.onStateChanged = sphere =>
            {
                ++calls;
                group.onStateChanged = null;
            };
            Assert.AreEqual("NullReferenceException", ServiceFakes.SendCullingGroupEvents(group, 3));
            Assert.AreEqual(1, calls);
        }

        [Test]
        public void DisposeFreesTheEngineGroupOnceAndClearsTheHandle()
        {
            int before = PeripheryFixtures.CullingGroupCount();
            CullingGroup group = new CullingGroup();
            PeripheryFixtures.AttachCullingGroup(group, true);
            Assert.AreEqual(before + 1, PeripheryFixtures.CullingGroupCount());
            group.Dispose();
            Assert.AreEqual(IntPtr.Zero, group.m_Ptr);
            Assert.AreEqual(before, PeripheryFixtures.CullingGroupCount(), "left the manager");
            group.Dispose();
            Assert.AreEqual(IntPtr.Zero, group.m_Ptr);
        }

        [Test]
        public void AFinalizerFailureReportsThenDisposes()
        {
            int before = PeripheryFixtures.CullingGroupCount();
            CullingGroup group = new CullingGroup();
            PeripheryFixtures.AttachCullingGroup(group, true);
            var entries = TestLog.During(() => group.FinalizerFailure());
            Assert.AreEqual(1, entries.Count);
            Assert.AreEqual("Culling group was not disposed. You have to call Dispose explicitly from the main thread. " +
                            "This will likely result in a crash.", entries[0].message);
            Assert.AreEqual(IntPtr.Zero, group.m_Ptr);
            Assert.AreEqual(before, PeripheryFixtures.CullingGroupCount());
            group.Dispose();
        }
    }
}
