using System;
using System.Collections.Generic;
using System.Reflection;

namespace TavixEngine.Tests
{
    // The GUI classes' internal calls: every extern member of the engine
    // assembly is an implemented, registered call of the same name, 87 in all.
    public class GUIInternalCallTests
    {
        static readonly Type[] kClasses = { typeof(Event), typeof(GUI), typeof(GUILayoutUtility), typeof(GUISettings),
                                            typeof(GUIStyleState), typeof(GUIStyle), typeof(GUIUtility) };

        [Test]
        public void EveryExternOfTheGUIClassesIsARegisteredImplementedCall()
        {
            int total = 0;
            foreach (Type type in kClasses)
            {
                List<string> externs = new List<string>();
                foreach (MethodInfo method in type.GetMethods(BindingFlags.Public | BindingFlags.NonPublic |
                                                              BindingFlags.Instance | BindingFlags.Static |
                                                              BindingFlags.DeclaredOnly))
                    if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                        externs.Add("TavixEngine." + type.Name + "::" + method.Name);
                string registered = GUIStyleFixtures.RegisteredInternalCallsOf(type.Name);
                List<string> names = new List<string>(registered.Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries));
                externs.Sort(StringComparer.Ordinal);
                names.Sort(StringComparer.Ordinal);
                Assert.AreEqual(string.Join(" ", names.ToArray()), string.Join(" ", externs.ToArray()), type.Name);
                total += externs.Count;
            }
            Assert.AreEqual(87, total);
        }
    }
}
