using System.Collections;
using TavixEngine;

// A fruit worth one point: eaten by any character, it comes back 9.5 s
// later on a spawn point (giving back the one it held), fading in over 20
// frames. Main thread.
public class RespawningFruit : MonoBehaviour
{
    const float kRespawnSeconds = 9.5f;
    const float kFadeInStep = 0.05f;

    public SpriteRenderer sprite;
    public Transform spawnPoints;
    public Transform pointReturn;
    public Animator eatEffect;
    public Animator itemAnimator;
    public AudioSource eatSound;
    public GameFlow gameFlow;

    void Start()
    {
        sprite = GetComponent<SpriteRenderer>();
        eatEffect.gameObject.SetActive(false);
        itemAnimator.enabled = false;
    }

    void OnTriggerEnter2D(Collider2D other)
    {
        if (!sprite.enabled || !PlayField.IsPlayer(other))
            return;
        eatSound.Play();
        eatEffect.gameObject.SetActive(true);
        eatEffect.Rebind();
        eatEffect.Play(GameTexts.eatState);
        itemAnimator.enabled = true;
        itemAnimator.Rebind();
        itemAnimator.Play(GameTexts.fruitEatenState);
        Invoke(GameTexts.respawnMethod, kRespawnSeconds);
        sprite.enabled = false;
        transform.GetChild(0).gameObject.SetActive(false);
        gameFlow.Eat(1);
    }

    public void Respawn()
    {
        eatEffect.gameObject.SetActive(false);
        itemAnimator.enabled = false;
        Appear();
    }

    public void Appear()
    {
        PlayField.GiveBackPoint(transform, pointReturn);
        if (spawnPoints.childCount < 1)
            return;
        Debug.Log(GameTexts.logFruitBack);
        transform.GetChild(0).gameObject.SetActive(true);
        sprite.enabled = true;
        StartCoroutine(GameTexts.fadeInRoutine);
        Transform point = PlayField.TakeSpawnPoint(spawnPoints);
        transform.position = point.position;
        point.parent = transform;
    }

    // Counted in frames: it goes on while the game is paused.
    IEnumerator FadeIn()
    {
        sprite.color = new Color(1f, 1f, 1f, 0f);
        while (sprite.color.a < 1f)
        {
            sprite.color = new Color(1f, 1f, 1f, sprite.color.a + kFadeInStep);
            yield return null;
        }
    }
}
