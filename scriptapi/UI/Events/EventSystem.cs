using System;
using System.Collections.Generic;
using System.Text;
using TavixEngine.Serialization;

namespace TavixEngine.UI
{
    // Runs UI input: ticks the input modules on its object, chooses the active
    // one and lets it process; owns the selection and the sorted raycast of
    // every enabled raycaster. The first one enabled while none is in charge
    // is in charge.
    [ComponentMenuPath("Event/Event System")]
    public class EventSystem : UIBehaviour
    {
        static EventSystem s_CurrentSystem;
        static readonly Comparison<RaycastResult> s_RaycastComparer = CompareRaycastResults;

        List<BaseInputModule> m_Modules = new List<BaseInputModule>();
        BaseInputModule m_ActiveModule;

        [SerializeField]
        [FormerlySerializedAs("m_Selected")]
        GameObject m_InitialSelection;

        [SerializeField]
        bool m_NavigationEnabled = true;

        [SerializeField]
        int m_DragThresholdPixels = 5;

        GameObject m_SelectedObject;
        bool m_SelectingNow;
        BaseEventData m_SelectionEventData;

        protected EventSystem()
        {
        }

        public static EventSystem currentSystem
        {
            get { return s_CurrentSystem; }
            set { s_CurrentSystem = value; }
        }

        public BaseInputModule activeModule
        {
            get { return m_ActiveModule; }
        }

        public GameObject initialSelection
        {
            get { return m_InitialSelection; }
            set { m_InitialSelection = value; }
        }

        public bool navigationEnabled
        {
            get { return m_NavigationEnabled; }
            set { m_NavigationEnabled = value; }
        }

        public int dragThresholdPixels
        {
            get { return m_DragThresholdPixels; }
            set { m_DragThresholdPixels = value; }
        }

        public GameObject selectedObject
        {
            get { return m_SelectedObject; }
        }

        public bool selectingNow
        {
            get { return m_SelectingNow; }
        }

        [Obsolete("lastSelectedGameObject is no longer supported")]
        public GameObject lastSelectedGameObject
        {
            get { return null; }
        }

        BaseEventData selectionEventData
        {
            get
            {
                if (m_SelectionEventData == null)
                    m_SelectionEventData = new BaseEventData(this);
                return m_SelectionEventData;
            }
        }

        public void RefreshModules()
        {
            GetComponents(m_Modules);
            for (int i = m_Modules.Count - 1; i >= 0; --i)
            {
                if (m_Modules[i] == null || !m_Modules[i].IsActive())
                    m_Modules.RemoveAt(i);
            }
        }

        // A deselect receiver that changes the selection would recurse into
        // the change under way: it is refused.
        public void SetSelection(GameObject selected, BaseEventData pointer)
        {
            if (m_SelectingNow)
            {
                Debug.LogError("Attempting to select " + selected + " while already selecting an object.");
                return;
            }
            m_SelectingNow = true;
            if (selected != m_SelectedObject)
            {
                EventExecution.Execute(m_SelectedObject, pointer, EventExecution.deselectCall);
                m_SelectedObject = selected;
                EventExecution.Execute(m_SelectedObject, pointer, EventExecution.selectCall);
            }
            m_SelectingNow = false;
        }

        public void SetSelection(GameObject selected)
        {
            SetSelection(selected, selectionEventData);
        }

        public static int CompareRaycastResults(RaycastResult a, RaycastResult b)
        {
            if (a.raycaster != b.raycaster)
            {
                Camera cameraA = a.raycaster != null ? a.raycaster.eventCamera : null;
                Camera cameraB = b.raycaster != null ? b.raycaster.eventCamera : null;
                if (cameraA != null && cameraB != null && cameraA.depth != cameraB.depth)
                    return cameraA.depth < cameraB.depth ? 1 : -1;

                int sortA = a.raycaster != null ? a.raycaster.sortOrderPriority : int.MinValue;
                int sortB = b.raycaster != null ? b.raycaster.sortOrderPriority : int.MinValue;
                if (sortA != sortB)
                    return sortB.CompareTo(sortA);

                int renderA = a.raycaster != null ? a.raycaster.renderOrderPriority : int.MinValue;
                int renderB = b.raycaster != null ? b.raycaster.renderOrderPriority : int.MinValue;
                if (renderA != renderB)
                    return renderB.CompareTo(renderA);
            }

            if (a.sortingLayer != b.sortingLayer)
            {
                int valueA = SortingLayer.GetLayerValueFromID(a.sortingLayer);
                int valueB = SortingLayer.GetLayerValueFromID(b.sortingLayer);
                if (valueA != valueB)
                    return valueB.CompareTo(valueA);
            }
            if (a.sortingOrder != b.sortingOrder)
                return b.sortingOrder.CompareTo(a.sortingOrder);
            if (a.depth != b.depth)
                return b.depth.CompareTo(a.depth);
            if (a.distance != b.distance)
                return a.distance.CompareTo(b.distance);
            return a.index.CompareTo(b.index);
        }

        public void RaycastAll(PointerEventData eventData, List<RaycastResult> raycastResults)
        {
            raycastResults.Clear();
            List<BaseRaycaster> raycasters = RaycasterManager.All;
            for (int i = 0; i < raycasters.Count; ++i)
            {
                BaseRaycaster raycaster = raycasters[i];
                if (raycaster == null || !raycaster.IsActive())
                    continue;
                raycaster.Raycast(eventData, raycastResults);
            }
            raycastResults.Sort(s_RaycastComparer);
        }

        public bool IsPointerOverObject()
        {
            return IsPointerOverObject(PointerInputModule.kMouseLeftPointer);
        }

        public bool IsPointerOverObject(int pointerId)
        {
            if (m_ActiveModule == null)
                return false;
            return m_ActiveModule.IsPointerOverObject(pointerId);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            if (s_CurrentSystem == null)
                s_CurrentSystem = this;
        }

        protected override void OnDisable()
        {
            if (m_ActiveModule != null)
            {
                m_ActiveModule.Deactivate();
                m_ActiveModule = null;
            }
            if (s_CurrentSystem == this)
                s_CurrentSystem = null;
            base.OnDisable();
        }

        void TickModules()
        {
            for (int i = 0; i < m_Modules.Count; ++i)
            {
                if (m_Modules[i] != null)
                    m_Modules[i].Tick();
            }
        }

        // A frame in which the active module changes processes no input.
        protected virtual void Update()
        {
            if (s_CurrentSystem != this)
                return;
            TickModules();

            bool changedModule = false;
            for (int i = 0; i < m_Modules.Count; ++i)
            {
                BaseInputModule module = m_Modules[i];
                if (module == null)
                    continue;
                if (module.IsSupported() && module.WantsActivation())
                {
                    if (m_ActiveModule != module)
                    {
                        SwitchModule(module);
                        changedModule = true;
                    }
                    break;
                }
            }

            if (m_ActiveModule == null)
            {
                for (int i = 0; i < m_Modules.Count; ++i)
                {
                    BaseInputModule module = m_Modules[i];
                    if (module.IsSupported())
                    {
                        SwitchModule(module);
                        changedModule = true;
                        break;
                    }
                }
            }

            if (!changedModule && m_ActiveModule != null)
                m_ActiveModule.Process();
        }

        void SwitchModule(BaseInputModule module)
        {
            if (module == m_ActiveModule)
                return;
            if (m_ActiveModule != null)
                m_ActiveModule.Deactivate();
            if (module != null)
                module.Activate();
            m_ActiveModule = module;
        }

        public override string ToString()
        {
            var text = new StringBuilder();
            text.AppendLine("<b>Selected:</b>" + m_SelectedObject);
            text.AppendLine();
            text.AppendLine();
            text.AppendLine(m_ActiveModule != null ? m_ActiveModule.ToString() : "No module");
            return text.ToString();
        }
    }
}
