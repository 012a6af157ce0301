using TavixEngine;

// Tints a sprite after the kind of the item that touches it (red, yellow,
// either for the wildcard), and every two seconds of game time turns it
// white and switches its animator to another of three variants, never the
// same twice in a row. Main thread.
public class TagTinter : MonoBehaviour
{
    const float kSwitchSeconds = 2f;
    const int kVariants = 3;
    static readonly Color kRed = new Color(1f, 0f, 0f, 1f);
    static readonly Color kYellow = new Color(1f, 1f, 0f, 1f);

    public Animator animator;
    public float timer;
    public SpriteRenderer tintSprite;
    public int variantIndex;

    void Start()
    {
        timer = kSwitchSeconds;
    }

    void OnTriggerEnter2D(Collider2D other)
    {
        GameObject item = other.gameObject;
        if (item.name != GameTexts.tintTriggerName || !tintSprite.enabled || !item.GetComponent<SpriteRenderer>().enabled)
            return;
        string tag = item.tag;
        if (tag == GameTexts.redTag)
            tintSprite.color = kRed;
        else if (tag == GameTexts.yellowTag)
            tintSprite.color = kYellow;
        else if (tag == GameTexts.wildcardTag)
            tintSprite.color = TavixEngine.Random.Range(0, 2) == 0 ? kRed : kYellow;
    }

    void Update()
    {
        timer -= Time.deltaTime;
        if (timer > 0f || !animator.enabled)
            return;
        timer = kSwitchSeconds;
        tintSprite.color = new Color(1f, 1f, 1f, 1f);
        // One of the other two variants, each as likely.
        int drawn = TavixEngine.Random.Range(0, kVariants - 1);
        variantIndex = drawn >= variantIndex ? drawn + 1 : drawn;
        animator.SetInteger(GameTexts.tintVariantInteger, variantIndex);
        Debug.Log(GameTexts.logTintVariant + variantIndex);
    }
}
