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
    }
}
