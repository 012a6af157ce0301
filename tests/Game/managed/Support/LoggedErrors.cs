using System;
using System.Collections.Generic;

namespace TavixEngine.Tests
{
    // The errors and exceptions the engine logged while an action ran.
    public static class LoggedErrors
    {
        // Log types: 0 error, 1 assert, 4 exception.
        public static List<string> During(Action action)
        {
            var errors = new List<string>();
            foreach (LoggedEntry entry in TestLog.During(action))
            {
                if (entry.type == 0 || entry.type == 1 || entry.type == 4)
                    errors.Add(entry.message);
            }
            return errors;
        }

        public static void None(Action action, string note)
        {
            List<string> errors = During(action);
            if (errors.Count != 0)
                Assert.Fail(note + ": " + string.Join(" | ", errors));
        }
    }
}
