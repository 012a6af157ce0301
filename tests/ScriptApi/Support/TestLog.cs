using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // One engine log entry as TestLog recorded it. Mode and instance ID are 0
    // for entries written without the log entry hook (managed exceptions).
    public struct LoggedEntry
    {
        public string message;
        public string stackTrace;
        public int type;
        public uint mode;
        public int instanceID;

        public override string ToString()
        {
            return string.Format("[type {0} mode 0x{1:x} id {2}] {3}", type, mode, instanceID, message);
        }
    }

    // Records what the engine logs between Begin and End (LogTestCalls.cpp);
    // nothing is printed meanwhile.
    public static class TestLog
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Begin();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string[] End();

        public static List<LoggedEntry> Stop()
        {
            string[] fields = End();
            var entries = new List<LoggedEntry>();
            for (int i = 0; i + 4 < fields.Length; i += 5)
            {
                entries.Add(new LoggedEntry
                {
                    message = fields[i],
                    stackTrace = fields[i + 1],
                    type = int.Parse(fields[i + 2]),
                    mode = uint.Parse(fields[i + 3]),
                    instanceID = int.Parse(fields[i + 4])
                });
            }
            return entries;
        }

        // Runs action while recording; its entries. An action that throws
        // still ends the recording.
        public static List<LoggedEntry> During(Action action)
        {
            Begin();
            try
            {
                action();
            }
            catch
            {
                Stop();
                throw;
            }
            return Stop();
        }

        // The one entry action logged (fails otherwise).
        public static LoggedEntry Single(Action action)
        {
            List<LoggedEntry> entries = During(action);
            if (entries.Count != 1)
                Assert.Fail("expected one log entry, got " + entries.Count + ": " + string.Join(" | ", entries));
            return entries[0];
        }
    }
}
