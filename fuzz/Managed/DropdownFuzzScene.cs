using System.Collections.Generic;
using TavixEngine;
using TavixEngine.UI;

namespace TavixFuzz
{
    // Every receiver of the event trigger reachable by kind, as the event
    // system would call them.
    public class FuzzEventTrigger : EventTrigger
    {
        public void Run(int kind, BaseEventData data)
        {
            RunEntries((TriggerKind)kind, data);
        }
    }

    // The drop-down of fuzz_ui_components: a drop-down with an event trigger
    // on its object under a canvas with an event system, its template built
    // by hand (content, an item toggle with a label and an image). The target
    // reads both components' fields from its input; Run puts back the
    // scene's references when asked, breaks the template as the switches
    // say, then plays the taps: clicks, submits and cancels on the control,
    // rows chosen, values set, options added and cleared, hides, and every
    // trigger kind, stored or not.
    public static class DropdownFuzzScene
    {
        static GameObject s_Root;
        static GameObject s_System;
        static Dropdown s_Dropdown;
        static FuzzEventTrigger s_Trigger;
        static RectTransform s_Template;
        static RectTransform s_Item;
        static Text s_Caption;
        static Image s_CaptionImage;
        static Text s_Label;
        static Image s_ItemImage;

        static RectTransform Child(string name, Transform parent, Vector2 size)
        {
            var go = new GameObject(name);
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.SetParent(parent, false);
            rt.sizeDelta = size;
            return rt;
        }

        // 0 the drop-down, 1 the event trigger.
        public static Object Component(int index)
        {
            return index == 0 ? (Object)s_Dropdown : s_Trigger;
        }

        public static void Build()
        {
            s_System = new GameObject("System");
            EventSystem.currentSystem = s_System.AddComponent<EventSystem>();
            s_Root = new GameObject("Canvas");
            s_Root.AddComponent<RectTransform>();
            s_Root.AddComponent<Canvas>();
            s_Root.AddComponent<GraphicRaycaster>();
            RectTransform control = Child("Dropdown", s_Root.transform, new Vector2(160f, 30f));
            control.gameObject.AddComponent<Image>();
            s_Caption = Child("Caption", control, Vector2.zero).gameObject.AddComponent<Text>();
            s_CaptionImage = Child("Caption Image", control, new Vector2(20f, 20f)).gameObject.AddComponent<Image>();
            s_Template = Child("Template", control, new Vector2(0f, 150f));
            s_Template.anchorMin = Vector2.zero;
            s_Template.anchorMax = new Vector2(1f, 0f);
            s_Template.pivot = new Vector2(0.5f, 1f);
            RectTransform content = Child("Content", s_Template, new Vector2(0f, 20f));
            content.anchorMin = new Vector2(0f, 1f);
            content.anchorMax = Vector2.one;
            content.pivot = new Vector2(0.5f, 1f);
            s_Item = Child("Item", content, new Vector2(0f, 20f));
            s_Item.anchorMin = new Vector2(0f, 0.5f);
            s_Item.anchorMax = new Vector2(1f, 0.5f);
            s_Item.gameObject.AddComponent<Toggle>();
            s_Label = Child("Label", s_Item, Vector2.zero).gameObject.AddComponent<Text>();
            s_ItemImage = Child("Item Image", s_Item, new Vector2(20f, 20f)).gameObject.AddComponent<Image>();
            s_Template.gameObject.SetActive(false);
            s_Dropdown = control.gameObject.AddComponent<Dropdown>();
            s_Trigger = control.gameObject.AddComponent<FuzzEventTrigger>();
        }

        // Switches: bit 0 keeps the read references and interactability
        // (zero bytes read it false, and the control then ignores every
        // tap), bits 1-5 break the
        // template (a toggle on it, no item toggle, a plain parent, the item
        // text outside, the item image outside).
        public static void Run(int switches, byte[] taps)
        {
            if ((switches & 1) == 0)
            {
                s_Dropdown.template = s_Template;
                s_Dropdown.captionText = s_Caption;
                s_Dropdown.captionImage = s_CaptionImage;
                s_Dropdown.itemText = s_Label;
                s_Dropdown.itemImage = s_ItemImage;
                s_Dropdown.interactable = true;
            }
            if ((switches & 2) != 0)
                s_Template.gameObject.AddComponent<Toggle>();
            if ((switches & 4) != 0)
                Object.DestroyImmediate(s_Item.GetComponent<Toggle>());
            if ((switches & 8) != 0)
            {
                var plain = new GameObject("Plain");
                plain.transform.SetParent(s_Template, false);
                s_Item.SetParent(plain.transform, false);
            }
            if ((switches & 16) != 0)
                s_Dropdown.itemText = s_Caption;
            if ((switches & 32) != 0)
                s_Dropdown.itemImage = s_CaptionImage;

            var pointer = new PointerEventData(EventSystem.currentSystem);
            for (int i = 0; i < taps.Length; ++i)
            {
                int tap = taps[i];
                switch (tap % 8)
                {
                    case 0: s_Dropdown.OnPointerClick(pointer); break;
                    case 1: s_Dropdown.OnSubmit(pointer); break;
                    case 2: s_Dropdown.OnCancel(pointer); break;
                    case 3: ChooseRow(tap / 8); break;
                    case 4: s_Dropdown.value = (tap / 8) - 8; break;
                    case 5:
                        if ((tap & 8) != 0)
                            s_Dropdown.ClearOptions();
                        else
                            s_Dropdown.AddOptions(new List<string> { null, "row" + tap });
                        break;
                    case 6: s_Dropdown.Hide(); break;
                    default: s_Trigger.Run((tap / 8) - 2, pointer); break;
                }
            }
            Canvas.ForceUpdateCanvases();
        }

        // A row of the shown list by its child index, the item copy too.
        static void ChooseRow(int index)
        {
            Transform list = null;
            for (int i = 0; i < s_Dropdown.transform.childCount; ++i)
            {
                Transform child = s_Dropdown.transform.GetChild(i);
                if (child != s_Template && child.GetComponent<CanvasGroup>() != null)
                    list = child;
            }
            if (list == null)
                return;
            Toggle[] rows = list.GetComponentsInChildren<Toggle>(true);
            if (rows.Length == 0)
                return;
            Toggle row = rows[index % rows.Length];
            row.OnPointerClick(new PointerEventData(EventSystem.currentSystem));
        }

        public static void Clear()
        {
            Object.DestroyImmediate(s_Root);
            Object.DestroyImmediate(s_System);
            s_Root = null;
            s_System = null;
            EventSystem.currentSystem = null;
        }
    }
}
