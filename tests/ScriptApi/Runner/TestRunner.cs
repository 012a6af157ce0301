using System;
using System.Collections.Generic;
using System.Reflection;

namespace TavixEngine.Tests
{
    // The test host's side in managed code: it lists the tests of this
    // assembly and runs one by name. The native host registers each listed
    // test as a test case of its own and calls Run for it.
    static class TestRunner
    {
        // "Class.Method" for every test, by class name, then in declaration
        // order. Class names must be unique across namespaces; a repeated
        // one is listed as "Class.RepeatedClassName", which fails.
        static string[] ListTests()
        {
            var names = new List<string>();
            var classes = new SortedDictionary<string, Type>(StringComparer.Ordinal);
            foreach (Type type in typeof(TestRunner).Assembly.GetTypes())
            {
                if (!type.IsClass || !type.IsPublic || FindTests(type).Count == 0)
                    continue;
                if (classes.ContainsKey(type.Name))
                    names.Add(type.Name + ".RepeatedClassName");
                else
                    classes.Add(type.Name, type);
            }
            foreach (KeyValuePair<string, Type> entry in classes)
            {
                foreach (MethodInfo method in FindTests(entry.Value))
                    names.Add(entry.Key + "." + method.Name);
            }
            return names.ToArray();
        }

        // Runs the public instance method "Class.Method" of a public class
        // (a listed test, or any such method: the host's own checks run
        // probes that are not listed). Null when it passes, else what went
        // wrong, with the stack trace.
        static string Run(string name)
        {
            try
            {
                RunTest(name);
                return null;
            }
            catch (TargetInvocationException wrapped)
            {
                return Report(wrapped.InnerException ?? wrapped);
            }
            catch (Exception exception)
            {
                return Report(exception);
            }
        }

        static void RunTest(string name)
        {
            int dot = name.IndexOf('.');
            if (dot < 0)
                throw new ArgumentException("Test names read Class.Method: " + name);
            string className = name.Substring(0, dot);
            string methodName = name.Substring(dot + 1);
            Type testClass = null;
            foreach (Type type in typeof(TestRunner).Assembly.GetTypes())
            {
                if (type.Name != className || !type.IsClass || !type.IsPublic)
                    continue;
                if (testClass != null)
                    throw new ArgumentException("Two test classes are named " + className);
                testClass = type;
            }
            MethodInfo test = null;
            if (testClass != null)
                test = testClass.GetMethod(methodName, BindingFlags.Public | BindingFlags.Instance, null, Type.EmptyTypes, null);
            if (test == null)
                throw new ArgumentException("No test " + name);

            object instance = Activator.CreateInstance(testClass);
            try
            {
                test.Invoke(instance, null);
            }
            finally
            {
                var disposable = instance as IDisposable;
                if (disposable != null)
                    disposable.Dispose();
            }
        }

        static List<MethodInfo> FindTests(Type type)
        {
            var tests = new List<MethodInfo>();
            foreach (MethodInfo method in type.GetMethods(BindingFlags.Public | BindingFlags.Instance | BindingFlags.DeclaredOnly))
            {
                if (method.IsDefined(typeof(TestAttribute), false))
                    tests.Add(method);
            }
            tests.Sort((a, b) => a.MetadataToken.CompareTo(b.MetadataToken));
            return tests;
        }

        static string Report(Exception exception)
        {
            var failure = exception as AssertionFailedException;
            if (failure != null)
                return failure.Message + "\n" + failure.StackTrace;
            return exception.ToString();
        }
    }
}
