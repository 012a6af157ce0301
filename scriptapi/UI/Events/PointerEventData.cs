using System;
using System.Collections.Generic;
using System.Text;

namespace TavixEngine.UI
{
    // One pointer's state, kept by its input module from frame to frame:
    // press, hover, drag and click state survive, position, delta, scroll and
    // the current raycast are refreshed every frame.
    public class PointerEventData : BaseEventData
    {
        GameObject m_PressTarget;

        // The hover target and its ancestors that received enter and not yet
        // exit; the input module changes it in place.
        public List<GameObject> hoverChain = new List<GameObject>();

        public PointerEventData(EventSystem eventSystem)
            : base(eventSystem)
        {
            pointerId = -1;
            position = Vector2.zero;
            delta = Vector2.zero;
            pressPosition = Vector2.zero;
            clickTime = 0f;
            clickCount = 0;
            scrollDelta = Vector2.zero;
            applyDragThreshold = true;
            dragging = false;
            button = PointerButton.Left;
        }

        public GameObject pressTarget
        {
            get { return m_PressTarget; }
            set
            {
                if (m_PressTarget == value)
                    return;
                previousPressTarget = m_PressTarget;
                m_PressTarget = value;
            }
        }

        public GameObject hoverTarget { get; set; }
        public GameObject previousPressTarget { get; set; }
        public GameObject rawPressTarget { get; set; }
        public GameObject dragTarget { get; set; }
        public RaycastResult pointerCurrentRaycast { get; set; }
        public RaycastResult pointerPressRaycast { get; set; }
        public bool clickEligible { get; set; }
        public int pointerId { get; set; }
        public Vector2 position { get; set; }
        public Vector2 delta { get; set; }
        public Vector2 pressPosition { get; set; }

        [Obsolete("Use either pointerCurrentRaycast.worldPosition or pointerPressRaycast.worldPosition")]
        public Vector3 worldPosition { get; set; }

        [Obsolete("Use either pointerCurrentRaycast.worldNormal or pointerPressRaycast.worldNormal")]
        public Vector3 worldNormal { get; set; }

        public float clickTime { get; set; }
        public int clickCount { get; set; }
        public Vector2 scrollDelta { get; set; }
        public bool applyDragThreshold { get; set; }
        public bool dragging { get; set; }
        public PointerButton button { get; set; }

        public bool IsMoving()
        {
            return delta.sqrMagnitude > 0f;
        }

        public bool IsScrolling()
        {
            return scrollDelta.sqrMagnitude > 0f;
        }

        public Camera hoverCamera
        {
            get { return CameraOf(pointerCurrentRaycast.raycaster); }
        }

        public Camera pressCamera
        {
            get { return CameraOf(pointerPressRaycast.raycaster); }
        }

        static Camera CameraOf(BaseRaycaster raycaster)
        {
            return raycaster == null ? null : raycaster.eventCamera;
        }

        public override string ToString()
        {
            var text = new StringBuilder();
            text.AppendLine("<b>Position</b>: " + position);
            text.AppendLine("<b>delta</b>: " + delta);
            text.AppendLine("<b>clickEligible</b>: " + clickEligible);
            text.AppendLine("<b>hoverTarget</b>: " + hoverTarget);
            text.AppendLine("<b>pressTarget</b>: " + pressTarget);
            text.AppendLine("<b>previousPressTarget</b>: " + previousPressTarget);
            text.AppendLine("<b>dragTarget</b>: " + dragTarget);
            text.AppendLine("<b>applyDragThreshold</b>: " + applyDragThreshold);
            text.AppendLine("<b>Current Raycast:</b>");
            text.AppendLine(pointerCurrentRaycast.ToString());
            text.AppendLine("<b>Press Raycast:</b>");
            text.AppendLine(pointerPressRaycast.ToString());
            return text.ToString();
        }
    }
}
