namespace TavixEngine
{
    // How GUI.DrawTexture fits an image into a rectangle of another aspect.
    public enum ScaleMode
    {
        // The whole image over the whole rectangle, distorted.
        StretchToFill = 0,
        // The rectangle filled, the image's overhang cut off.
        ScaleAndCrop = 1,
        // The whole image inside the rectangle, centred.
        ScaleToFit = 2,
    }
}
