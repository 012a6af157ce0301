using System;
using System.Text.RegularExpressions;
using TavixEngine.Serialization;

namespace TavixEngine.Events
{
    // The fixed argument a serialized call passes, one field per mode. The
    // object mode also stores its parameter type's name, kept without the
    // version, culture and key-token parts of its assembly.
    [Serializable]
    internal class CallArguments : ISerializationCallbackReceiver
    {
        static readonly Regex s_Version = new Regex(ScriptApiTexts.VersionPattern);
        static readonly Regex s_Culture = new Regex(ScriptApiTexts.CulturePattern);
        static readonly Regex s_PublicKeyToken = new Regex(ScriptApiTexts.PublicKeyTokenPattern);

        [FormerlySerializedAs("objectArgument")]
        [SerializeField]
        internal Object m_ObjectArgument;
        [FormerlySerializedAs("objectArgumentAssemblyTypeName")]
        [SerializeField]
        internal string m_ObjectArgumentAssemblyTypeName;
        [FormerlySerializedAs("intArgument")]
        [SerializeField]
        internal int m_IntArgument;
        [FormerlySerializedAs("floatArgument")]
        [SerializeField]
        internal float m_FloatArgument;
        [FormerlySerializedAs("stringArgument")]
        [SerializeField]
        internal string m_StringArgument;
        [SerializeField]
        internal bool m_BoolArgument;

        public Object objectArgument
        {
            get { return m_ObjectArgument; }
        }

        public string objectArgumentAssemblyTypeName
        {
            get { return m_ObjectArgumentAssemblyTypeName; }
        }

        public int intArgument
        {
            get { return m_IntArgument; }
        }

        public float floatArgument
        {
            get { return m_FloatArgument; }
        }

        public string stringArgument
        {
            get { return m_StringArgument; }
        }

        public bool boolArgument
        {
            get { return m_BoolArgument; }
        }

        public void OnBeforeSerialize()
        {
            StripAssemblyQualifiers();
        }

        public void OnAfterDeserialize()
        {
            StripAssemblyQualifiers();
        }

        void StripAssemblyQualifiers()
        {
            if (string.IsNullOrEmpty(m_ObjectArgumentAssemblyTypeName))
                return;
            string name = s_Version.Replace(m_ObjectArgumentAssemblyTypeName, "");
            name = s_Culture.Replace(name, "");
            m_ObjectArgumentAssemblyTypeName = s_PublicKeyToken.Replace(name, "");
        }
    }
}
