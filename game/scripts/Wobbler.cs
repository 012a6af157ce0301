using TavixEngine;

// A decoration that wobbles slowly: its turning part set at a random whole
// angle, one of three sprites.
public class Wobbler : MonoBehaviour
{
    const float kWobbleSpeed = 0.03f;

    public Sprite variantA;
    public Sprite variantB;
    public Sprite variantC;
    public SpriteRenderer spriteRenderer;
    public Animator wobbleAnimator;
    public GameObject turnPart;

    void Awake()
    {
        wobbleAnimator = GetComponent<Animator>();
        turnPart = transform.GetChild(0).gameObject;
    }

    void Start()
    {
        wobbleAnimator.speed = kWobbleSpeed;
        turnPart.transform.Rotate(0f, 0f, TavixEngine.Random.Range(0, 360));
        switch (TavixEngine.Random.Range(0, 3))
        {
        case 0: spriteRenderer.sprite = variantA; break;
        case 1: spriteRenderer.sprite = variantB; break;
        default: spriteRenderer.sprite = variantC; break;
        }
    }
}
