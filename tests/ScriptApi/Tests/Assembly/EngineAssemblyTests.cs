using System.Reflection;

namespace TavixEngine.Tests
{
    public class EngineAssemblyTests
    {
        // The engine looks the assembly up by this full name.
        [Test]
        public void HasTheFullNameTheEngineLooksUp()
        {
            Assembly engine = typeof(Object).Assembly;
            Assert.AreEqual("TavixEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null", engine.FullName);
        }
    }
}
