using System;
using System.Collections.Generic;
using static TavixEngine.Tests.MathChecks;

namespace TavixEngine.Tests
{
    // Color and Color32.
    public class ColourTests
    {
        [Test]
        public void ConversionsLerpScalingAndConstants()
        {
            Color32 c = new Color(0.5f, 1.2f, -0.3f, 1f);
            Assert.IsTrue(c.r == 127 && c.g == 255 && c.b == 0 && c.a == 255, "Color(0.5, 1.2, -0.3, 1) to Color32: " + c);
            Color32 nan = new Color(NaN, 0.999f, 1f, 0f);
            Assert.IsTrue(nan.r == 0 && nan.g == 254 && nan.b == 255, "NaN gives 0, 0.999 gives 254: " + nan);
            Color back = new Color32(255, 0, 128, 64);
            Assert.IsTrue(back.r == 1f && back.g == 0f && back.b == 0.501960814f && back.a == 0.250980407f, "Color32 to Color");
            Assert.IsTrue(MathProbe.Color32RoundTripFailures() == 0, "every Color32 round-trips");
            Assert.IsTrue(Color.Lerp(Color.black, Color.white, 2f).Equals(Color.white), "Lerp clamps above");
            Assert.IsTrue(Color.Lerp(Color.black, Color.white, -1f).Equals(Color.black), "Lerp clamps below");
            Assert.IsTrue((Color.red * 0.5f).Equals(new Color(0.5f, 0f, 0f, 0.5f)), "alpha is scaled too");
            Assert.IsTrue(new Color(1f, 1f, 1f).a == 1f, "three components give alpha 1");
            Assert.IsTrue(!new Color(1f, 2f, 3f, 4f).Equals(new Vector4(1f, 2f, 3f, 4f)), "a Color never Equals a Vector4");
            float c235 = 235f, c4 = 4f, c255 = 255f;
            Assert.IsTrue(Color.yellow.g == c235 / c255 && Color.yellow.b == c4 / c255, "yellow is 235/255, 4/255");
        }
    }
}
