using TavixEngine;

// Brings the items of a pool into play at the stepped rate: each spawn takes
// a random child of the pool, moves it under the active holder, pops it in,
// sets it spinning and gives it a kind (a tag and its sprite; the wildcard
// kind only once the shop entry that owns it is bought). Main thread.
public class ItemSpawner : SpawnSchedule
{
    public GameObject itemPool;
    public GameObject activeHolder;
    public Sprite kindSprite0;
    public Sprite kindSprite1;
    public Sprite kindSprite2;
    public GameObject currentItem;
    public SaveStore saveStore;

    void Awake()
    {
        ResetSchedule();
    }

    void Start()
    {
        interval = firstInterval;
        spawnCount = 0;
        Invoke(spawnMethod, firstInterval);
    }

    public void Spawn()
    {
        CountAndReschedule();
        Transform pool = itemPool.transform;
        int index = TavixEngine.Random.Range(0, pool.childCount);
        if (pool.childCount == 0)
            return;
        currentItem = pool.GetChild(index).gameObject;
        currentItem.transform.parent = activeHolder.transform;
        PopIn(currentItem);
        // An eaten item's sprite was hidden; it shows again.
        SpriteRenderer sprite = currentItem.GetComponent<SpriteRenderer>();
        sprite.enabled = true;
        Spin(currentItem);
        int kind = TavixEngine.Random.Range(0, saveStore.record.owned0 ? 3 : 2);
        if (kind == 2)
        {
            currentItem.tag = GameTexts.wildcardTag;
            sprite.sprite = kindSprite2;
        }
        else if (kind == 1)
        {
            currentItem.tag = GameTexts.yellowTag;
            sprite.sprite = kindSprite1;
        }
        else
        {
            currentItem.tag = GameTexts.redTag;
            sprite.sprite = kindSprite0;
        }
    }
}
