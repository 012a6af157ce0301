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
