using TavixEngine;

namespace TavixGoldenScripts
{
    // Run once level0 is awake, in the GUI golden's data set only.
    public static class GUIStartup
    {
        public static void AddModalButton()
        {
            new GameObject("GUI").AddComponent<GUIModalButton>();
        }
    }

    // A "Go" button; its first press opens a modal window over the lower
    // half of the screen. Logs each press and each finger release with the
    // frame it came in.
    public class GUIModalButton : MonoBehaviour
    {
        bool m_Open;

        void Update()
        {
            for (int i = 0; i < Input.touchCount; ++i)
                if (Input.GetTouch(i).phase == TouchPhase.Ended)
                    Debug.Log("GUI golden: release at frame " + Time.frameCount);
        }

        void OnGUI()
        {
            if (GUI.Button(new Rect(10f, 10f, 100f, 30f), "Go"))
            {
                Debug.Log("GUI golden: press at frame " + Time.frameCount);
                m_Open = true;
            }
            if (m_Open)
                GUI.ModalWindow(1, new Rect(8f, 52f, 112f, 40f), Body, "Window");
        }

        void Body(int id)
        {
        }
    }
}
