using System;
using System.Runtime.CompilerServices;

namespace TavixEngine
{
    // Turns the mouse pointer into messages to the game objects under it:
    // pressed, released (as a button when released over what was pressed),
    // dragged, entered, exited and hovered. Native code calls
    // DoSendMouseEvents by name once per frame, and SetMouseMoved when the
    // immediate-mode GUI took the pointer for the frame. What lies under the
    // pointer is found per camera in three channels: 0 legacy GUI elements,
    // 1 3D physics, 2 2D physics. Every frame after the first allocates nothing.
    public sealed class SendMouseEvents
    {
        // Clear flags of cameras that paint their whole view (sky box, solid
        // colour): nothing hit means nothing is under the pointer there.
        const int kClearSkybox = 1;
        const int kClearSolidColor = 2;

        // A game object under the pointer and the camera that saw it (16 bytes).
        internal struct HitInfo
        {
            public GameObject target;
            public Camera camera;

            // No receiver required: most objects ignore the pointer.
            public void SendMessage(string name)
            {
                target.SendMessage(name, null, SendMessageOptions.DontRequireReceiver);
            }

            // Both run several times per channel every frame: inlined, each is
            // a few loads and compares.
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            public static implicit operator bool(HitInfo exists)
            {
                return exists.target != null && exists.camera != null;
            }

            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            public static bool Compare(HitInfo lhs, HitInfo rhs)
            {
                return lhs.target == rhs.target && lhs.camera == rhs.camera;
            }
        }

        static bool s_MouseUsed = false;
        static readonly HitInfo[] m_LastHit = { new HitInfo(), new HitInfo(), new HitInfo() };
        static readonly HitInfo[] m_MouseDownHit = { new HitInfo(), new HitInfo(), new HitInfo() };
        static readonly HitInfo[] m_CurrentHit = { new HitInfo(), new HitInfo(), new HitInfo() };
        static Camera[] m_Cameras;

        internal static void SetMouseMoved()
        {
            s_MouseUsed = true;
        }

        internal static void DoSendMouseEvents(int skipRTCameras)
        {
            Vector3 mousePosition = Input.mousePosition;
            int camerasCount = Camera.allCamerasCount;
            if (m_Cameras == null || m_Cameras.Length != camerasCount)
                m_Cameras = new Camera[camerasCount];
            Camera.GetAllCameras(m_Cameras);

            for (int i = 0; i < m_CurrentHit.Length; ++i)
                m_CurrentHit[i] = new HitInfo();

            if (!s_MouseUsed)
            {
                for (int c = 0; c < m_Cameras.Length; ++c)
                    FindHits(m_Cameras[c], mousePosition, skipRTCameras);
            }

            for (int i = 0; i < m_CurrentHit.Length; ++i)
                SendEvents(i, m_CurrentHit[i]);

            s_MouseUsed = false;
        }

        // What the camera sees under the pointer; a later camera overwrites
        // the hits of an earlier one.
        static void FindHits(Camera camera, Vector3 mousePosition, int skipRTCameras)
        {
            if (camera == null || (skipRTCameras != 0 && camera.targetTexture != null))
                return;
            if (!camera.pixelRect.Contains(mousePosition))
                return;

            GUILayer layer = camera.GetComponent<GUILayer>();
            if (layer)
            {
                GUIElement element = layer.HitTest(mousePosition);
                if (element)
                {
                    m_CurrentHit[0].target = element.gameObject;
                    m_CurrentHit[0].camera = camera;
                }
                else
                {
                    m_CurrentHit[0].target = null;
                    m_CurrentHit[0].camera = null;
                }
            }

            if (camera.eventMask == 0)
                return;

            Ray ray = camera.ScreenPointToRay(mousePosition);
            float dirZ = ray.direction.z;
            float distance = Mathf.Approximately(0f, dirZ)
                ? Mathf.Infinity
                : Mathf.Abs((camera.farClipPlane - camera.nearClipPlane) / dirZ);
            int mask = camera.cullingMask & camera.eventMask;
            int clearFlags = (int)camera.clearFlags;
            bool paintsWholeView = clearFlags == kClearSkybox || clearFlags == kClearSolidColor;

            GameObject hit3D = camera.RaycastTry(ray, distance, mask);
            if (hit3D != null)
            {
                m_CurrentHit[1].target = hit3D;
                m_CurrentHit[1].camera = camera;
            }
            else if (paintsWholeView)
            {
                m_CurrentHit[1].target = null;
                m_CurrentHit[1].camera = null;
            }

            GameObject hit2D = camera.RaycastTry2D(ray, distance, mask);
            if (hit2D != null)
            {
                m_CurrentHit[2].target = hit2D;
                m_CurrentHit[2].camera = camera;
            }
            else if (paintsWholeView)
            {
                m_CurrentHit[2].target = null;
                m_CurrentHit[2].camera = null;
            }
        }

        static void SendEvents(int i, HitInfo hit)
        {
            bool mouseDownThisFrame = Input.GetMouseButtonDown(0);
            bool mousePressed = Input.GetMouseButton(0);

            if (mouseDownThisFrame)
            {
                if (hit)
                {
                    m_MouseDownHit[i] = hit;
                    m_MouseDownHit[i].SendMessage(ScriptApiTexts.MousePressed);
                }
            }
            else if (!mousePressed)
            {
                if (m_MouseDownHit[i])
                {
                    if (HitInfo.Compare(hit, m_MouseDownHit[i]))
                        m_MouseDownHit[i].SendMessage(ScriptApiTexts.MouseReleasedAsButton);
                    m_MouseDownHit[i].SendMessage(ScriptApiTexts.MouseReleased);
                }
                m_MouseDownHit[i] = new HitInfo();
            }
            else if (m_MouseDownHit[i])
            {
                m_MouseDownHit[i].SendMessage(ScriptApiTexts.MouseDragged);
            }

            if (HitInfo.Compare(hit, m_LastHit[i]))
            {
                if (hit)
                    hit.SendMessage(ScriptApiTexts.MouseHovered);
            }
            else
            {
                if (m_LastHit[i])
                    m_LastHit[i].SendMessage(ScriptApiTexts.MouseExited);
                if (hit)
                {
                    hit.SendMessage(ScriptApiTexts.MouseEntered);
                    hit.SendMessage(ScriptApiTexts.MouseHovered);
                }
            }
            m_LastHit[i] = hit;
        }
    }
}
