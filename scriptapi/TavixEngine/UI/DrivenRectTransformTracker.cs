namespace TavixEngine
{
    // What layout code calls around the rect transforms it drives. The
    // player keeps no record of driven properties, so both calls do nothing.
    public struct DrivenRectTransformTracker
    {
        public void Add(Object driver, RectTransform rectTransform, DrivenTransformProperties drivenProperties)
        {
        }

        public void Clear()
        {
        }
    }
}
