using System;

namespace TavixEngine.Serialization
{
    // The names a field was stored under before.
    [AttributeUsage(AttributeTargets.Field, AllowMultiple = true, Inherited = false)]
    public sealed class FormerlySerializedAsAttribute : Attribute
    {
        readonly string m_OldName;

        public FormerlySerializedAsAttribute(string oldName)
        {
            m_OldName = oldName;
        }

        public string oldName
        {
            get { return m_OldName; }
        }
    }
}
