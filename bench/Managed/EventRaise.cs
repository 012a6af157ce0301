using System;
using TavixEngine.Events;

namespace TavixBench
{
    // An event with four run-time listeners raised with a reference argument,
    // against a multicast delegate of the same four methods (the baseline);
    // and the same for the parameterless event UI buttons raise and a
    // two-argument event.
    public static class EventRaise
    {
        class Receiver
        {
            public int count;

            public void First(string text) { count += 1; }
            public void Second(string text) { count += 2; }
            public void Third(string text) { count += 3; }
            public void Fourth(string text) { count += 4; }
            public void First(string text, string more) { count += 1; }
            public void Second(string text, string more) { count += 2; }
            public void Third(string text, string more) { count += 3; }
            public void Fourth(string text, string more) { count += 4; }
            public void First() { count += 1; }
            public void Second() { count += 2; }
            public void Third() { count += 3; }
            public void Fourth() { count += 4; }
        }

        static readonly Receiver s_Receiver = new Receiver();
        static readonly TavixEvent<string> s_Event = MakeEvent();
        static readonly TavixAction<string> s_Delegate = (TavixAction<string>)Delegate.Combine(
            new TavixAction<string>(s_Receiver.First), new TavixAction<string>(s_Receiver.Second),
            new TavixAction<string>(s_Receiver.Third), new TavixAction<string>(s_Receiver.Fourth));
        const string kText = "raised";
        static readonly TavixEvent s_Event0 = MakeEvent0();
        static readonly TavixAction s_Delegate0 = (TavixAction)Delegate.Combine(
            new TavixAction(s_Receiver.First), new TavixAction(s_Receiver.Second),
            new TavixAction(s_Receiver.Third), new TavixAction(s_Receiver.Fourth));

        static TavixEvent<string> MakeEvent()
        {
            var raised = new TavixEvent<string>();
            raised.AddListener(s_Receiver.First);
            raised.AddListener(s_Receiver.Second);
            raised.AddListener(s_Receiver.Third);
            raised.AddListener(s_Receiver.Fourth);
            return raised;
        }

        static readonly TavixEvent<string, string> s_Event2 = MakeEvent2();
        static readonly TavixAction<string, string> s_Delegate2 = (TavixAction<string, string>)Delegate.Combine(
            new TavixAction<string, string>(s_Receiver.First), new TavixAction<string, string>(s_Receiver.Second),
            new TavixAction<string, string>(s_Receiver.Third), new TavixAction<string, string>(s_Receiver.Fourth));

        static TavixEvent<string, string> MakeEvent2()
        {
            var raised = new TavixEvent<string, string>();
            raised.AddListener(s_Receiver.First);
            raised.AddListener(s_Receiver.Second);
            raised.AddListener(s_Receiver.Third);
            raised.AddListener(s_Receiver.Fourth);
            return raised;
        }

        public static int RaiseEvent2(int raises)
        {
            for (int i = 0; i < raises; ++i)
                s_Event2.Invoke(kText, kText);
            return s_Receiver.count;
        }

        public static int RaiseDelegate2(int raises)
        {
            for (int i = 0; i < raises; ++i)
                s_Delegate2(kText, kText);
            return s_Receiver.count;
        }

        static TavixEvent MakeEvent0()
        {
            var raised = new TavixEvent();
            raised.AddListener(s_Receiver.First);
            raised.AddListener(s_Receiver.Second);
            raised.AddListener(s_Receiver.Third);
            raised.AddListener(s_Receiver.Fourth);
            return raised;
        }

        public static int RaiseEvent0(int raises)
        {
            for (int i = 0; i < raises; ++i)
                s_Event0.Invoke();
            return s_Receiver.count;
        }

        public static int RaiseDelegate0(int raises)
        {
            for (int i = 0; i < raises; ++i)
                s_Delegate0();
            return s_Receiver.count;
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
