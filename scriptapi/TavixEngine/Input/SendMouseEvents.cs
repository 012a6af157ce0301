using System;

namespace TavixEngine
{
    // Shell: native code finds it by name; its members come with its own code.
    public sealed class SendMouseEvents
    {
        static void SetMouseMoved() {}
        static void DoSendMouseEvents(int skipRTCameras) {}
    }
}
