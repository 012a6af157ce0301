// Script audio filters for the native filter tests (AudioFilterTests.cpp):
// each records what it was handed so the tests can read it back.
using System;

namespace TavixEngine.Tests
{
    public static class FilterLog
    {
        static int Calls;
        static int Length;
        static int Channels;
        static bool SameArray;
        static float[] s_Last;

        public static int CallCount() { return Calls; }
        public static int LastLength() { return Length; }
        public static int LastChannels() { return Channels; }
        public static bool LastWasSameArray() { return SameArray; }

        public static void Record(float[] data, int channels)
        {
            ++Calls;
            Length = data.Length;
            Channels = channels;
            SameArray = ReferenceEquals(data, s_Last);
            s_Last = data;
        }

        public static void Clear()
        {
            Calls = Length = Channels = 0;
            SameArray = false;
            s_Last = null;
        }
    }

    public class HalvingFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            FilterLog.Record(data, channels);
            for (int i = 0; i < data.Length; ++i)
                data[i] *= 0.5f;
        }
    }

    public class ConstantFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            FilterLog.Record(data, channels);
            for (int i = 0; i < data.Length; ++i)
                data[i] = 0.25f;
        }
    }

    public class ThrowingFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            FilterLog.Record(data, channels);
            data[0] = 9.0f;
            throw new InvalidOperationException("filter failed");
        }
    }
}

namespace TavixEngine.Tests
{
    // Stand-ins for a script-filled clip's reader and position methods
    // (static, so the clip's object they are called on goes unused).
    public static class ClipFeed
    {
        static float s_Value;
        static int s_Reads;
        static int s_Length;
        static int s_Position = -1;

        public static void SetValue(float value) { s_Value = value; }
        public static int ReadCount() { return s_Reads; }
        public static int LastLength() { return s_Length; }
        public static int LastPosition() { return s_Position; }

        public static void Clear()
        {
            s_Value = 0.0f;
            s_Reads = s_Length = 0;
            s_Position = -1;
        }

        public static void Read(float[] data)
        {
            ++s_Reads;
            s_Length = data.Length;
            for (int i = 0; i < data.Length; ++i)
                data[i] = s_Value;
        }

        public static void ThrowingRead(float[] data)
        {
            ++s_Reads;
            data[0] = 9.0f;
            throw new InvalidOperationException("reader failed");
        }

        public static void SetPosition(int position) { s_Position = position; }
    }
}
