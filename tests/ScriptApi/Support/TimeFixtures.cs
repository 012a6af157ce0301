using System.Globalization;

namespace TavixEngine.Tests
{
    // Records what Time reports in the fixed step and in Update.
    public class TimeRecorder : MonoBehaviour
    {
        static string Show(float value)
        {
            return value.ToString("0.####", CultureInfo.InvariantCulture);
        }

        void FixedUpdate()
        {
            CallLog.Add("Fixed:" + Show(Time.deltaTime) + "@" + Show(Time.time));
        }

        void Update()
        {
            CallLog.Add("Update:" + Show(Time.deltaTime) + "/" + Show(Time.unscaledDeltaTime) + "@" + Show(Time.time) +
                        "#" + Time.frameCount);
        }

        // The two real-time readings now: the clock, and its sample at the frame's start.
        public static void SampleClock()
        {
            CallLog.Add("real:" + Show(Time.realtimeSinceStartup) + " frameStart:" + Show(Time.unscaledTime));
        }

        public static void SetScale(float scale)
        {
            Time.timeScale = scale;
            CallLog.Add("scale:" + Show(Time.timeScale));
        }
    }
}
