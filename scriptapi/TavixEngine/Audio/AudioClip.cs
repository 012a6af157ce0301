using System;

namespace TavixEngine
{
    // A sound asset. A clip whose samples a script produces keeps the
    // script's two callbacks; the audio code finds the two invokers below by
    // name and calls them from the sound library's threads.
    public sealed partial class AudioClip : Object
    {
        public delegate void PcmReaderDelegate(float[] data);
        public delegate void PcmPositionDelegate(int position);

#pragma warning disable 649
        PcmReaderDelegate m_PcmReader;
        PcmPositionDelegate m_PcmSetPosition;
#pragma warning restore 649

        // The main thread may clear a callback while the sound library's
        // thread calls it: each is read once, so a test-then-call never
        // sees it vanish in between.
        void InvokePCMReaderCallback_Internal(float[] data)
        {
            PcmReaderDelegate reader = m_PcmReader;
            if (reader != null)
                reader(data);
        }

        void InvokePCMSetPositionCallback_Internal(int position)
        {
            PcmPositionDelegate setPosition = m_PcmSetPosition;
            if (setPosition != null)
                setPosition(position);
        }
    }
}
