using System;

namespace TavixEngine
{
    // The native audio code finds these by name; their bodies come with the
    // clip's PCM reader and position callbacks.
    public sealed partial class AudioClip
    {
        static void InvokePCMReaderCallback_Internal(AudioClip clip, float[] data) {}
        static void InvokePCMSetPositionCallback_Internal(AudioClip clip, int position) {}
    }
}
