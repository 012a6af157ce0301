// Script classes whose members the managed MonoBehaviour tests call
// (Tests/Core/MonoBehaviourTests.cs, MonoBehaviourScheduleTests.cpp).
using System;
using System.Collections;

namespace TavixEngine.Tests
{
    public class CoroutineStarter : MonoBehaviour
    {
        IEnumerator Counting()
        {
            CallLog.Add("Counting");
            yield break;
        }

        public IEnumerator NewCounting()
        {
            return Counting();
        }
    }

    // Steps the host runs inside its frames fixture.
    public class ScheduleSteps
    {
        // A refused repeat rate throws and schedules nothing; rate 0 is a
        // single call.
        public void InvokeRepeatingFromScript()
        {
            var target = new GameObject("invoker").AddComponent<InvokeTarget>();
            var refused = Assert.Throws<TavixException>(() => target.InvokeRepeating("Ping", 0.01f, 0.000001f));
            Assert.AreEqual("Invoke repeat rate has to be larger than 0.00001F)", refused.Message);
            Assert.IsFalse(target.IsInvoking());
            Assert.Throws<TavixException>(() => target.InvokeRepeating("Ping", 0.01f, -1f));
            Assert.IsFalse(target.IsInvoking("Ping"));
            target.InvokeRepeating("Ping", 0.01f, 0f);
            Assert.IsTrue(target.IsInvoking("Ping"));
        }
    }
}
