using System.Collections;
using TavixEngine;

// The white flash of a touched target: opaque at once, then transparent in
// half a second of game time.
public static class TargetFlash
{
    const float kFadePerSecond = 2f;

    public static IEnumerator Run(SpriteRenderer sprite)
    {
        float alpha = 1f;
        sprite.color = new Color(1f, 1f, 1f, 1f);
        while (sprite.color.a > 0f)
        {
            alpha -= kFadePerSecond * Time.deltaTime;
            sprite.color = new Color(1f, 1f, 1f, alpha);
            yield return null;
        }
    }
}
