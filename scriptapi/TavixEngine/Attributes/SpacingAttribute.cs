using System;

namespace TavixEngine
{
    // Space left above a field in editing tools.
    [AttributeUsage(AttributeTargets.Field, Inherited = true, AllowMultiple = true)]
    public class SpacingAttribute : FieldDisplayAttribute
    {
        public readonly float height;

        public SpacingAttribute()
        {
            height = 8f;
        }

        public SpacingAttribute(float height)
        {
            this.height = height;
        }
    }
}
