using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using TavixEngine;

namespace TavixTests
{
    // The engine assembly's internal calls as reflection sees them.
    public static class InternalCallSurvey
    {
        // "TavixEngine.Class::Method\tTavixEngine.Class::Method(parameter types)" per
        // InternalCall method, in the runtime's notation (nested types with "/").
        public static string[] List()
        {
            const BindingFlags declared = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static |
                                          BindingFlags.Instance | BindingFlags.DeclaredOnly;
            var result = new List<string>();
            foreach (Type type in typeof(TavixEngine.Object).Assembly.GetTypes())
            {
                foreach (MethodInfo method in type.GetMethods(declared))
                {
                    if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) == 0)
                        continue;
                    string name = type.FullName.Replace('+', '/') + "::" + method.Name;
                    var parameters = new List<string>();
                    foreach (ParameterInfo parameter in method.GetParameters())
                        parameters.Add(parameter.ParameterType.FullName.Replace('+', '/'));
                    result.Add(name + "\t" + name + "(" + string.Join(",", parameters.ToArray()) + ")");
                }
            }
            return result.ToArray();
        }
    }

    // Calls through the engine assembly's own declarations.
    public static class EngineCalls
    {
        public static void ClearMesh(Mesh mesh, bool keepVertexLayout) { mesh.Clear(keepVertexLayout); }

        // "called", or the exception's class and message.
        public static string SetActive(GameObject gameObject, bool value)
        {
            try { gameObject.SetActive(value); return "called"; }
            catch (Exception e) { return e.GetType().FullName + ":" + e.Message; }
        }

        public static string HashStateName()
        {
            try { return Animator.StringToHash("Idle").ToString(); }
            catch (Exception e) { return e.GetType().FullName + ":" + e.Message; }
        }
    }

    // Declarations of their own for the look-up tests: the runtime binds an
    // internal call once per declaration and keeps it for the process, so
    // each look-up order needs a declaration nothing else has called.
    public static class LookupForms
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CutAtParameters(int value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void WholeFormFirst(int value);

        public static void CallCutAtParameters(int value) { CutAtParameters(value); }
        public static void CallWholeFormFirst(int value) { WholeFormFirst(value); }
    }

    public static class HandleReads
    {
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int ReadRecord(Gradient holder);

        // The record's value, or the exception's class and message.
        public static string Read(Gradient holder)
        {
            try { return ReadRecord(holder).ToString(); }
            catch (Exception e) { return e.GetType().FullName + ":" + e.Message; }
        }
    }

    // Managed objects the binding conventions read.
    public static class ConventionInputs
    {
        public static List<int> ListOfThree()
        {
            var list = new List<int>(8);
            list.Add(4); list.Add(5); list.Add(6);
            return list;
        }
        public static object NotAList() { return new int[] { 1, 2 }; }
        public static Gradient GradientWithoutRecord() { return (Gradient)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(Gradient)); }
    }
}
