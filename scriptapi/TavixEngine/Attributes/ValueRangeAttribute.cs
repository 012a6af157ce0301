using System;

namespace TavixEngine
{
    // The range a number field is edited within in editing tools.
    [AttributeUsage(AttributeTargets.Field, Inherited = true, AllowMultiple = false)]
    public sealed class ValueRangeAttribute : Attribute
    {
        public readonly float min;
        public readonly float max;

        public ValueRangeAttribute(float min, float max)
        {
            this.min = min;
            this.max = max;
        }
    }
}
