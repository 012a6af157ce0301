using System;
using System.Collections.Generic;

namespace TavixEngine.UI
{
    // Answers which objects lie under a screen position. A raycaster is in
    // the registry exactly while it is enabled.
    public abstract class BaseRaycaster : UIBehaviour
    {
        public abstract void Raycast(PointerEventData eventData, List<RaycastResult> resultAppendList);

        public abstract Camera eventCamera { get; }

        [Obsolete("Please use sortOrderPriority and renderOrderPriority", false)]
        public virtual int priority
        {
            get { return 0; }
        }

        // The base values never come first on priority.
        public virtual int sortOrderPriority
        {
            get { return int.MinValue; }
        }

        public virtual int renderOrderPriority
        {
            get { return int.MinValue; }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            RaycasterManager.Register(this);
        }

        protected override void OnDisable()
        {
            RaycasterManager.Unregister(this);
            base.OnDisable();
        }

        public override string ToString()
        {
            return "Name: " + gameObject + "\n" +
                   "eventCamera: " + eventCamera + "\n" +
                   "sortOrderPriority: " + sortOrderPriority + "\n" +
                   "renderOrderPriority: " + renderOrderPriority;
        }
    }
}
