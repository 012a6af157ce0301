using System;

namespace TavixEngine
{
    // The base of the attributes that only change how a field is shown in
    // editing tools; nothing reads them at run time.
    [AttributeUsage(AttributeTargets.Field, Inherited = true, AllowMultiple = false)]
    public abstract class FieldDisplayAttribute : Attribute
    {
        protected FieldDisplayAttribute()
        {
        }
    }
}
