using System;
using System.Collections;

namespace TavixEngine.Tests
{
    public class MonoBehaviourTests
    {
        [Test]
        public void UseGUILayoutIsOnUntilTheScriptSwitchesItOff()
        {
            GameObject go = TestObjects.NewGameObject("gui");
            var script = (MonoBehaviour)TestObjects.AddComponent(go, typeof(WithOnGUI));
            Assert.IsTrue(script.useGUILayout);
            script.useGUILayout = false;
            Assert.IsFalse(script.useGUILayout);
            Object.DestroyImmediate(script);
            Assert.Throws<System.NullReferenceException>(() => { bool unused = script.useGUILayout; });
        }

        [Test]
        public void StartingACoroutineOnAnInactiveGameObjectLogsAndGivesNull()
        {
            var go = new GameObject("sleeper");
            var script = go.AddComponent<CoroutineStarter>();
            go.SetActive(false);
            CallLog.Take();
            Coroutine started = null;
            LoggedEntry entry = TestLog.Single(() => started = script.StartCoroutine(script.NewCounting()));
            Assert.IsNull(started);
            Assert.AreEqual("Coroutine couldn't be started because the the game object 'sleeper' is inactive!", entry.message);
            Assert.AreEqual(0, entry.type);
            entry = TestLog.Single(() => started = script.StartCoroutine("Counting"));
            Assert.IsNull(started);
            Assert.AreEqual("Coroutine 'Counting' couldn't be started because the the game object 'sleeper' is inactive!",
                            entry.message);
            Assert.AreEqual("", CallLog.Take(), "nothing ran");
        }

        [Test]
        public void NullRoutinesThrowTheNullTextAndEveryMemberThrowsOnADestroyedBehaviour()
        {
            var script = new GameObject("starter").AddComponent<CoroutineStarter>();
            Assert.AreEqual("(null)", Assert.Throws<NullReferenceException>(() => script.StartCoroutine((IEnumerator)null)).Message);
            Assert.AreEqual("(null)", Assert.Throws<NullReferenceException>(() => script.StopCoroutine((Coroutine)null)).Message);
            Assert.AreEqual("(null)", Assert.Throws<NullReferenceException>(() => script.StopCoroutine((IEnumerator)null)).Message);
            Assert.AreEqual("(null)", Assert.Throws<NullReferenceException>(() => script.StartCoroutine((string)null)).Message);

            Object.DestroyImmediate(script);
            Action[] calls =
            {
                () => script.Invoke("Ping", 1f), () => script.InvokeRepeating("Ping", 1f, 1f),
                () => script.CancelInvoke(), () => script.CancelInvoke("Ping"), () => script.IsInvoking(),
                () => script.IsInvoking("Ping"), () => script.StartCoroutine("Counting"),
                () => script.StopCoroutine("Counting"), () => script.StopAllCoroutines(),
            };
            for (int i = 0; i < calls.Length; ++i)
                Assert.Throws<NullReferenceException>(calls[i], "call " + i);
        }
    }
}
