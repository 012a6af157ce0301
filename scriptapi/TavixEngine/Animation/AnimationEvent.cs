using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // An animation event as handlers receive it. Native code makes and fills
    // these by field name when it fires an event (the engine checks the
    // fields once the assembly loads); scripts may make their own.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationEvent
    {
        internal float m_Time;
        internal string m_FunctionName;
        internal string m_StringParameter;
        internal Object m_ObjectReferenceParameter;
        internal float m_FloatParameter;
        internal int m_IntParameter;
        internal int m_MessageOptions;
        // 0 none, 1 a legacy animation component, 2 an animator.
        internal int m_Source;
        internal AnimationState m_LegacyState;
        internal AnimatorStateInfo m_StateInfo;
        internal AnimatorClipInfo m_ClipInfo;

        const int kSourceLegacyAnimation = 1;
        const int kSourceAnimator = 2;

        public AnimationEvent()
        {
            m_Time = 0.0f;
            m_FunctionName = "";
            m_StringParameter = "";
            m_ObjectReferenceParameter = null;
            m_FloatParameter = 0.0f;
            m_IntParameter = 0;
            m_MessageOptions = 0;
            m_Source = 0;
            m_LegacyState = null;
        }

        [Obsolete("Use stringParameter instead")]
        public string stringData { get { return m_StringParameter; } set { m_StringParameter = value; } }
        public string stringParameter { get { return m_StringParameter; } set { m_StringParameter = value; } }
        public float floatParameter { get { return m_FloatParameter; } set { m_FloatParameter = value; } }
        public int intParameter { get { return m_IntParameter; } set { m_IntParameter = value; } }
        public Object objectReferenceParameter
        {
            get { return m_ObjectReferenceParameter; }
            set { m_ObjectReferenceParameter = value; }
        }
        public string functionName { get { return m_FunctionName; } set { m_FunctionName = value; } }
        public float time { get { return m_Time; } set { m_Time = value; } }
        public SendMessageOptions messageOptions
        {
            get { return (SendMessageOptions)m_MessageOptions; }
            set { m_MessageOptions = (int)value; }
        }

        public bool firedByLegacyAnimation { get { return m_Source == kSourceLegacyAnimation; } }
        public bool firedByAnimator { get { return m_Source == kSourceAnimator; } }

        public AnimationState legacyState
        {
            get
            {
                if (m_Source != kSourceLegacyAnimation)
                    Debug.LogError(ScriptApiTexts.EventNotFiredByLegacyAnimation);
                return m_LegacyState;
            }
        }

        public AnimatorStateInfo stateInfo
        {
            get
            {
                if (m_Source != kSourceAnimator)
                    Debug.LogError(ScriptApiTexts.EventNotFiredByAnimator);
                return m_StateInfo;
            }
        }

        public AnimatorClipInfo clipInfo
        {
            get
            {
                if (m_Source != kSourceAnimator)
                    Debug.LogError(ScriptApiTexts.EventNotFiredByAnimator);
                return m_ClipInfo;
            }
        }

        // The function name's hash times 33 plus the time's hash, wrapping.
        public int ComputeHash()
        {
            unchecked
            {
                return m_FunctionName.GetHashCode() * 33 + m_Time.GetHashCode();
            }
        }
    }
}
