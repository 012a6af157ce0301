// Script classes carrying the component attributes, for the attribute
// queries and the component rules built on them (AttributeHelperTests.cpp).
namespace TavixEngine.Tests
{
    public class RequiredHelper : MonoBehaviour {}
    public class OtherHelper : MonoBehaviour {}

    public class NeedsNothing : MonoBehaviour {}

    [DependsOnComponent(typeof(RequiredHelper))]
    public class NeedsOne : MonoBehaviour {}

    [DependsOnComponent(typeof(OtherHelper), null, typeof(RequiredHelper))]
    public class NeedsGap : MonoBehaviour {}

    public class InheritsNeeds : NeedsOne {}

    [DependsOnComponent(typeof(OtherHelper))]
    public class NeedsMoreBelow : NeedsOne {}

    [DependsOnComponent(typeof(RequiredHelper))]
    [DependsOnComponent(typeof(OtherHelper))]
    public class NeedsTwoAttributes : MonoBehaviour {}

    [SingleInstanceComponent]
    public class SingleBase : MonoBehaviour {}

    [SingleInstanceComponent]
    public class SingleMarkedAgain : SingleBase {}

    public class SingleInherited : SingleBase {}

    [RunsInEditor]
    public class EditorBase : MonoBehaviour {}

    public class EditorDerived : EditorBase {}

    // Not a component: the walk ends at its root without MonoBehaviour.
    [SingleInstanceComponent]
    [RunsInEditor]
    [DependsOnComponent(typeof(RequiredHelper))]
    public class PlainMarked {}
}
