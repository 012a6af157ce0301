using System;
using System.Collections.Generic;

namespace TavixEngine.Tests
{
    // The script side of audio: the convenience overloads' arguments, and
    // the clip's and settings' members the audio code calls by name.
    public class AudioScriptSideTests
    {
        [Test]
        public void ShortOverloadsPassDelayZeroAndFullVolume()
        {
            var source = new GameObject("overloads").AddComponent<AudioSource>();
            AudioClip clip = AudioFakes.NewClip();
            using (AudioFakes.Record())
            {
                source.Play();
                source.Play(0);
                source.PlayOneShot(clip);
                source.PlayOneShot(clip, 1.0f);
                Assert.AreEqual("Play 0\nPlay 0\nPlayOneShot clip 1\nPlayOneShot clip 1\n", AudioFakes.TakeCalls());
            }
            Object.DestroyImmediate(clip);
            Object.DestroyImmediate(source.gameObject);
        }

        [Test]
        public void ClipCallbacksReachTheirDelegatesAndWithoutOneDoNothing()
        {
            AudioClip clip = AudioFakes.NewClip();
            float[] data = { 1f, 2f, 3f, 4f };
            Assert.AreEqual("", AudioFakes.InvokeReader(clip, data));
            Assert.AreEqual("1,2,3,4", string.Join(",", Array.ConvertAll(data, v => v.ToString())));
            Assert.AreEqual("", AudioFakes.InvokeSetPosition(clip, 1234));

            AudioFakes.SetCallback(clip, "m_PcmReader", (AudioClip.PcmReaderDelegate)(samples => {
                for (int i = 0; i < samples.Length; ++i)
                    samples[i] = 0.5f;
            }));
            int position = -1;
            AudioFakes.SetCallback(clip, "m_PcmSetPosition", (AudioClip.PcmPositionDelegate)(p => position = p));
            Assert.AreEqual("", AudioFakes.InvokeReader(clip, data));
            Assert.AreEqual("0.5,0.5,0.5,0.5", string.Join(",", Array.ConvertAll(data, v => v.ToString())));
            Assert.AreEqual("", AudioFakes.InvokeSetPosition(clip, 1234));
            Assert.AreEqual(1234, position);
            Object.DestroyImmediate(clip);
        }

        [Test]
        public void AReaderClearedWhileAnotherThreadCallsItRaisesNothing()
        {
            AudioClip clip = AudioFakes.NewClip();
            float[] data = new float[64];
            AudioClip.PcmReaderDelegate reader = samples => samples[0] += 1f;
            AudioFakes.StartReaderCalls(clip, data, 10000);
            bool set = false;
            while (!AudioFakes.ReaderCallsDone())
            {
                set = !set;
                AudioFakes.SetCallback(clip, "m_PcmReader", set ? reader : null);
            }
            Assert.AreEqual(0, AudioFakes.FinishReaderCalls());
            Object.DestroyImmediate(clip);
        }

        [Test]
        public void AConfigurationChangeCallsEachHandlerOnce()
        {
            var calls = new List<string>();
            AudioSettings.ConfigurationChangeHandler first = changed => calls.Add("first " + changed);
            AudioSettings.ConfigurationChangeHandler second = changed => calls.Add("second " + changed);

            Assert.AreEqual("", AudioFakes.InvokeConfigurationChanged(true));
            AudioSettings.OnAudioConfigurationChanged += first;
            AudioSettings.OnAudioConfigurationChanged += second;
            try
            {
                Assert.AreEqual("", AudioFakes.InvokeConfigurationChanged(true));
                Assert.AreEqual("first True,second True", string.Join(",", calls.ToArray()));
                calls.Clear();
                AudioSettings.OnAudioConfigurationChanged -= first;
                Assert.AreEqual("", AudioFakes.InvokeConfigurationChanged(false));
                Assert.AreEqual("second False", string.Join(",", calls.ToArray()));
            }
            finally
            {
                AudioSettings.OnAudioConfigurationChanged -= first;
                AudioSettings.OnAudioConfigurationChanged -= second;
            }
        }
    }
}
