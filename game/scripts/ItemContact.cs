using TavixEngine;
using TavixEngine.SceneManagement;

// On every spawned item: a character of its colour (or any character when
// either is the wildcard) and the scene's eaters eat it, a character of the
// other colour ends the round. An eaten item waits hidden under the home
// holder; a carrier it touches takes it along until it leaves the carrier.
public class ItemContact : MonoBehaviour
{
    public SpriteRenderer itemSprite;
    public GameObject homeHolder;
    public GameObject carrierHolder;
    public int contactCount;
    public GameFlow flow;
    public GameObject eatEffect;
    public Animator eatAnimator;

    void Start()
    {
        itemSprite = GetComponent<SpriteRenderer>();
        homeHolder = GameObject.Find(GameTexts.homeHolderName);
        carrierHolder = GameObject.Find(GameTexts.carrierHolderName);
        flow = GameObject.Find(GameTexts.gameFlowObjectName).GetComponent<GameFlow>();
        if (eatEffect != null)
            return;
        string path = SceneManager.GetActiveScene().name == GameTexts.tutorialSceneName ? GameTexts.firstSceneEatEffect
                                                                                        : GameTexts.eatEffect;
        eatEffect = (GameObject)Instantiate(Resources.Load(path, typeof(GameObject)), transform.position,
                                            Quaternion.identity);
        eatAnimator = eatEffect.GetComponent<Animator>();
        eatEffect.SetActive(false);
    }

    void OnTriggerEnter2D(Collider2D other)
    {
        string name = other.gameObject.name;
        if (!itemSprite.enabled)
        {
            if (name == GameTexts.carrierName && transform.parent == homeHolder.transform)
            {
                contactCount += 1;
                if (contactCount == 1)
                    transform.parent = carrierHolder.transform;
            }
            return;
        }
        if (name.Contains(GameTexts.playerMarker))
        {
            string otherTag = other.gameObject.tag;
            string ownTag = gameObject.tag;
            if (otherTag != ownTag && otherTag != GameTexts.wildcardTag && ownTag != GameTexts.wildcardTag)
                flow.EndRound(gameObject, ownTag);
            else
                Eaten();
            return;
        }
        if (name == GameTexts.eaterName || name == GameTexts.secondEaterName || name.Contains(GameTexts.eaterText))
            Eaten();
    }

    void Eaten()
    {
        eatEffect.SetActive(true);
        eatAnimator.Rebind();
        eatAnimator.Play(GameTexts.eatState);
        itemSprite.enabled = false;
        flow.Eat(1);
    }

    void OnTriggerExit2D(Collider2D other)
    {
        if (itemSprite.enabled || other.gameObject.name != GameTexts.carrierName ||
            transform.parent != carrierHolder.transform)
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
