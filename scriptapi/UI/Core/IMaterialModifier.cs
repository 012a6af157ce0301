namespace TavixEngine.UI
{
    // A component that changes the material its graphic renders with; the
    // graphic passes its material through each one on its game object, in
    // component order.
    public interface IMaterialModifier
    {
        Material GetModifiedMaterial(Material baseMaterial);
    }
}
