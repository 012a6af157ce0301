using System;
using System.Diagnostics;

namespace TavixEngine.Tests
{
    // The stack-trace texts native code asks the engine assembly for.
    public class StackTraceTests
    {
        [Test]
        public void PostprocessingBringsRuntimeFramesToTheEngineForm()
        {
            Assert.AreEqual("", StackTraceUtility.PostprocessStacktrace(null, true));
            Assert.AreEqual("", StackTraceUtility.PostprocessStacktrace(null, false));
            string trace =
                "  at Game.Player.Jump (System.Int32 height) [0x0001c] in C:\\game\\Scripts\\Player.cs:12 \n" +
                "  at (wrapper managed-to-native) Game.Native.Call ()\n" +
                "\n" +
                "  at Game.Player.Update () [0x00000] in <filename unknown>:0 \n";
            Assert.AreEqual("Game.Player.Jump (System.Int32 height) (at C:/game/Scripts/Player.cs:12)\n" +
                            "Game.Player.Update ()\n",
                            StackTraceUtility.PostprocessStacktrace(trace, false));
        }

        [Test]
        public void StrippingEndsAtTheInvokeFrameAndKeepsOneEngineFrameBeforeScriptFrames()
        {
            string thrown =
                "  at TavixEngine.Debug.Log (System.Object message) [0x00001] in /engine/Debug.cs:20 \n" +
                "  at TavixEngine.MonoBehaviour.print (System.Object message) [0x00001] in /engine/MonoBehaviour.cs:9 \n" +
                "  at Game.Player.Update () [0x00002] in /game/Player.cs:7 \n" +
                "  at System.Reflection.RuntimeMethodInfo.Invoke (System.Object obj) [0x0006a] in <filename unknown>:0 \n" +
                "  at Game.Never.Shown ()\n";
            Assert.AreEqual("TavixEngine.MonoBehaviour.print (System.Object message) (at /engine/MonoBehaviour.cs:9)\n" +
                            "Game.Player.Update () (at /game/Player.cs:7)\n",
                            StackTraceUtility.PostprocessStacktrace(thrown, true));

            // Captured frames (ExtractStackTrace's form): the engine frame next
            // to the script loses its location, the log handler's is dropped.
            string captured =
                "TavixEngine.DebugLogHandler:LogFormat(LogType, Object, String, Object[])\n" +
                "TavixEngine.Logger:Log(LogType, Object)\n" +
                "TavixEngine.MonoBehaviour:print(Object) (at /engine/MonoBehaviour.cs:9)\n" +
                "Game.Player:Update() (at /game/Player.cs:7)\n";
            Assert.AreEqual("TavixEngine.MonoBehaviour:print(Object)\nGame.Player:Update() (at /game/Player.cs:7)\n",
                            StackTraceUtility.PostprocessStacktrace(captured, true));
            Assert.AreEqual(captured.Substring(captured.IndexOf("TavixEngine.Logger")),
                            StackTraceUtility.PostprocessStacktrace(captured, false), "only the drop marker applies");
        }

        static Exception Nested()
        {
            try
            {
                try
                {
                    try
                    {
                        throw new ArgumentException("innermost");
                    }
                    catch (Exception e)
                    {
                        throw new InvalidOperationException("middle", e);
                    }
                }
                catch (Exception e)
                {
                    throw new TavixException("outer", e);
                }
            }
            catch (Exception e)
            {
                return e;
            }
        }

        static int Count(string text, string what)
        {
            int count = 0;
            for (int at = text.IndexOf(what, StringComparison.Ordinal); at >= 0;
                 at = text.IndexOf(what, at + what.Length, StringComparison.Ordinal))
                ++count;
            return count;
        }

        [Test]
        public void AnExceptionChainGivesTheInnermostMessageAndOneRethrowSectionPerWrapper()
        {
            string message, stackTrace;
            StackTraceUtility.ExtractStringFromExceptionInternal(Nested(), out message, out stackTrace);
            Assert.AreEqual("ArgumentException: innermost", message);
            Assert.AreEqual(2, Count(stackTrace, "Rethrow as "), stackTrace);
            Assert.IsTrue(stackTrace.Contains("Rethrow as TavixException: outer\n"), stackTrace);
            Assert.IsTrue(stackTrace.Contains("Rethrow as InvalidOperationException: middle\n"), stackTrace);
            Assert.IsTrue(stackTrace.IndexOf("middle") < stackTrace.IndexOf("outer"), "innermost section first");
            Assert.IsTrue(stackTrace.Contains("StackTraceTests:AnExceptionChainGivesTheInnermostMessage"), "the current frames follow");

            Exception empty = new Exception("   ");
            StackTraceUtility.ExtractStringFromExceptionInternal(empty, out message, out stackTrace);
            Assert.AreEqual("Exception", message, "a blank message is left out");
        }

        [Test]
        public void ExtractionRefusesWhatIsNoExceptionAndSystemTypeTestsOnlyTakeText()
        {
            string message, stackTrace;
            Assert.Throws<ArgumentException>(() => StackTraceUtility.ExtractStringFromExceptionInternal("text", out message, out stackTrace));
            Assert.Throws<ArgumentException>(() => StackTraceUtility.ExtractStringFromExceptionInternal(null, out message, out stackTrace));
            Assert.Throws<InvalidCastException>(() => StackTraceUtility.IsSystemStacktraceType(5));
            Assert.IsTrue(StackTraceUtility.IsSystemStacktraceType("System.String.Concat"));
            Assert.IsFalse(StackTraceUtility.IsSystemStacktraceType("Game.Player.Update"));
        }

        [Test]
        public void CapturedTracesNameEachFrameWithFileAndLineWithoutTheProjectFolder()
        {
            string trace = StackTraceUtility.ExtractStackTrace();
            string first = trace.Substring(0, trace.IndexOf('\n'));
            Assert.IsTrue(first.StartsWith("TavixEngine.Tests.StackTraceTests:CapturedTracesNameEachFrameWithFileAndLineWithoutTheProjectFolder() (at "), first);
            Assert.IsTrue(first.Contains("StackTraceTests.cs:"), first);

            string file = new StackTrace(0, true).GetFrame(0).GetFileName();
            string folder = file.Substring(0, file.LastIndexOf('/') + 1);
            StackTraceUtility.SetProjectFolder(folder);
            try
            {
                first = StackTraceUtility.ExtractStackTrace();
                Assert.IsTrue(first.StartsWith("TavixEngine.Tests.StackTraceTests:CapturedTracesNameEachFrameWithFileAndLineWithoutTheProjectFolder() (at StackTraceTests.cs:"), first);
            }
            finally
            {
                StackTraceUtility.SetProjectFolder("");
            }
        }
    }
}
