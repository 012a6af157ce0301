using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class SelectableNavigationTests
    {
        readonly EventSystem m_System;

        public SelectableNavigationTests()
        {
            Selectable.ActiveSelectables.Clear();
            EventSystem.currentSystem = null;
            m_System = new GameObject("system").AddComponent<EventSystem>();
            EventSystem.currentSystem = m_System;
        }

        // A zero-size control centred at the position.
        static Selectable At(string name, float x, float y)
        {
            var go = new GameObject(name);
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.sizeDelta = Vector2.zero;
            rt.localPosition = new Vector3(x, y, 0f);
            return go.AddComponent<RecordingSelectable>();
        }

        static Navigation Mode(NavigationMode mode, Selectable right = null)
        {
            Navigation navigation = Navigation.defaultNavigation;
            navigation.mode = mode;
            navigation.selectOnRight = right;
            return navigation;
        }

        [Test]
        public void TheModeDecidesBetweenSearchExplicitTargetsAndNothing()
        {
            Selectable origin = At("origin", 0f, 0f);
            Selectable ahead = At("ahead", 100f, 0f);
            Selectable above = At("above", 0f, 100f);
            Selectable target = At("target", -500f, 0f);
            target.enabled = false;

            origin.navigation = Mode(NavigationMode.Vertical, target);
            Assert.IsNull(origin.FindRight(), "vertical searches no horizontal move");
            Assert.AreSame(above, origin.FindUp());
            origin.navigation = Mode(NavigationMode.Horizontal, target);
            Assert.AreSame(ahead, origin.FindRight());
            Assert.IsNull(origin.FindUp());
            origin.navigation = Mode(NavigationMode.Explicit, target);
            Assert.AreSame(target, origin.FindRight(), "the explicit target, disabled or not");
            Assert.IsNull(origin.FindLeft(), "no explicit target: nowhere, though a search would find one");
            origin.navigation = Mode(NavigationMode.None, target);
            Assert.IsNull(origin.FindRight());
            Assert.IsNull(origin.FindDown());
        }

        [Test]
        public void EdgePointsOfARectangle()
        {
            var go = new GameObject("rect");
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.sizeDelta = new Vector2(100f, 50f);
            Assert.AreEqual(new Vector3(50f, 25f, 0f), Selectable.EdgePoint(rt, new Vector2(1f, 1f)), "a corner");
            Assert.AreEqual(new Vector3(50f, 12.5f, 0f), Selectable.EdgePoint(rt, new Vector2(1f, 0.5f)));
            Assert.AreEqual(new Vector3(-50f, 0f, 0f), Selectable.EdgePoint(rt, new Vector2(-0.25f, 0f)));
            Assert.AreEqual(Vector3.zero, Selectable.EdgePoint(rt, Vector2.zero), "the centre");
            Assert.AreEqual(Vector3.zero, Selectable.EdgePoint(null, new Vector2(1f, 1f)));
        }

        // Score = cos(angle) / distance: A straight ahead at 200 scores 0.005,
        // B at 60 degrees and 90 away 0.00556, and 110 away 0.00455.
        [Test]
        public void TheSearchScoresAlignmentOverDistance()
        {
            float cos60 = 0.5f, sin60 = 0.8660254f;
            var cases = new[] { new { bDistance = 90f, winner = "B" }, new { bDistance = 110f, winner = "A" } };
            foreach (var c in cases)
            {
                Selectable.ActiveSelectables.Clear();
                Selectable origin = At("origin", 0f, 0f);
                At("A", 200f, 0f);
                At("B", c.bDistance * cos60, c.bDistance * sin60);
                Assert.AreEqual(c.winner, origin.FindRight().name, "B at " + c.bDistance);
            }

            Selectable.ActiveSelectables.Clear();
            Selectable from = At("from", 0f, 0f);
            Selectable first = At("first", 0f, -50f);
            At("second", 0f, -50f);
            At("beside", 10f, 0f);
            At("behind", 0f, 10f);
            Assert.AreSame(first, from.FindDown(), "equal candidates: the one enabled first");
            Assert.IsNull(from.FindLeft(), "one at 90 degrees is never chosen, nor one behind");
        }

        [Test]
        public void TheSearchSkipsWhatCannotBeNavigatedTo()
        {
            Selectable origin = At("origin", 0f, 0f);
            Selectable near = At("near", 10f, 0f);
            Selectable unusable = At("unusable", 5f, 0f);
            unusable.interactable = false;
            Selectable unnavigable = At("unnavigable", 6f, 0f);
            unnavigable.navigation = Mode(NavigationMode.None);
            Selectable disabled = At("disabled", 7f, 0f);
            disabled.enabled = false;
            At("same place", 0f, 0f);
            Assert.AreSame(near, origin.FindRight());

            // A turned control searches along its own axes.
            origin.transform.localRotation = Quaternion.Euler(0f, 0f, 90f);
            Selectable up = At("up", 0f, 40f);
            Assert.AreSame(up, origin.FindRight());
        }

        [Test]
        public void AMoveSelectsTheNeighbourOnlyWhenItIsActive()
        {
            Selectable origin = At("origin", 0f, 0f);
            Selectable right = At("right", 100f, 0f);
            m_System.SetSelection(origin.gameObject);
            var move = new AxisEventData(m_System);
            move.moveDirection = NavDirection.Right;
            origin.OnMove(move);
            Assert.AreSame(right.gameObject, m_System.selectedObject);

            origin.navigation = Mode(NavigationMode.Explicit, right);
            right.enabled = false;
            m_System.SetSelection(origin.gameObject);
            origin.OnMove(move);
            Assert.AreSame(origin.gameObject, m_System.selectedObject, "an inactive target: no move");
            move.moveDirection = NavDirection.None;
            origin.OnMove(move);
            Assert.AreSame(origin.gameObject, m_System.selectedObject);
        }
    }
}
