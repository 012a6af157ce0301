using System;
using TavixEngine.Events;

namespace TavixBench
{
    // An event with four run-time listeners raised with a reference argument,
    // against a multicast delegate of the same four methods (the baseline).
    public static class EventRaise
    {
        class Receiver
        {
            public int count;

            public void First(string text) { count += 1; }
            public void Second(string text) { count += 2; }
            public void Third(string text) { count += 3; }
            public void Fourth(string text) { count += 4; }
        }

        static readonly Receiver s_Receiver = new Receiver();
        static readonly TavixEvent<string> s_Event = MakeEvent();
        static readonly TavixAction<string> s_Delegate = (TavixAction<string>)Delegate.Combine(
            new TavixAction<string>(s_Receiver.First), new TavixAction<string>(s_Receiver.Second),
            new TavixAction<string>(s_Receiver.Third), new TavixAction<string>(s_Receiver.Fourth));
        const string kText = "raised";

        static TavixEvent<string> MakeEvent()
        {
            var raised = new TavixEvent<string>();
            raised.AddListener(s_Receiver.First);
            raised.AddListener(s_Receiver.Second);
            raised.AddListener(s_Receiver.Third);
            raised.AddListener(s_Receiver.Fourth);
            return raised;
        }

        public static int RaiseEvent(int raises)
        {
            for (int i = 0; i < raises; ++i)
                s_Event.Invoke(kText);
            return s_Receiver.count;
        }

        public static int RaiseDelegate(int raises)
        {
            for (int i = 0; i < raises; ++i)
                s_Delegate(kText);
            return s_Receiver.count;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
