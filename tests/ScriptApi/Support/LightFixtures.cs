namespace TavixEngine.Tests
{
    // Sets its light's colour in its first Update and reports what the
    // light holds in the next.
    public class LightTinter : MonoBehaviour
    {
        int frame;

        void Update()
        {
            Light light = (Light)GetComponent(typeof(Light));
            if (frame == 0)
            {
                light.color = new Color(1f, 0.5f, 0.25f, 0.75f);
                CallLog.Add("Set");
            }
            else if (frame == 1)
            {
                Color color = light.color;
                CallLog.Add("Read " + color.r + " " + color.g + " " + color.b + " " + color.a);
            }
            ++frame;
        }
    }
}
