using System;

namespace TavixBench
{
    // The script-field read benchmark's fixtures.
    [Serializable]
    public class ThirtyTwoFloats
    {
        public float f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15;
        public float f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31;
    }

    [Serializable]
    public class ThousandInts
    {
        public int[] values;
    }

    [Serializable]
    public class EightStrings
    {
        public string s0, s1, s2, s3, s4, s5, s6, s7;
    }
}

namespace TavixBench
{
    // The script-field remap benchmark's fixture: 1,000 engine references.
    [Serializable]
    public class ThousandReferences
    {
        public TavixEngine.TextAsset[] refs;
    }
}

namespace TavixBench
{
    // The script-object load benchmark's behaviour: 32 float fields.
    public class FloatFieldsBehaviour : TavixEngine.MonoBehaviour
    {
        public float f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15;
        public float f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31;
    }
}
