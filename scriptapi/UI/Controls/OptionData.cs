using System;
using System.Collections.Generic;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // One choice of a drop-down: a text, a sprite, either or both may be null.
    [Serializable]
    public class OptionData
    {
        [SerializeField]
        string m_Text;

        [SerializeField]
        Sprite m_Image;

        public OptionData()
        {
        }

        public OptionData(string text)
        {
            m_Text = text;
        }

        public OptionData(Sprite image)
        {
            m_Image = image;
        }

        public OptionData(string text, Sprite image)
        {
            m_Text = text;
            m_Image = image;
        }

        public string text
        {
            get { return m_Text; }
            set { m_Text = value; }
        }

        public Sprite image
        {
            get { return m_Image; }
            set { m_Image = value; }
        }
    }

    // The stored list of a drop-down's options.
    [Serializable]
    public class OptionDataList
    {
        [SerializeField]
        List<OptionData> m_Options;

        public OptionDataList()
        {
            m_Options = new List<OptionData>();
        }

        public List<OptionData> options
        {
            get { return m_Options; }
            set { m_Options = value; }
        }
    }
}
