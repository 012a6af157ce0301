namespace TavixEngine
{
    // Whether a 3D query hits trigger colliders.
    public enum QueryTriggerInteraction
    {
        // As the physics settings say for all queries.
        UseGlobal = 0,
        Ignore = 1,
        Collide = 2,
    }
}
