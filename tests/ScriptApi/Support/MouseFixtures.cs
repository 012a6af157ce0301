using System.Collections.Generic;

namespace TavixEngine.Tests
{
    // Records every pointer message its game object receives as
    // "<message> <object name>".
    public class MouseMessageRecorder : MonoBehaviour
    {
        public static readonly List<string> Received = new List<string>();

        void Note(string message)
        {
            Received.Add(message + " " + gameObject.name);
        }

        void OnMousePressed() { Note("OnMousePressed"); }
        void OnMouseReleasedAsButton() { Note("OnMouseReleasedAsButton"); }
        void OnMouseReleased() { Note("OnMouseReleased"); }
        void OnMouseDragged() { Note("OnMouseDragged"); }
        void OnMouseEntered() { Note("OnMouseEntered"); }
        void OnMouseExited() { Note("OnMouseExited"); }
        void OnMouseHovered() { Note("OnMouseHovered"); }
    }
}

namespace TavixEngine.Tests
{
    // One camera whose 3D cast finds a recorder under the pointer, no
    // button held: what a frame of the player loop finds there.
    public static class MouseFrameProbe
    {
        public static void Arrange()
        {
            DrawingFakes.Reset();
            // What earlier frames of the process left (a GUI pass that took
            // the pointer for the next frame, the last objects under it)
            // ends with a frame that finds nothing.
            DrawingFakes.SetMouseButton(false, false);
            SendMouseEvents.DoSendMouseEvents(0);
            Camera camera = DrawingFakes.NewCamera("camera");
            GameObject target = TestObjects.NewGameObject("Target");
            TestObjects.AddComponent(target, typeof(MouseMessageRecorder));
            CameraFakeSettings settings = new CameraFakeSettings();
            settings.pixelRect = new Rect(0f, 0f, 100f, 100f);
            settings.nearClipPlane = 0.3f;
            settings.farClipPlane = 1000f;
            settings.rayOrigin = new Vector3(0f, 0f, -10f);
            settings.rayDirection = new Vector3(0f, 0f, 1f);
            settings.cullingMask = -1;
            settings.eventMask = -1;
            settings.clearFlags = 2;
            settings.hit3D = target.GetInstanceID();
            DrawingFakes.SetCamera(camera, ref settings);
            DrawingFakes.SetMouseButton(false, false);
            MouseMessageRecorder.Received.Clear();
        }

        public static string TakeReceived()
        {
            string received = string.Join("\n", MouseMessageRecorder.Received);
            MouseMessageRecorder.Received.Clear();
            return received;
        }
    }
}
