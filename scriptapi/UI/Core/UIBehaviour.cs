namespace TavixEngine.UI
{
    // The base of the UI library's components. The engine delivers the
    // messages below by name, so a component overrides only what it needs;
    // every default does nothing, and an override calls the base only to keep
    // a base class's work.
    public abstract class UIBehaviour : MonoBehaviour
    {
        protected virtual void Awake()
        {
        }

        protected virtual void OnEnable()
        {
        }

        protected virtual void Start()
        {
        }

        protected virtual void OnDisable()
        {
        }

        protected virtual void OnDestroy()
        {
        }

        // Enabled, and its game object active in the hierarchy.
        public virtual bool IsActive()
        {
            return isActiveAndEnabled;
        }

        protected virtual void OnRectTransformDimensionsChange()
        {
        }

        protected virtual void OnBeforeTransformParentChanged()
        {
        }

        protected virtual void OnTransformParentChanged()
        {
        }

        protected virtual void OnDidApplyAnimationProperties()
        {
        }

        protected virtual void OnCanvasGroupChanged()
        {
        }

        protected virtual void OnCanvasHierarchyChanged()
        {
        }

        // The engine object is gone while this wrapper is still held.
        public bool IsDestroyed()
        {
            return this == null;
        }
    }
}
