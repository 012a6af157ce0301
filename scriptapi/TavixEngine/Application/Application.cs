using System;

namespace TavixEngine
{
    // Shell: native code finds it by name; its members come with its own code.
    public sealed partial class Application
    {
        static void CallLogCallback(string logString, string stackTrace, LogType type, bool invokedOnMainThread) {}
    }
}
