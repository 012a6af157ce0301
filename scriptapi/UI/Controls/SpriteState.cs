using System;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // The sprites a control's image shows in its non-normal states. There is
    // none for the normal state: it swaps back to null, which gives the image
    // its own sprite again.
    [Serializable]
    public struct SpriteState
    {
        [FormerlySerializedAs("highlightedSprite")]
        [FormerlySerializedAs("m_SelectedSprite")]
        [SerializeField]
        Sprite m_HighlightedSprite;

        [FormerlySerializedAs("pressedSprite")]
        [SerializeField]
        Sprite m_PressedSprite;

        [FormerlySerializedAs("disabledSprite")]
        [SerializeField]
        Sprite m_DisabledSprite;

        public Sprite highlightedSprite
        {
            get { return m_HighlightedSprite; }
            set { m_HighlightedSprite = value; }
        }

        public Sprite pressedSprite
        {
            get { return m_PressedSprite; }
            set { m_PressedSprite = value; }
        }

        public Sprite disabledSprite
        {
            get { return m_DisabledSprite; }
            set { m_DisabledSprite = value; }
        }

        // Member by member, by the engine's object equality.
        internal bool SameAs(SpriteState other)
        {
            return m_HighlightedSprite == other.m_HighlightedSprite && m_PressedSprite == other.m_PressedSprite &&
                   m_DisabledSprite == other.m_DisabledSprite;
        }
    }
}
