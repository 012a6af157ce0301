using System.Globalization;
using TavixEngine;

// Keeps moving down; whatever it touches (but objects with the ignore tag)
// sends it back up to a random height and goes back to the pool by the id
// its name holds. Main thread.
public class RandomFaller : MonoBehaviour
{
    const float kStartStep = -0.05f;
    const float kSpeedUp = 0.005f;
    // Heights from kLowest to kLowest + kHeights.
    const int kLowest = 6;
    const int kHeights = 6;

    public ItemPool pool;
    public float fallStep = kStartStep;

    // Per frame, not per second.
    void Update()
    {
        transform.Translate(0f, fallStep, 0f);
    }

    public void SpeedUp()
    {
        fallStep -= kSpeedUp;
    }

    public void ResetFall()
    {
        fallStep = kStartStep;
        Jump();
    }

    public void Lift()
    {
        float height = TavixEngine.Random.Range(0f, (float)kHeights);
        transform.position = new Vector3(transform.position.x, height + kLowest, 0f);
        Debug.Log(GameTexts.logFallerLifted + height);
    }

    void Jump()
    {
        int height = TavixEngine.Random.Range(0, kHeights) + kLowest;
        transform.position = new Vector3(transform.position.x, height, 0f);
    }

    // The touched object's name is its pool id (scene data): a name that is
    // no decimal integer stops here with the format error, after the jump.
    void OnTriggerEnter2D(Collider2D other)
    {
        GameObject touched = other.gameObject;
        if (touched.tag == GameTexts.fallerIgnoreTag)
            return;
        Jump();
        Debug.Log(string.Format(GameTexts.logFallerTouched, name, touched.name));
        pool.Return(int.Parse(touched.name, NumberStyles.Integer, CultureInfo.InvariantCulture));
    }
}
