using System;
using System.Collections.Generic;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // Links toggles so that at most one is on (radio buttons), optionally
    // forbidding that all are off. Its members are the enabled toggles that
    // name it, in joining order; the toggles register themselves.
    [ComponentMenuPath("UI/Toggle Group", 32)]
    public class ToggleGroup : UIBehaviour
    {
        [SerializeField]
        bool m_AllowAllOff;

        [NonSerialized]
        readonly List<Toggle> m_Members = new List<Toggle>();

        protected ToggleGroup()
        {
        }

        public bool allowAllOff
        {
            get { return m_AllowAllOff; }
            set { m_AllowAllOff = value; }
        }

        public void Register(Toggle toggle)
        {
            if (!m_Members.Contains(toggle))
                m_Members.Add(toggle);
        }

        public void Unregister(Toggle toggle)
        {
            m_Members.Remove(toggle);
        }

        // Only members may claim the group: anything else is a misuse by the
        // caller, raised as an argument error.
        void CheckMember(Toggle toggle)
        {
            if (toggle == null || !m_Members.Contains(toggle))
                throw new ArgumentException(string.Format(UITexts.kToggleNotInGroup, toggle, this));
        }

        // Turns every other member off, each telling its listeners false.
        public void NotifyOn(Toggle toggle)
        {
            CheckMember(toggle);
            for (int i = 0; i < m_Members.Count; ++i)
            {
                if (m_Members[i] == toggle)
                    continue;
                m_Members[i].isOn = false;
            }
        }

        public bool AnyOn()
        {
            for (int i = 0; i < m_Members.Count; ++i)
            {
                if (m_Members[i].isOn)
                    return true;
            }
            return false;
        }

        // Evaluated as it is walked: it shows the members' states then.
        public IEnumerable<Toggle> OnToggles()
        {
            for (int i = 0; i < m_Members.Count; ++i)
            {
                if (m_Members[i].isOn)
                    yield return m_Members[i];
            }
        }

        // Every member off, even where all off is not allowed.
        public void TurnAllOff()
        {
            bool allowed = m_AllowAllOff;
            m_AllowAllOff = true;
            for (int i = 0; i < m_Members.Count; ++i)
                m_Members[i].isOn = false;
            m_AllowAllOff = allowed;
        }
    }
}
