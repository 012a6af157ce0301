using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // The shared record of the layout probes: "<call> <object>" in call order
    // (cleared by each fixture).
    public static class LayoutRecord
    {
        public static readonly List<string> calls = new List<string>();

        public static string Take()
        {
            string text = string.Join("|", calls);
            calls.Clear();
            return text;
        }
    }

    // An element answering fixed values, its calculations recorded.
    public class ProbeLayoutElement : MonoBehaviour, ILayoutElement
    {
        public float min = -1f;
        public float preferred = -1f;
        public float flexible = -1f;
        public int priority;
        public bool record;

        public void CalculateLayoutInputHorizontal() { if (record) LayoutRecord.calls.Add("calcH " + name); }
        public void CalculateLayoutInputVertical() { if (record) LayoutRecord.calls.Add("calcV " + name); }

        public float minWidth { get { return min; } }
        public float preferredWidth { get { return preferred; } }
        public float flexibleWidth { get { return flexible; } }
        public float minHeight { get { return min; } }
        public float preferredHeight { get { return preferred; } }
        public float flexibleHeight { get { return flexible; } }
        public int layoutPriority { get { return priority; } }
    }

    // A group that lays nothing out and records every layout call.
    public class ProbeLayoutGroup : MonoBehaviour, ILayoutElement, ILayoutGroup
    {
        public void CalculateLayoutInputHorizontal() { LayoutRecord.calls.Add("calcH " + name); }
        public void CalculateLayoutInputVertical() { LayoutRecord.calls.Add("calcV " + name); }
        public void SetLayoutHorizontal() { LayoutRecord.calls.Add("setH " + name); }
        public void SetLayoutVertical() { LayoutRecord.calls.Add("setV " + name); }

        public float minWidth { get { return -1f; } }
        public float preferredWidth { get { return -1f; } }
        public float flexibleWidth { get { return -1f; } }
        public float minHeight { get { return -1f; } }
        public float preferredHeight { get { return -1f; } }
        public float flexibleHeight { get { return -1f; } }
        public int layoutPriority { get { return 0; } }
    }

    public class ProbeSelfController : MonoBehaviour, ILayoutSelfController
    {
        public void SetLayoutHorizontal() { LayoutRecord.calls.Add("selfH " + name); }
        public void SetLayoutVertical() { LayoutRecord.calls.Add("selfV " + name); }
    }

    // Reports whether its object is left out of its parent's layout.
    public class ProbeIgnorer : MonoBehaviour, ILayoutIgnorer
    {
        public bool ignore;

        public bool ignoreLayout { get { return ignore; } }
    }

    // The group base's protected operations in reach.
    public class ProbeHorizontalGroup : HorizontalLayoutGroup
    {
        public List<RectTransform> children { get { return rectChildren; } }
        public float StartOffset(int axis, float required) { return GetStartOffset(axis, required); }
        public void PlaceAlongAxis(RectTransform rect, int axis, float pos, float size) { SetChildAlongAxis(rect, axis, pos, size); }
    }

    public static class LayoutTestTree
    {
        public static RectTransform Rect(string name, Transform parent, float width = 100f, float height = 100f)
        {
            var go = new GameObject(name);
            RectTransform rect = go.AddComponent<RectTransform>();
            if (parent != null)
                rect.SetParent(parent, false);
            rect.sizeDelta = new Vector2(width, height);
            return rect;
        }

        // A child sized by a layout element as (min, preferred, flexible) on
        // the given axis.
        public static RectTransform Child(string name, Transform parent, float min, float preferred, float flexible,
                                          int axis = 0)
        {
            RectTransform rect = Rect(name, parent);
            LayoutElement element = rect.gameObject.AddComponent<LayoutElement>();
            if (axis == 0)
            {
                element.minWidth = min;
                element.preferredWidth = preferred;
                element.flexibleWidth = flexible;
            }
            else
            {
                element.minHeight = min;
                element.preferredHeight = preferred;
                element.flexibleHeight = flexible;
            }
            return rect;
        }

        // The child's inset from its parent's left and top edges and its
        // size, read from where the rectangle ended up.
        public static Vector4 Placement(RectTransform child)
        {
            Rect parentRect = ((RectTransform)child.parent).rect;
            Rect own = child.rect;
            Vector3 at = child.localPosition;
            return new Vector4(at.x + own.xMin - parentRect.xMin, parentRect.yMax - (at.y + own.yMax), own.width,
                               own.height);
        }
    }
}
