using TavixEngine;

// On every item of the first scene: the same tag, a character when the item
// is the wildcard, or an eater eats it; another character ends the round
// on it. A hidden item rides under the carrier holder while it touches a
// carrier. Main thread.
public class TutorialItemContact : MonoBehaviour
{
    public SpriteRenderer itemSprite;
    public GameObject homeHolder;
    public GameObject carrierHolder;
    public int contactCount;
    public TutorialManager manager;

    void Start()
    {
        itemSprite = GetComponent<SpriteRenderer>();
        homeHolder = transform.parent.gameObject;
        carrierHolder = GameObject.Find(GameTexts.carrierHolderName);
    }

    void OnTriggerEnter2D(Collider2D other)
    {
        GameObject toucher = other.gameObject;
        string name = toucher.name;
        if (!itemSprite.enabled)
        {
            if (name == GameTexts.carrierName)
            {
                int was = contactCount;
                contactCount += 1;
                if (was == 0)
                    transform.parent = carrierHolder.transform;
            }
            return;
        }
        string ownTag = gameObject.tag;
        bool player = name.Contains(GameTexts.playerMarker);
        if (toucher.tag == ownTag || (player && ownTag == GameTexts.wildcardTag) || name == GameTexts.eaterName ||
            name == GameTexts.secondEaterName)
        {
            itemSprite.enabled = false;
            manager.Eat();
        }
        else if (player)
        {
            manager.Hit(gameObject, ownTag);
        }
    }

    void OnTriggerExit2D(Collider2D other)
    {
        if (itemSprite.enabled || other.gameObject.name != GameTexts.carrierName)
            return;
        int was = contactCount;
        contactCount -= 1;
        if (was <= 1)
        {
            transform.parent = homeHolder.transform;
            contactCount = 0;
        }
    }
}
