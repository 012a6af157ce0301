using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // A 160 x 30 drop-down on the controls' stage, built by hand: a caption
    // text and image, and an inactive template 150 high hanging 2 above the
    // control's bottom, whose content (20 high, at its top) holds one 20 high
    // item row with a toggle and a label. The value event's calls are heard.
    public class DropdownRig
    {
        public readonly ControlStage stage;
        public readonly Dropdown dropdown;
        public readonly RectTransform template;
        public readonly RectTransform content;
        public readonly RectTransform item;
        public readonly Text caption;
        public readonly Image captionImage;
        public readonly Text label;
        public readonly List<int> heard = new List<int>();

        public DropdownRig(Vector2 position, params string[] options)
        {
            stage = new ControlStage();
            RectTransform rect = stage.Painted("dropdown", new Vector2(160f, 30f), Color.white);
            rect.anchoredPosition = position;
            caption = stage.Rect("caption", Vector2.zero, rect).gameObject.AddComponent<Text>();
            captionImage = stage.Rect("captionImage", new Vector2(20f, 20f), rect).gameObject.AddComponent<Image>();

            template = stage.Rect("template", new Vector2(0f, 150f), rect);
            Stretch(template, 0f, 0f, 1f);
            template.anchoredPosition = new Vector2(0f, 2f);
            content = stage.Rect("content", new Vector2(0f, 20f), template);
            Stretch(content, 1f, 1f, 1f);
            item = stage.Rect("item", new Vector2(0f, 20f), content);
            Stretch(item, 0.5f, 0.5f, 0.5f);
            item.gameObject.AddComponent<Toggle>();
            label = stage.Rect("label", Vector2.zero, item).gameObject.AddComponent<Text>();
            template.gameObject.SetActive(false);

            dropdown = rect.gameObject.AddComponent<Dropdown>();
            dropdown.template = template;
            dropdown.captionText = caption;
            dropdown.captionImage = captionImage;
            dropdown.itemText = label;
            dropdown.AddOptions(new List<string>(options));
            dropdown.onValueChanged.AddListener(index => heard.Add(index));
        }

        // Full width, the given vertical anchors and pivot.
        static void Stretch(RectTransform rect, float anchorMinY, float anchorMaxY, float pivotY)
        {
            rect.anchorMin = new Vector2(0f, anchorMinY);
            rect.anchorMax = new Vector2(1f, anchorMaxY);
            rect.pivot = new Vector2(0.5f, pivotY);
        }

        // The shown list, or null.
        public RectTransform List()
        {
            return Child(dropdown.transform, UITexts.kDropdownListName);
        }

        public static RectTransform Child(Transform parent, string name)
        {
            for (int i = 0; i < parent.childCount; ++i)
            {
                Transform child = parent.GetChild(i);
                if (child.name == name)
                    return child as RectTransform;
            }
            return null;
        }

        // The shown list's rows, in order (the inactive item copy left out).
        public List<Toggle> Rows()
        {
            var rows = new List<Toggle>();
            Transform shownContent = List().GetChild(0);
            for (int i = 1; i < shownContent.childCount; ++i)
                rows.Add(shownContent.GetChild(i).GetComponent<Toggle>());
            return rows;
        }

        public float ListAlpha()
        {
            return List().GetComponent<CanvasGroup>().alpha;
        }
    }
}
