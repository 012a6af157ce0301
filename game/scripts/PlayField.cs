using TavixEngine;

// What the play field's collectables and bombs share: which contacts are
// characters', and the spawn points they show up on. A spawn point taken
// becomes the item's child (its child 1), so no two items share one.
public static class PlayField
{
    public static bool IsPlayer(Collider2D other)
    {
        return other.gameObject.name.Contains(GameTexts.playerMarker);
    }

    // A random point of the container, or null when none is left.
    public static Transform TakeSpawnPoint(Transform container)
    {
        int count = container.childCount;
        if (count < 1)
            return null;
        return container.GetChild(TavixEngine.Random.Range(0, count));
    }

    // The point the item holds (its child 1) goes back to its return place.
    public static void GiveBackPoint(Transform item, Transform pointReturn)
    {
        if (item.childCount > 1)
            item.GetChild(1).parent = pointReturn;
    }
}
