using System;
using TavixEngine;
using TavixEngine.UI;

namespace TavixBench
{
    // One click delivered to an event trigger holding a single pointer-click
    // entry (the receiver, the walk over the entries, the entry's listeners)
    // against the same listeners raised directly (the baseline). Each pass is
    // 1,000 clicks; each returns the number of passes whose listener saw all
    // of them.
    public static class EventTriggerBench
    {
        const int kClicks = 1000;

        static EventTrigger s_Trigger;
        static TriggerListeners s_Direct;
        static PointerEventData s_Data;
        static int s_Heard;

        static void Heard(BaseEventData data)
        {
            ++s_Heard;
        }

        public static int Setup(int unused)
        {
            EventSystem system = new GameObject("system").AddComponent<EventSystem>();
            EventSystem.currentSystem = system;
            s_Data = new PointerEventData(system);
            s_Trigger = new GameObject("trigger").AddComponent<EventTrigger>();
            var entry = new TriggerEntry();
            entry.listeners.AddListener(Heard);
            s_Trigger.triggers.Add(entry);
            s_Direct = new TriggerListeners();
            s_Direct.AddListener(Heard);
            return 1;
        }

        public static int RunTriggerClick(int passes)
        {
            int done = 0;
            for (int pass = 0; pass < passes; ++pass)
            {
                s_Heard = 0;
                for (int i = 0; i < kClicks; ++i)
                    s_Trigger.OnPointerClick(s_Data);
                if (s_Heard == kClicks)
                    ++done;
            }
            return done;
        }

        public static int RunDirectInvoke(int passes)
        {
            int done = 0;
            for (int pass = 0; pass < passes; ++pass)
            {
                s_Heard = 0;
                for (int i = 0; i < kClicks; ++i)
                    s_Direct.Invoke(s_Data);
                if (s_Heard == kClicks)
                    ++done;
            }
            return done;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
