using System;
using System.Runtime.CompilerServices;
using System.Text;
using TavixEngine;

namespace TavixTests
{
    public static class Calls
    {
        public static bool Throws() { throw new InvalidOperationException("boom"); }
        public static bool ReturnsTrue() { return true; }
        public static int Add(int a, int b) { return a + b; }
        public static int Twice(int a) { return 2 * a; }
        public static string Describe(object value, float scale, bool flag, string text)
        {
            return value + "|" + scale.ToString(System.Globalization.CultureInfo.InvariantCulture) + "|" + flag + "|" +
                   text;
        }
        public static void Nothing() {}
        public static string Echo(string text) { return text; }
        public static int Length(string text) { return text.Length; }
        public static int Utf8Length(string text) { return Encoding.UTF8.GetByteCount(text); }
        public static string Nested()
        {
            try { throw new ArgumentException("inner"); }
            catch (Exception e) { throw new InvalidOperationException("outer", e); }
        }
    }

    public class Constructed
    {
        public static int count;
        public int value;
        public Constructed() { value = 42; ++count; }
    }

    public class ThrowingConstructor
    {
        public ThrowingConstructor() { throw new InvalidOperationException("no"); }
    }

    // Calls native functions that raise managed exceptions.
    public static class Raising
    {
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void RaiseArgument(string repeated, int count);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void RaiseNullWithGuard();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void RaiseTavix(string message);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void RaiseForObject(TavixEngine.Object receiver);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int RaiseIfNullOf(TavixEngine.Object value);

        public static string ArgumentMessage(string repeated, int count)
        {
            try { RaiseArgument(repeated, count); return null; }
            catch (ArgumentException e) { return e.Message; }
        }

        public static string Guarded()
        {
            try { RaiseNullWithGuard(); return "nothing thrown"; }
            catch (NullReferenceException e) { return "caught " + e.Message; }
        }

        public static string Tavix(string message)
        {
            try { RaiseTavix(message); return "nothing thrown"; }
            catch (TavixException e) { return e.Message + "|" + e.HResult.ToString("x8"); }
        }

        public static string ForObject()
        {
            try { RaiseForObject(null); return "nothing thrown"; }
            catch (NullReferenceException e) { return "[" + e.Message + "]"; }
        }

        public static string IfNull(TavixEngine.Object value)
        {
            try { return RaiseIfNullOf(value).ToString(); }
            catch (NullReferenceException e) { return e.Message; }
        }
    }

    public static class Logging
    {
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void LogNative(string text, int mode);

        public static void Native(string text, int mode) { LogNative(text, mode); }
        public static void Log(string text) { Debug.Log(text); }
        public static void LogNull() { Debug.Log(null); }
        public static void LogWarning(string text) { Debug.LogWarning(text); }

        // Logs one of each kind with the default logger filtered at the level.
        public static void Filtered(int level)
        {
            LogType saved = Debug.logger.filterLogType;
            Debug.logger.filterLogType = (LogType)level;
            Debug.Log("log");
            Debug.LogWarning("warning");
            Debug.LogError("error");
            LogException();
            Debug.logger.filterLogType = saved;
        }
        public static void LogError(string text, TavixEngine.Object context) { Debug.LogError(text, context); }
        public static void LogException() 
        {
            try { Calls.Throws(); }
            catch (Exception e) { Debug.LogException(e); }
        }
    }

    // Classes the class table finds by engine class name.
}

namespace TavixEngine
{
    // A managed class for the engine class GlobalGameManager (a test's own).
    public class GlobalGameManager : TavixEngine.Object {}
    // Named like an engine class but no engine object: not accepted.
    public class GameManager {}
}
