using System;
using System.Collections.Generic;
using System.Threading;

namespace TavixEngine.Tests
{
    // Debug, Logger, the default handler's natives, the application's log
    // callback and the unhandled-exception hook.
    public class LoggingTests
    {
        // Records what reaches it: "type:text" per call, "exception:message".
        class RecordingHandler : ILogHandler
        {
            public readonly List<string> calls = new List<string>();

            public void LogFormat(LogType logType, Object context, string format, params object[] args)
            {
                calls.Add((int)logType + ":" + string.Format(format, args));
            }

            public void LogException(Exception exception, Object context)
            {
                calls.Add("exception:" + exception.Message);
            }
        }

        static string Passing(Logger logger)
        {
            var handler = (RecordingHandler)logger.logHandler;
            handler.calls.Clear();
            logger.Log(LogType.Log, "log");
            logger.Log(LogType.Warning, "warning", null);
            logger.Log(LogType.Error, "error");
            logger.LogFormat(LogType.Assert, null, "{0}-{1}", "assert", 1);
            logger.LogException(new InvalidOperationException("thrown"), null);
            return string.Join(" ", handler.calls);
        }

        [Test]
        public void TheFilterDropsLessSevereTypesButNeverExceptionsAndTheSwitchDropsAll()
        {
            var logger = new Logger(new RecordingHandler());
            Assert.IsTrue(logger.logEnabled);
            Assert.AreEqual(LogType.Log, logger.filterLogType);
            Assert.AreEqual("3:log 2:warning 0:error 1:assert-1 exception:thrown", Passing(logger));

            logger.filterLogType = LogType.Warning;
            Assert.AreEqual("2:warning 0:error 1:assert-1 exception:thrown", Passing(logger));
            logger.filterLogType = LogType.Error;
            Assert.IsFalse(logger.IsLogTypeAllowed(LogType.Assert));
            Assert.IsTrue(logger.IsLogTypeAllowed(LogType.Exception));

            logger.logEnabled = false;
            Assert.AreEqual("", Passing(logger));
            Assert.IsFalse(logger.IsLogTypeAllowed(LogType.Exception));
        }

        [Test]
        public void DebugGoesThroughTheDefaultLoggersReplaceableHandler()
        {
            ILogger logger = Debug.logger;
            ILogHandler original = logger.logHandler;
            var handler = new RecordingHandler();
            logger.logHandler = handler;
            try
            {
                Debug.Log(12);
                Debug.Log(null);
                Debug.LogWarning("w", null);
                Debug.LogError("e");
                Debug.LogException(new ArgumentException("a"));
                MonoBehaviour.print("p");
            }
            finally
            {
                logger.logHandler = original;
            }
            Assert.AreEqual("3:12 3:Null 2:w 0:e exception:a 3:p", string.Join(" ", handler.calls));
        }

        [Test]
        public void ANullHandlerThrowsOnlyForMessagesThatPassTheFilter()
        {
            var logger = new Logger(null);
            logger.filterLogType = LogType.Warning;
            logger.Log(LogType.Log, "dropped");
            Assert.Throws<NullReferenceException>(() => logger.Log(LogType.Error, "passes"));
        }

        [Test]
        public void LogTypesBecomeModesAndTheContextNamesTheEntry()
        {
            var go = new GameObject("context");
            int[] types = { 0, 1, 2, 3, 4, 7, -1 };
            uint[] modes = { 0x4100, 0x204000, 0x4200, 0x4400, 0x24000, 0x204000, 0x204000 };
            int[] callbackTypes = { 0, 1, 2, 3, 4, 1, 1 };
            for (int i = 0; i < types.Length; ++i)
            {
                LoggedEntry entry = TestLog.Single(() => DebugLogHandler.Internal_Log((LogType)types[i], "text", go));
                Assert.AreEqual(modes[i], entry.mode, "mode of type " + types[i]);
                Assert.AreEqual(callbackTypes[i], entry.type, "callback type of type " + types[i]);
                Assert.AreEqual(go.GetInstanceID(), entry.instanceID);
                Assert.AreEqual("text", entry.message);
            }
            Assert.AreEqual(0, TestLog.Single(() => DebugLogHandler.Internal_Log(LogType.Log, "none", null)).instanceID);
        }

        [Test]
        public void DebugLogOfNullLogsThePlaceholderAndPrintLogsAsDebugLog()
        {
            LoggedEntry placeholder = TestLog.Single(() => Debug.Log(null));
            Assert.AreEqual("Null", placeholder.message);
            Assert.AreEqual(0x4400u, placeholder.mode);

            var go = new GameObject("context");
            LoggedEntry printed = TestLog.Single(() => MonoBehaviour.print(go));
            LoggedEntry logged = TestLog.Single(() => Debug.Log(go));
            Assert.AreEqual(logged.message, printed.message);
            Assert.AreEqual(logged.mode, printed.mode);
            Assert.AreEqual(logged.type, printed.type);

            LoggedEntry withContext = TestLog.Single(() => Debug.LogError("bad", go));
            Assert.AreEqual(go.GetInstanceID(), withContext.instanceID);
            Assert.AreEqual(0x4100u, withContext.mode);
        }

        [Test]
        public void LoggedExceptionsCarryTheirMessageAndStackTraceUnlessLoggingIsOff()
        {
            Exception caught = null;
            try
            {
                GameScripts.Thrower.Throw();
            }
            catch (Exception e)
            {
                caught = e;
            }
            LoggedEntry entry = TestLog.Single(() => Debug.LogException(caught));
            Assert.AreEqual("InvalidOperationException: boom", entry.message);
            Assert.AreEqual(4, entry.type);
            // Frames of the engine's namespace (the tests' own included) are
            // hidden; a game script's frame keeps its file and line.
            Assert.IsTrue(entry.stackTrace.StartsWith("GameScripts.Thrower.Throw () (at "), entry.stackTrace);
            Assert.IsTrue(entry.stackTrace.Contains("LoggingTests.cs:"), entry.stackTrace);
            Assert.AreEqual(0, entry.instanceID);

            // An exception logged for an object reaches the log with it.
            var go = new GameObject("context");
            LoggedEntry withContext = TestLog.Single(() => Debug.LogException(caught, go));
            Assert.AreEqual(go.GetInstanceID(), withContext.instanceID);
            Assert.AreEqual(0x20104u, withContext.mode);
            Assert.AreEqual(4, withContext.type);
            Object.DestroyImmediate(go);

            Debug.logger.logEnabled = false;
            try
            {
                Assert.AreEqual(0, TestLog.During(() =>
                {
                    Debug.LogException(caught);
                    Debug.LogError("off");
                }).Count);
            }
            finally
            {
                Debug.logger.logEnabled = true;
            }
        }

        [Test]
        public void AMessageLoggedByAScriptCarriesItsCallersFramesWithTheEngineFramesTrimmed()
        {
            LoggedEntry entry = TestLog.Single(() => GameScripts.Talker.Say());
            Assert.AreEqual("said", entry.message);
            string[] lines = entry.stackTrace.Split('\n');
            Assert.AreEqual("TavixEngine.Debug:Log(Object)", lines[0], entry.stackTrace);
            Assert.IsTrue(lines[1].StartsWith("GameScripts.Talker:Say() (at ") && lines[1].Contains("LoggingTests.cs:"),
                          entry.stackTrace);
        }

        [Test]
        public void TheMainThreadHandlerIsCalledOnlyOnTheMainThreadTheThreadedOneAlways()
        {
            var calls = new List<string>();
            Application.s_LogCallbackHandler = (message, trace, type) => calls.Add("main " + message + " " + trace + " " + (int)type);
            Application.s_LogCallbackHandlerThreaded = (message, trace, type) => calls.Add("any " + message);
            try
            {
                Application.CallLogCallback("m", "t", LogType.Warning, true);
                Application.CallLogCallback("w", "t", LogType.Log, false);
                Application.s_LogCallbackHandler = null;
                Application.s_LogCallbackHandlerThreaded = null;
                Application.CallLogCallback("none", "", LogType.Log, true);
            }
            finally
            {
                Application.s_LogCallbackHandler = null;
                Application.s_LogCallbackHandlerThreaded = null;
            }
            Assert.AreEqual("main m t 2|any m|any w", string.Join("|", calls));
        }

        [Test]
        public void AnUnhandledExceptionOnAWorkerThreadIsLoggedWithItsInnerOneAndTheProcessGoesOn()
        {
            var exception = new InvalidOperationException("outer", new ArgumentException("inner"));
            List<LoggedEntry> entries = TestLog.During(() =>
            {
                var worker = new Thread(() => UnhandledExceptionHandler.HandleUnhandledException(
                                            null, new UnhandledExceptionEventArgs(exception, false)));
                worker.Start();
                worker.Join();
            });
            Assert.AreEqual(2, entries.Count);
            Assert.IsTrue(entries[0].message.Contains("InvalidOperationException: outer"), entries[0].message);
            Assert.IsTrue(entries[1].message.Contains("ArgumentException: inner"), entries[1].message);
            Assert.AreEqual(0, entries[1].type);
            Assert.AreNotEqual(entries[0].message.Substring(0, 5), entries[1].message.Substring(0, 5), "two titles");
        }
    }

    // Reached only through the host's death test (UnhandledExceptionTests.cpp):
    // the hook on the main thread ends the process.
    public class UnhandledOnMainThread
    {
        public void Raise()
        {
            var exception = new InvalidOperationException("outer", new ArgumentException("inner"));
            UnhandledExceptionHandler.HandleUnhandledException(null, new UnhandledExceptionEventArgs(exception, true));
        }
    }
}

namespace GameScripts
{
    // Frames outside the engine's namespace, as a game script's would be.
    static class Thrower
    {
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.NoInlining)]
        public static void Throw()
        {
            throw new System.InvalidOperationException("boom");
        }
    }

    static class Talker
    {
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.NoInlining)]
        public static void Say()
        {
            TavixEngine.Debug.Log("said");
        }
    }
}
