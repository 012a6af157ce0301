using System.Collections;
using TavixEngine;

// Spins 5 degrees a frame while the game runs, and flashes white when the
// flash-trigger object (its sprite shown) touches it.
public class SpinFlash : MonoBehaviour
{
    public SpriteRenderer sprite;

    void Update()
    {
        if (Time.timeScale > 0f)
            transform.Rotate(0f, 0f, 5f);
    }

    void OnTriggerEnter2D(Collider2D other)
    {
        GameObject toucher = other.gameObject;
        if (toucher.name != GameTexts.flashTriggerName || !toucher.GetComponent<SpriteRenderer>().enabled)
            return;
        StopCoroutine(GameTexts.spinFlashRoutine);
        StartCoroutine(GameTexts.spinFlashRoutine);
    }

    // Fades in a second of game time.
    IEnumerator Flash()
    {
        sprite.color = new Color(1f, 1f, 1f, 1f);
        while (sprite.color.a > 0f)
        {
            sprite.color = new Color(1f, 1f, 1f, sprite.color.a - Time.deltaTime);
            yield return null;
        }
    }
}
