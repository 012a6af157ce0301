using TavixEngine;
using TavixEngine.SceneManagement;

// The second spawner: the same stepped schedule, items without a kind. In
// the scene with build index 2 it takes nothing from a pool: it shows one
// member of each of two fixed pairs at a time, alternating first, second,
// first, ... once the shown one was hidden (eaten). Main thread.
public class PairItemSpawner : SpawnSchedule
{
    const int kPairScene = 2;

    public GameObject itemPool;
    public GameObject activeHolder;
    public SpriteRenderer pairOneFirst;
    public SpriteRenderer pairOneSecond;
    public SpriteRenderer pairTwoFirst;
    public SpriteRenderer pairTwoSecond;
    public GameObject currentItem;
    public int pairOneToggle;
    public int pairTwoToggle;

    void Start()
    {
        interval = firstInterval;
        spawnCount = 0;
        Invoke(spawnMethod, firstInterval);
    }

    public void Spawn()
    {
        CountAndReschedule();
        if (SceneManager.GetActiveScene().buildIndex == kPairScene)
        {
            PairStep();
            return;
        }
        Transform pool = itemPool.transform;
        int count = pool.childCount;
        // Drawn before the count is looked at.
        int index = TavixEngine.Random.Range(0, count);
        if (count < 1)
            return;
        currentItem = pool.GetChild(index).gameObject;
        currentItem.transform.parent = activeHolder.transform;
        PopIn(currentItem);
        currentItem.GetComponent<SpriteRenderer>().enabled = true;
        Spin(currentItem);
    }

    // Never hides a member: a shown one stays until something else hides it.
    void PairStep()
    {
        if (!pairOneFirst.enabled && !pairOneSecond.enabled)
            Show(pairOneToggle++ % 2 == 0 ? pairOneFirst : pairOneSecond);
        if (pairTwoFirst.enabled || pairTwoSecond.enabled)
            return;
        Show(pairTwoToggle++ % 2 == 0 ? pairTwoFirst : pairTwoSecond);
    }

    static void Show(SpriteRenderer member)
    {
        member.enabled = true;
        PopIn(member.gameObject);
        Spin(member.gameObject);
    }
}
