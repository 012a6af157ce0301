using System;
using Object = TavixEngine.Object;
using TavixEngine;
using TavixEngine.UI;

namespace TavixBench
{
    // A drop-down of 20 options shown, then its list and blocker destroyed,
    // against the 21 copies it makes (its template once, the item row 20
    // times) made and destroyed the same way (the baseline). No frame runs:
    // the fade's coroutine takes only its first step, and the next Show's
    // fade stops it. Each returns the number of passes that did what they
    // should.
    public static class DropdownBench
    {
        const int kOptions = 20;

        static Dropdown s_Dropdown;
        static Canvas s_Canvas;
        static GameObject s_Template;
        static readonly GameObject[] s_Copies = new GameObject[kOptions];

        static RectTransform Child(string name, Transform parent, Vector2 size)
        {
            var go = new GameObject(name);
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.SetParent(parent, false);
            rt.sizeDelta = size;
            return rt;
        }

        // A 160 x 30 control on an overlay canvas with an event system, its
        // template 150 high with a content holding one toggle row and its
        // label, shown once so the template carries its row component.
        public static int Setup(int unused)
        {
            EventSystem.currentSystem = new GameObject("system").AddComponent<EventSystem>();
            var root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            s_Canvas = root.AddComponent<Canvas>();
            RectTransform control = Child("dropdown", root.transform, new Vector2(160f, 30f));
            control.gameObject.AddComponent<BenchGraphic>();
            RectTransform template = Child("template", control, new Vector2(0f, 150f));
            template.anchorMin = Vector2.zero;
            template.anchorMax = new Vector2(1f, 0f);
            template.pivot = new Vector2(0.5f, 1f);
            RectTransform content = Child("content", template, new Vector2(0f, 20f));
            content.anchorMin = new Vector2(0f, 1f);
            content.anchorMax = Vector2.one;
            content.pivot = new Vector2(0.5f, 1f);
            RectTransform item = Child("item", content, new Vector2(0f, 20f));
            item.anchorMin = new Vector2(0f, 0.5f);
            item.anchorMax = new Vector2(1f, 0.5f);
            item.gameObject.AddComponent<Toggle>();
            Text label = Child("label", item, Vector2.zero).gameObject.AddComponent<Text>();
            s_Template = template.gameObject;
            s_Template.SetActive(false);
            s_Dropdown = control.gameObject.AddComponent<Dropdown>();
            s_Dropdown.template = template;
            s_Dropdown.itemText = label;
            for (int i = 0; i < kOptions; ++i)
                s_Dropdown.options.Add(new OptionData("Option " + i));
            return RunShow(1) == 1 ? 1 : -1;
        }

        static GameObject Named(Transform parent, string name)
        {
            for (int i = 0; i < parent.childCount; ++i)
            {
                Transform child = parent.GetChild(i);
                if (child.name == name)
                    return child.gameObject;
            }
            return null;
        }

        public static int RunShow(int passes)
        {
            int shown = 0;
            for (int pass = 0; pass < passes; ++pass)
            {
                s_Dropdown.Show();
                GameObject list = Named(s_Dropdown.transform, UITexts.kDropdownListName);
                GameObject blocker = Named(s_Canvas.transform, UITexts.kDropdownBlockerName);
                if (list != null && blocker != null && list.transform.GetChild(0).childCount == kOptions + 1)
                    ++shown;
                Object.DestroyImmediate(list);
                Object.DestroyImmediate(blocker);
            }
            return shown;
        }

        // The same copies: the template while active, then its row 20 times.
        public static int RunInstantiate(int passes)
        {
            int made = 0;
            for (int pass = 0; pass < passes; ++pass)
            {
                s_Template.SetActive(true);
                GameObject list = Object.Instantiate(s_Template);
                s_Template.SetActive(false);
                DropdownItem row = list.GetComponentInChildren<DropdownItem>();
                for (int i = 0; i < kOptions; ++i)
                    s_Copies[i] = Object.Instantiate(row).gameObject;
                if (s_Copies[kOptions - 1] != null)
                    ++made;
                for (int i = 0; i < kOptions; ++i)
                    Object.DestroyImmediate(s_Copies[i]);
                Object.DestroyImmediate(list);
            }
            return made;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
