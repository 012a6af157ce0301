using System;
using System.Collections.Generic;
using System.Text;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // The older touch-only module, kept so scenes holding it keep working:
    // touches as the standalone module processes them and, where touch input
    // is not available, the left mouse button standing in for one finger. No
    // navigation, no selected-object update.
    [ComponentMenuPath("Event/Touch Input Module")]
    [Obsolete("TouchInputModule is no longer required as Touch input is now handled in StandaloneInputModule.")]
    public class TouchInputModule : PointerInputModule
    {
        Vector2 m_PrevMousePosition;
        Vector2 m_MousePosition;

        [SerializeField]
        [FormerlySerializedAs("m_AllowActivationOnStandalone")]
        bool m_ForceModuleActive;

        // Touch input is always available on this player; tests set this to
        // reach the mouse path. Null asks the input system.
        internal static bool? touchInputAvailableOverride;

        protected TouchInputModule()
        {
        }

        [Obsolete("allowActivationOnStandalone has been deprecated. Use forceModuleActive instead (TavixUpgradable) -> forceModuleActive")]
        public bool allowActivationOnStandalone
        {
            get { return m_ForceModuleActive; }
            set { m_ForceModuleActive = value; }
        }

        public bool forceModuleActive
        {
            get { return m_ForceModuleActive; }
            set { m_ForceModuleActive = value; }
        }

        static bool TouchInputAvailable()
        {
            return touchInputAvailableOverride ?? Input.touchSupported;
        }

        public override void Tick()
        {
            m_PrevMousePosition = m_MousePosition;
            Vector3 mouse = Input.mousePosition;
            m_MousePosition = new Vector2(mouse.x, mouse.y);
        }

        public override bool IsSupported()
        {
            return m_ForceModuleActive || TouchInputAvailable();
        }

        public override bool WantsActivation()
        {
            if (!base.WantsActivation())
                return false;
            if (m_ForceModuleActive)
                return true;
            if (SimulatesTouch())
                return Input.GetMouseButtonDown(0) || (m_MousePosition - m_PrevMousePosition).sqrMagnitude > 0f;
            int count = Input.touchCount;
            for (int i = 0; i < count; ++i)
            {
                TouchPhase phase = Input.GetTouch(i).phase;
                if (phase == TouchPhase.Began || phase == TouchPhase.Moved || phase == TouchPhase.Stationary)
                    return true;
            }
            return false;
        }

        bool SimulatesTouch()
        {
            return !TouchInputAvailable();
        }

        public override void Process()
        {
            if (SimulatesTouch())
                SimulateTouchWithMouse();
            else
                ProcessTouches();
        }

        void SimulateTouchWithMouse()
        {
            MouseSnapshot snapshot = MousePointers(0);
            ButtonFrameData left = snapshot.ButtonEntry(PointerButton.Left).data;
            if (left.WasPressed())
                left.pointer.delta = Vector2.zero;
            ProcessTouchPress(left.pointer, left.WasPressed(), left.WasReleased());
            if (Input.GetMouseButton(0))
            {
                ProcessPointerMove(left.pointer);
                ProcessPointerDrag(left.pointer);
            }
        }

        public override void Deactivate()
        {
            base.Deactivate();
            ClearPointersAndSelection();
        }

        public override string ToString()
        {
            var text = new StringBuilder();
            text.AppendLine(SimulatesTouch() ? UITexts.kTouchModuleSimulating : UITexts.kTouchModuleTouches);
            if (SimulatesTouch())
            {
                PointerEventData left = LastPointer(kMouseLeftPointer);
                if (left != null)
                    text.AppendLine(left.ToString());
            }
            else
            {
                foreach (KeyValuePair<int, PointerEventData> pointer in m_Pointers)
                    text.AppendLine("Pointer " + pointer.Key + ": " + pointer.Value);
            }
            return text.ToString();
        }
    }
}
