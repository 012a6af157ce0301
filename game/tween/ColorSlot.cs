// The material colour property a renderer tint reads and writes: each
// member's name is the property's name, passed as it is to the material.
public enum ColorSlot
{
    // The main colour, the one Material.color reads.
    _Color = 0,
    _SpecColor = 1,
    _EmissionColor = 2,
    _TintColor = 3
}
