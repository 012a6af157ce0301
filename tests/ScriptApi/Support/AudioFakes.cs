using System;
using System.Reflection;
using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // The audio tests' engine side (tests/ScriptApi/AudioTestCalls.cpp):
    // recorders in front of AudioSource.Play and PlayOneShot, a clip the
    // engine made, and the calls the audio code makes into scripts by name.
    public static class AudioFakes
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetRecording(bool recording);

        // The calls recorded since the last take, one line each; clears them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeCalls();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AudioClip NewClip();

        // Each answers the class name of what the call raised, or "".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string InvokeReader(AudioClip clip, float[] data);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string InvokeSetPosition(AudioClip clip, int position);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string InvokeConfigurationChanged(bool deviceWasChanged);

        // count reader calls by name from a second attached thread.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StartReaderCalls(AudioClip clip, float[] data, int count);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool ReaderCallsDone();
        // Joins the thread; how many of its calls raised.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int FinishReaderCalls();

        // Records until disposed.
        public static IDisposable Record()
        {
            SetRecording(true);
            return new Recording();
        }

        sealed class Recording : IDisposable
        {
            public void Dispose() { SetRecording(false); }
        }

        // A clip's script callback field ("m_PcmReader", "m_PcmSetPosition"):
        // no member of the API creates a script-fed clip.
        public static void SetCallback(AudioClip clip, string field, Delegate callback)
        {
            typeof(AudioClip).GetField(field, BindingFlags.Instance | BindingFlags.NonPublic).SetValue(clip, callback);
        }
    }

    // A script's Play() and Stop() on a source the host gave a script-filled
    // clip, and the clip's reader (tests/ScriptApi/AudioFilterTests.cpp).
    public static class AudioPlayProbe
    {
        public static void FeedConstant(AudioClip clip, float value)
        {
            AudioFakes.SetCallback(clip, "m_PcmReader", (AudioClip.PcmReaderDelegate)(data => {
                for (int i = 0; i < data.Length; ++i)
                    data[i] = value;
            }));
        }

        public static string Play(AudioSource source)
        {
            source.Play();
            return source.isPlaying ? "playing" : "idle";
        }

        public static string Stop(AudioSource source)
        {
            source.Stop();
            return source.isPlaying ? "playing" : "stopped";
        }
    }
}
