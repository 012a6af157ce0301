using System.Collections.Generic;

namespace TavixEngine.UI
{
    // The contract between an input module and its event system: activation,
    // the per-frame tick and processing, cached event data and the hover
    // logic that sends enter and exit.
    [DependsOnComponent(typeof(EventSystem))]
    public abstract class BaseInputModule : UIBehaviour
    {
        protected List<RaycastResult> m_RaycastResults = new List<RaycastResult>();

        AxisEventData m_AxisData;
        BaseEventData m_BaseData;
        EventSystem m_System;

        protected EventSystem eventSystem
        {
            get { return m_System; }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_System = GetComponent<EventSystem>();
            if (m_System != null)
                m_System.RefreshModules();
        }

        protected override void OnDisable()
        {
            if (m_System != null)
                m_System.RefreshModules();
            base.OnDisable();
        }

        public abstract void Process();

        protected static RaycastResult FirstValidRaycast(List<RaycastResult> candidates)
        {
            for (int i = 0; i < candidates.Count; ++i)
            {
                if (candidates[i].gameObject != null)
                    return candidates[i];
            }
            return new RaycastResult();
        }

        public static NavDirection MoveDirectionOf(float x, float y)
        {
            return MoveDirectionOf(x, y, 0.6f);
        }

        // Equal magnitudes go vertical.
        public static NavDirection MoveDirectionOf(float x, float y, float deadZone)
        {
            if (x * x + y * y < deadZone * deadZone)
                return NavDirection.None;
            if (Mathf.Abs(x) > Mathf.Abs(y))
                return x > 0 ? NavDirection.Right : NavDirection.Left;
            return y > 0 ? NavDirection.Up : NavDirection.Down;
        }

        protected static GameObject CommonAncestor(GameObject a, GameObject b)
        {
            if (a == null || b == null)
                return null;
            for (Transform t1 = a.transform; t1 != null; t1 = t1.parent)
            {
                for (Transform t2 = b.transform; t2 != null; t2 = t2.parent)
                {
                    if (t1 == t2)
                        return t1.gameObject;
                }
            }
            return null;
        }

        // Exit for what the pointer left and enter for what it entered; the
        // common ancestor of the old and new target hears neither.
        protected void UpdateHover(PointerEventData pointer, GameObject newTarget)
        {
            if (newTarget == null || pointer.hoverTarget == null)
            {
                for (int i = 0; i < pointer.hoverChain.Count; ++i)
                    EventExecution.Execute(pointer.hoverChain[i], pointer, EventExecution.pointerExitCall);
                pointer.hoverChain.Clear();
                if (newTarget == null)
                {
                    pointer.hoverTarget = null;
                    return;
                }
            }

            if (pointer.hoverTarget == newTarget && newTarget != null)
                return;

            GameObject root = CommonAncestor(pointer.hoverTarget, newTarget);
            Transform rootTransform = root != null ? root.transform : null;

            if (pointer.hoverTarget != null)
            {
                for (Transform t = pointer.hoverTarget.transform; t != null && t != rootTransform; t = t.parent)
                {
                    EventExecution.Execute(t.gameObject, pointer, EventExecution.pointerExitCall);
                    pointer.hoverChain.Remove(t.gameObject);
                }
            }

            pointer.hoverTarget = newTarget;
            for (Transform t = newTarget.transform; t != null && t != rootTransform; t = t.parent)
            {
                EventExecution.Execute(t.gameObject, pointer, EventExecution.pointerEnterCall);
                pointer.hoverChain.Add(t.gameObject);
            }
        }

        protected virtual AxisEventData AxisData(float x, float y, float moveDeadZone)
        {
            if (m_AxisData == null)
                m_AxisData = new AxisEventData(m_System);
            m_AxisData.ClearUsed();
            m_AxisData.moveVector = new Vector2(x, y);
            m_AxisData.moveDirection = MoveDirectionOf(x, y, moveDeadZone);
            return m_AxisData;
        }

        protected virtual BaseEventData BaseData()
        {
            if (m_BaseData == null)
                m_BaseData = new BaseEventData(m_System);
            m_BaseData.ClearUsed();
            return m_BaseData;
        }

        public virtual bool IsPointerOverObject(int pointerId)
        {
            return false;
        }

        public virtual bool WantsActivation()
        {
            return isActiveAndEnabled;
        }

        public virtual void Deactivate()
        {
        }

        public virtual void Activate()
        {
        }

        public virtual void Tick()
        {
        }

        public virtual bool IsSupported()
        {
            return true;
        }
    }
}
