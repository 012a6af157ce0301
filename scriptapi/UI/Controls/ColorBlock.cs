using System;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // The colour tint of a control's four states, the factor applied to all
    // four channels and the time a non-instant tint takes. Plain stores: the
    // multiplier's authoring range (1 to 5) is not enforced at run time.
    [Serializable]
    public struct ColorBlock
    {
        [FormerlySerializedAs("normalColor")]
        [SerializeField]
        Color m_NormalColor;

        [FormerlySerializedAs("highlightedColor")]
        [FormerlySerializedAs("m_SelectedColor")]
        [SerializeField]
        Color m_HighlightedColor;

        [FormerlySerializedAs("pressedColor")]
        [SerializeField]
        Color m_PressedColor;

        [FormerlySerializedAs("disabledColor")]
        [SerializeField]
        Color m_DisabledColor;

        [ValueRange(1f, 5f)]
        [SerializeField]
        float m_ColorMultiplier;

        [FormerlySerializedAs("fadeDuration")]
        [SerializeField]
        float m_FadeDuration;

        public Color normalColor
        {
            get { return m_NormalColor; }
            set { m_NormalColor = value; }
        }

        public Color highlightedColor
        {
            get { return m_HighlightedColor; }
            set { m_HighlightedColor = value; }
        }

        public Color pressedColor
        {
            get { return m_PressedColor; }
            set { m_PressedColor = value; }
        }

        public Color disabledColor
        {
            get { return m_DisabledColor; }
            set { m_DisabledColor = value; }
        }

        public float colorMultiplier
        {
            get { return m_ColorMultiplier; }
            set { m_ColorMultiplier = value; }
        }

        public float fadeDuration
        {
            get { return m_FadeDuration; }
            set { m_FadeDuration = value; }
        }

        // Made from bytes so the tints are exactly n / 255: the disabled alpha
        // is 128 / 255, not 0.5. A zeroed record is no default: all its
        // colours are transparent black and its multiplier 0.
        public static ColorBlock DefaultColors
        {
            get
            {
                var block = new ColorBlock();
                block.m_NormalColor = new Color32(255, 255, 255, 255);
                block.m_HighlightedColor = new Color32(245, 245, 245, 255);
                block.m_PressedColor = new Color32(200, 200, 200, 255);
                block.m_DisabledColor = new Color32(200, 200, 200, 128);
                block.m_ColorMultiplier = 1.0f;
                block.m_FadeDuration = 0.1f;
                return block;
            }
        }

        // Member by member by value (a NaN equals a NaN, so a NaN tint does
        // not re-apply the state on every assignment).
        internal bool SameAs(ColorBlock other)
        {
            return SameColor(m_NormalColor, other.m_NormalColor) &&
                   SameColor(m_HighlightedColor, other.m_HighlightedColor) &&
                   SameColor(m_PressedColor, other.m_PressedColor) &&
                   SameColor(m_DisabledColor, other.m_DisabledColor) &&
                   m_ColorMultiplier.Equals(other.m_ColorMultiplier) && m_FadeDuration.Equals(other.m_FadeDuration);
        }

        static bool SameColor(Color a, Color b)
        {
            return a.r.Equals(b.r) && a.g.Equals(b.g) && a.b.Equals(b.b) && a.a.Equals(b.a);
        }
    }
}
