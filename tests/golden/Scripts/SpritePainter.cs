using TavixEngine;

namespace TavixGoldenScripts
{
    // Run once level0 is awake (the data set lists it among the start-up
    // methods): the painter joins the scene.
    public static class Startup
    {
        public static void AddPainter()
        {
            new GameObject("Painter").AddComponent<SpritePainter>();
        }
    }

    // In its first update: the checker sprite turns blue and the flipped one
    // stops drawing, through the renderers' script members.
    public class SpritePainter : MonoBehaviour
    {
        bool m_Painted;

        void Update()
        {
            if (m_Painted)
                return;
            m_Painted = true;
            GameObject.Find("Checker").GetComponent<SpriteRenderer>().color = new Color(0f, 0f, 1f, 1f);
            GameObject.Find("Checker Flipped").GetComponent<Renderer>().enabled = false;
        }
    }
}
