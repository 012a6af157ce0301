using System;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // Where keyboard and game-pad moves take the selection from a control.
    // The explicit targets stay stored in every mode; only Explicit reads
    // them. The owner notices a change only when the whole record is
    // assigned to it, so the accessors are plain.
    [Serializable]
    public struct Navigation
    {
        [FormerlySerializedAs("mode")]
        [SerializeField]
        NavigationMode m_Mode;

        [FormerlySerializedAs("selectOnUp")]
        [SerializeField]
        Selectable m_SelectOnUp;

        [FormerlySerializedAs("selectOnDown")]
        [SerializeField]
        Selectable m_SelectOnDown;

        [FormerlySerializedAs("selectOnLeft")]
        [SerializeField]
        Selectable m_SelectOnLeft;

        [FormerlySerializedAs("selectOnRight")]
        [SerializeField]
        Selectable m_SelectOnRight;

        public NavigationMode mode
        {
            get { return m_Mode; }
            set { m_Mode = value; }
        }

        public Selectable selectOnUp
        {
            get { return m_SelectOnUp; }
            set { m_SelectOnUp = value; }
        }

        public Selectable selectOnDown
        {
            get { return m_SelectOnDown; }
            set { m_SelectOnDown = value; }
        }

        public Selectable selectOnLeft
        {
            get { return m_SelectOnLeft; }
            set { m_SelectOnLeft = value; }
        }

        public Selectable selectOnRight
        {
            get { return m_SelectOnRight; }
            set { m_SelectOnRight = value; }
        }

        // A selectable starts with both axes searched and no targets.
        public static Navigation defaultNavigation
        {
            get
            {
                var navigation = new Navigation();
                navigation.m_Mode = NavigationMode.Automatic;
                return navigation;
            }
        }

        // Member by member, the targets by the engine's object equality: the
        // owner's setter re-applies its state only on a real change.
        internal bool SameAs(Navigation other)
        {
            return m_Mode == other.m_Mode && m_SelectOnUp == other.m_SelectOnUp &&
                   m_SelectOnDown == other.m_SelectOnDown && m_SelectOnLeft == other.m_SelectOnLeft &&
                   m_SelectOnRight == other.m_SelectOnRight;
        }
    }
}
