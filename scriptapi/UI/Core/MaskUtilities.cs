using System.Collections.Generic;

namespace TavixEngine.UI
{
    // The hierarchy searches masks and masked graphics share. Each takes its
    // component list from the pool and gives it back, so none allocates once
    // the pool is warm.
    public static class MaskUtilities
    {
        // Tells every maskable element below the mask (not on the mask's own
        // object, whose graphic the mask itself modifies) to work out its
        // stencil state again.
        public static void NotifyStencilStateChanged(Component mask)
        {
            // A mask already taken off its game object (torn down) has
            // nothing below it any more.
            if (mask == null || mask.gameObject == null)
                return;
            List<Component> components = ListPool<Component>.Get();
            mask.GetComponentsInChildren(components);
            for (int i = 0; i < components.Count; i++)
            {
                Component component = components[i];
                if (component == null || component.gameObject == mask.gameObject)
                    continue;
                IMaskable maskable = component as IMaskable;
                if (maskable != null)
                    maskable.RecalculateMasking();
            }
            ListPool<Component>.Release(components);
        }

        // Tells every clippable element below the mask (not on the mask's own
        // object: a rect mask never clips its own graphic) to find its
        // clipper again.
        public static void Notify2DMaskStateChanged(Component mask)
        {
            List<Component> components = ListPool<Component>.Get();
            mask.GetComponentsInChildren(components);
            for (int i = 0; i < components.Count; i++)
            {
                Component component = components[i];
                if (component == null || component.gameObject == mask.gameObject)
                    continue;
                IClippable clippable = component as IClippable;
                if (clippable != null)
                    clippable.RecalculateClipping();
            }
            ListPool<Component>.Release(components);
        }

        // The nearest transform at or above start whose canvas sorts on its
        // own, else the topmost one that has a canvas; null when none has.
        // Stencil bits are counted only up to there: a canvas that sorts on
        // its own may be drawn apart from the masks above it.
        public static Transform FindRootSortOverrideCanvas(Transform start)
        {
            if (start == null)
                return null;
            Transform rootCanvas = null;
            for (Transform t = start; t != null; t = t.parent)
            {
                Canvas canvas = t.GetComponent<Canvas>();
                if (canvas == null)
                    continue;
                if (canvas.overrideSorting)
                    return t;
                rootCanvas = t;
            }
            return rootCanvas;
        }

        // The number of transforms strictly above the given one, up to and
        // including stopAfter, that hold an active mask with an active
        // graphic. A mask without a graphic writes no stencil, so it does not
        // count.
        public static int GetStencilDepth(Transform transform, Transform stopAfter)
        {
            int depth = 0;
            if (transform == stopAfter)
                return depth;

            List<Mask> masks = ListPool<Mask>.Get();
            for (Transform t = transform.parent; t != null; t = t.parent)
            {
                t.GetComponents(masks);
                for (int i = 0; i < masks.Count; ++i)
                {
                    Mask mask = masks[i];
                    if (mask == null || !mask.IsActive())
                        continue;
                    Graphic graphic = mask.graphic;
                    if (graphic != null && graphic.IsActive())
                    {
                        ++depth;
                        break;
                    }
                }
                if (t == stopAfter)
                    break;
            }
            ListPool<Mask>.Release(masks);
            return depth;
        }

        // The nearest active rect mask strictly above the element, looking no
        // higher than the nearest canvas (whose own object still counts).
        public static RectMask2D GetRectMaskForClippable(IClippable clippable)
        {
            List<RectMask2D> rectMaskComponents = ListPool<RectMask2D>.Get();
            RectMask2D componentToReturn = null;
            Transform t = clippable.rectTransform.parent;
            while (t != null && componentToReturn == null)
            {
                t.GetComponents(rectMaskComponents);
                for (int i = 0; i < rectMaskComponents.Count; ++i)
                {
                    RectMask2D mask = rectMaskComponents[i];
                    if (mask != null && mask.IsActive())
                    {
                        componentToReturn = mask;
                        break;
                    }
                }
                if (componentToReturn == null && t.GetComponent<Canvas>() != null)
                    break;
                t = t.parent;
            }
            ListPool<RectMask2D>.Release(rectMaskComponents);
            return componentToReturn;
        }

        // The clipper itself and every active rect mask above it, nearest
        // first, up to and including the nearest canvas's object.
        public static void GetRectMasksForClip(RectMask2D clipper, List<RectMask2D> masks)
        {
            masks.Clear();
            List<RectMask2D> rectMaskComponents = ListPool<RectMask2D>.Get();
            for (Transform t = clipper.transform; t != null; t = t.parent)
            {
                t.GetComponents(rectMaskComponents);
                for (int i = 0; i < rectMaskComponents.Count; ++i)
                {
                    RectMask2D mask = rectMaskComponents[i];
                    if (mask != null && mask.IsActive())
                        masks.Add(mask);
                }
                if (t.GetComponent<Canvas>() != null)
                    break;
            }
            ListPool<RectMask2D>.Release(rectMaskComponents);
        }
    }
}
