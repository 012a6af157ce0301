using System;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // The animator trigger fired as a control enters each state. A class,
    // shared by reference: a control's setter compares by identity, so
    // another instance is a change even with equal names.
    [Serializable]
    public class AnimationTriggers
    {
        const string kDefaultNormalTrigger = "Normal";
        const string kDefaultHighlightedTrigger = "Highlighted";
        const string kDefaultPressedTrigger = "Pressed";
        const string kDefaultDisabledTrigger = "Disabled";

        [FormerlySerializedAs("normalTrigger")]
        [SerializeField]
        string m_NormalTrigger = kDefaultNormalTrigger;

        [FormerlySerializedAs("highlightedTrigger")]
        [FormerlySerializedAs("m_SelectedTrigger")]
        [SerializeField]
        string m_HighlightedTrigger = kDefaultHighlightedTrigger;

        [FormerlySerializedAs("pressedTrigger")]
        [SerializeField]
        string m_PressedTrigger = kDefaultPressedTrigger;

        [FormerlySerializedAs("disabledTrigger")]
        [SerializeField]
        string m_DisabledTrigger = kDefaultDisabledTrigger;

        public string normalTrigger
        {
            get { return m_NormalTrigger; }
            set { m_NormalTrigger = value; }
        }

        public string highlightedTrigger
        {
            get { return m_HighlightedTrigger; }
            set { m_HighlightedTrigger = value; }
        }

        public string pressedTrigger
        {
            get { return m_PressedTrigger; }
            set { m_PressedTrigger = value; }
        }

        public string disabledTrigger
        {
            get { return m_DisabledTrigger; }
            set { m_DisabledTrigger = value; }
        }
    }
}
