using System;

namespace TavixEngine.Tests
{
    // The script side of AudioSource without a running sound system: the
    // settings it keeps, the pitch guard and the receiver rule.
    public class AudioSourceCallTests
    {
        [Test]
        public void NonFinitePitchesAreIgnoredWithTheirOwnWarning()
        {
            var source = new GameObject("pitch").AddComponent<AudioSource>();
            source.pitch = 1.5f;
            var cases = new[]
            {
                new { value = float.PositiveInfinity, message = "Attempt to set pitch to infinite value from script ignored!" },
                new { value = float.NegativeInfinity, message = "Attempt to set pitch to infinite value from script ignored!" },
                new { value = float.NaN, message = "Attempt to set pitch to NaN value from script ignored!" },
            };
            foreach (var c in cases)
            {
                LoggedEntry entry = TestLog.Single(() => source.pitch = c.value);
                Assert.AreEqual(c.message, entry.message);
                Assert.AreEqual(source.GetInstanceID(), entry.instanceID);
                Assert.AreEqual(1.5f, source.pitch);
            }
            Object.DestroyImmediate(source.gameObject);
        }

        [Test]
        public void SettingsRoundTripAndAMissingClipReadsNull()
        {
            var source = new GameObject("settings").AddComponent<AudioSource>();
            source.volume = 0.25f;
            Assert.AreEqual(0.25f, source.volume);
            Assert.IsNull(source.clip);
            source.clip = null;
            Assert.IsNull(source.clip);
            source.PlayOneShot(null, 1.0f);
            Assert.IsFalse(source.isPlaying);
            Object.DestroyImmediate(source.gameObject);
        }

        [Test]
        public void ADestroyedSourceThrows()
        {
            var source = new GameObject("doomed").AddComponent<AudioSource>();
            Object.DestroyImmediate(source.gameObject);
            Assert.Throws<NullReferenceException>(() => source.PlayOneShot(null, 1.0f));
            Assert.Throws<NullReferenceException>(() => source.Stop());
            Assert.Throws<NullReferenceException>(() => { float v = source.volume; });
        }
    }
}
