using System;
using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    public class DropdownTests
    {
        const float kRow = 20f;

        public DropdownTests()
        {
            Selectable.ActiveSelectables.Clear();
        }

        static PointerEventData LeftClick(DropdownRig rig)
        {
            return new PointerEventData(rig.stage.system);
        }

        static string Join(List<int> values)
        {
            return string.Join(",", values.ConvertAll(v => v.ToString()).ToArray());
        }

        [Test]
        public void ShowingThreeOptionsMakesLinkedRowsWithTheCurrentOneOnAndSelected()
        {
            var rig = new DropdownRig(Vector2.zero, "A", "B", "C");
            rig.dropdown.value = 1;
            rig.dropdown.Show();

            RectTransform list = rig.List();
            Assert.IsNotNull(list, "the list is shown under the control");
            Assert.IsTrue(list.gameObject.activeSelf);
            Assert.IsFalse(rig.template.gameObject.activeSelf, "the template goes back to sleep");
            Transform shownContent = list.GetChild(0);
            Assert.AreEqual(4, shownContent.childCount);
            Assert.IsFalse(shownContent.GetChild(0).gameObject.activeSelf, "the item copy stays, inactive, first");
            Assert.AreEqual("Row 0: A|Row 1: B|Row 2: C",
                            shownContent.GetChild(1).name + "|" + shownContent.GetChild(2).name + "|" +
                                shownContent.GetChild(3).name);

            List<Toggle> rows = rig.Rows();
            Assert.AreEqual("False True False", rows[0].isOn + " " + rows[1].isOn + " " + rows[2].isOn);
            Assert.AreEqual(rows[1].gameObject, rig.stage.system.selectedObject, "the current row is selected");
            Assert.AreEqual("B", rows[1].GetComponentInChildren<Text>().text, "the row's label");

            Navigation middle = rows[1].navigation;
            Assert.AreEqual(NavigationMode.Explicit, middle.mode);
            Assert.AreEqual(rows[0], middle.selectOnUp);
            Assert.AreEqual(rows[0], middle.selectOnLeft);
            Assert.AreEqual(rows[2], middle.selectOnDown);
            Assert.AreEqual(rows[2], middle.selectOnRight);
            Assert.AreEqual(rows[1], rows[0].navigation.selectOnDown);
            Assert.IsNull(rows[0].navigation.selectOnUp, "the first row has nothing above");

            // Rows from the top of a content exactly their height; the 150
            // high list drops by the 90 it does not need.
            for (int k = 0; k < 3; ++k)
            {
                var row = (RectTransform)rows[k].transform;
                Assert.AreEqual(0f, row.anchorMin.y);
                Assert.AreEqual(0f, row.anchorMax.y);
                Assert.AreEqual(kRow * (2 - k) + kRow * 0.5f, row.anchoredPosition.y, "row " + k);
                Assert.AreEqual(kRow, row.sizeDelta.y);
            }
            Assert.AreEqual(60f, ((RectTransform)shownContent).sizeDelta.y);
            Assert.AreEqual(150f - 90f, list.sizeDelta.y);
            Assert.AreEqual(1f, list.pivot.y, "room below: not flipped");

            Canvas listCanvas = list.GetComponent<Canvas>();
            Assert.IsTrue(listCanvas.overrideSorting);
            Assert.AreEqual(30000, listCanvas.sortingOrder);
            RectTransform blocker = DropdownRig.Child(rig.stage.canvas.transform, UITexts.kDropdownBlockerName);
            Assert.IsNotNull(blocker, "the blocker covers the control's canvas");
            Assert.AreEqual(29999, blocker.GetComponent<Canvas>().sortingOrder);
            Assert.AreEqual(Vector2.one, blocker.anchorMax);
        }

        // A null entry a script added shows as an empty row.
        [Test]
        public void OneOptionMakesNoLinks()
        {
            var rig = new DropdownRig(Vector2.zero);
            rig.dropdown.options.Add(null);
            rig.dropdown.RefreshShownValue();
            Assert.AreEqual("", rig.caption.text);
            rig.dropdown.Show();
            List<Toggle> rows = rig.Rows();
            Assert.AreEqual(1, rows.Count);
            Assert.AreEqual("Row 0", rows[0].name, "no separator without a text");
            Assert.IsTrue(rows[0].isOn);
            Assert.AreEqual(NavigationMode.Automatic, rows[0].navigation.mode);
        }

        // Choosing a row sets the value through the setter (told only on a
        // change) and closes the list; the chosen row's click turned its
        // toggle off, which goes back on.
        [Test]
        public void ChoosingARowSetsTheValueAndClosesTheList()
        {
            var cases = new[] {
                new { row = 2, value = 2, caption = "C", heard = "1,2" },
                new { row = 1, value = 1, caption = "B", heard = "1" },
            };
            foreach (var c in cases)
            {
                var rig = new DropdownRig(new Vector2(0f, 100f), "A", "B", "C");
                rig.dropdown.value = 1;
                rig.dropdown.Show();
                Toggle row = rig.Rows()[c.row];
                Assert.AreEqual(row.transform, row.transform.parent.GetChild(c.row + 1), "child index " + (c.row + 1));
                row.OnPointerClick(LeftClick(rig));
                string note = "row " + c.row;
                Assert.AreEqual(c.value, rig.dropdown.value, note);
                Assert.AreEqual(c.caption, rig.caption.text, note);
                Assert.AreEqual(c.heard, Join(rig.heard), note);
                Assert.IsTrue(row.isOn, note);
                Assert.AreEqual(rig.dropdown.gameObject, rig.stage.system.selectedObject, "focus back on the control");
                ControlStage.Frame();
                Assert.IsNull(DropdownRig.Child(rig.stage.canvas.transform, UITexts.kDropdownBlockerName),
                              "the blocker goes at once");
                ControlStage.Frame(3);
                Assert.IsNotNull(rig.List(), "fading out, " + note);
                ControlStage.Frame();
                Assert.IsNull(rig.List(), "gone, " + note);
                Assert.AreEqual(c.heard, Join(rig.heard), note);
                DestroyRig(rig);
            }
        }

        // Over the point first, then down and up there: a click, no drag.
        static void Tap(float x, float y)
        {
            UITestHost.Mouse(x, y, 0, 0f);
            ControlStage.Frame();
            ControlStage.Press(x, y);
            ControlStage.Release(x, y);
        }

        static void DestroyRig(DropdownRig rig)
        {
            Object.DestroyImmediate(rig.stage.canvas.gameObject);
            Object.DestroyImmediate(rig.stage.system.gameObject);
        }

        [Test]
        public void AListThatWouldLeaveTheCanvasBelowOpensAbove()
        {
            var rig = new DropdownRig(new Vector2(0f, -170f), "A", "B", "C");
            rig.dropdown.Show();
            RectTransform list = rig.List();
            Assert.AreEqual(0f, list.pivot.y);
            Assert.AreEqual(1f, list.anchorMin.y);
            Assert.AreEqual(1f, list.anchorMax.y);
            Assert.AreEqual(-2f, list.anchoredPosition.y);
            Assert.AreEqual(0.5f, list.pivot.x, "room sideways: x kept");
            Assert.AreEqual(0f, list.anchorMin.x);
            Assert.AreEqual(1f, list.anchorMax.x);
        }

        [Test]
        public void TheValueIsClampedToTheOptionsAndClearingKeepsIt()
        {
            var rig = new DropdownRig(Vector2.zero, "A", "B", "C");
            rig.dropdown.value = 7;
            Assert.AreEqual(2, rig.dropdown.value);
            rig.dropdown.value = -1;
            Assert.AreEqual(0, rig.dropdown.value);
            rig.dropdown.value = 0;
            Assert.AreEqual("2,0", Join(rig.heard), "an equal set is not told");

            rig.dropdown.options[2].image = ImageScene.Sprite();
            rig.dropdown.value = 2;
            Assert.AreEqual("C", rig.caption.text);
            Assert.IsTrue(rig.captionImage.enabled, "the option's sprite shown");
            rig.dropdown.ClearOptions();
            Assert.AreEqual(2, rig.dropdown.value, "the number is kept");
            Assert.AreEqual("", rig.caption.text);
            Assert.IsNull(rig.captionImage.sprite);
            Assert.IsFalse(rig.captionImage.enabled);
            rig.dropdown.value = 1;
            Assert.AreEqual(2, rig.dropdown.value, "no options: nothing to set");
            Assert.AreEqual("2,0,2", Join(rig.heard));
        }

        // Shown by a click through the module, faded in on unscaled time,
        // closed by a tap on the blocker, destroyed on real time.
        [Test]
        public void TheListFadesInAndATapElsewhereClosesIt()
        {
            var rig = new DropdownRig(Vector2.zero, "A", "B", "C");
            Time.timeScale = 0f;
            try
            {
                Tap(200f, 200f);
                Assert.IsNotNull(rig.List(), "shown by the click");
                foreach (float alpha in new[] { 0.2083f, 0.4167f, 0.625f, 0.8333f, 1f })
                {
                    Near.Check(alpha, rig.ListAlpha(), 1e-4f);
                    ControlStage.Frame();
                }

                Tap(20f, 380f);
                Assert.IsNull(DropdownRig.Child(rig.stage.canvas.transform, UITexts.kDropdownBlockerName));
                RectTransform list = rig.List();
                Assert.IsNotNull(list, "fading out");
                Assert.IsTrue(rig.ListAlpha() < 1f);
                ControlStage.Frame(4);
                rig.dropdown.Show();
                Assert.AreEqual(list, rig.List(), "Show while the list closes does nothing");
                ControlStage.Frame();
                Assert.IsNull(rig.List(), "gone at the end of the fifth frame");
                rig.dropdown.Show();
                Assert.IsNotNull(rig.List(), "shown again");
            }
            finally
            {
                Time.timeScale = 1f;
            }
        }

        // A later Hide starts a second destruction; the first closes the
        // list and a list shown after that is not the second's to destroy.
        [Test]
        public void ALateSecondDestructionLeavesAListShownAfterwards()
        {
            var rig = new DropdownRig(Vector2.zero, "A", "B");
            rig.dropdown.Show();
            rig.dropdown.Hide();
            ControlStage.Frame(2);
            rig.dropdown.Hide();
            ControlStage.Frame(3);
            Assert.IsNull(rig.List());
            rig.dropdown.Show();
            RectTransform shown = rig.List();
            ControlStage.Frame(4);
            Assert.AreEqual(shown, rig.List());
            Assert.AreEqual(2, rig.Rows().Count);
        }

        // Each broken template is refused with its own logged error, and
        // Show then makes nothing.
        [Test]
        public void BrokenTemplatesAreLoggedAndShowNothing()
        {
            var cases = new[] {
                new { name = "no template", text = UITexts.kDropdownNoTemplate, onControl = true,
                      breakIt = (Action<DropdownRig>)(rig => rig.dropdown.template = null) },
                new { name = "toggle on the template", text = UITexts.kDropdownNoItemToggle, onControl = false,
                      breakIt = (Action<DropdownRig>)(rig => rig.template.gameObject.AddComponent<Toggle>()) },
                new { name = "no toggle", text = UITexts.kDropdownNoItemToggle, onControl = false,
                      breakIt = (Action<DropdownRig>)(rig => Object.DestroyImmediate(rig.item.GetComponent<Toggle>())) },
                new { name = "plain parent", text = UITexts.kDropdownItemParentNotRect, onControl = false,
                      breakIt = (Action<DropdownRig>)(rig => {
                          var plain = new GameObject("plain");
                          plain.transform.SetParent(rig.template, false);
                          rig.item.SetParent(plain.transform, false);
                      }) },
                new { name = "text outside", text = UITexts.kDropdownItemTextOutside, onControl = false,
                      breakIt = (Action<DropdownRig>)(rig => rig.dropdown.itemText = rig.caption) },
                new { name = "image outside", text = UITexts.kDropdownItemImageOutside, onControl = false,
                      breakIt = (Action<DropdownRig>)(rig => rig.dropdown.itemImage = rig.captionImage) },
            };
            foreach (var c in cases)
            {
                var rig = new DropdownRig(Vector2.zero, "A", "B");
                RectTransform template = rig.template;
                c.breakIt(rig);
                for (int attempt = 0; attempt < 2; ++attempt)
                {
                    LoggedEntry error = TestLog.Single(() => rig.dropdown.Show());
                    Assert.AreEqual(0, error.type, c.name);
                    Assert.AreEqual(c.text, error.message, c.name);
                    int context = c.onControl ? rig.dropdown.GetInstanceID() : template.GetInstanceID();
                    Assert.AreEqual(context, error.instanceID, c.name);
                    Assert.IsNull(rig.List(), c.name);
                    Assert.IsFalse(template.gameObject.activeSelf, c.name);
                }
                DestroyRig(rig);
            }
        }

        // On the GLES device: a red list of a control at the canvas's bottom
        // draws above the control once shown (its own sorted canvas), below
        // stays background, and a tap elsewhere clears it after the fade.
        [Test]
        public void AListNearTheBottomDrawsAboveTheControlUntilClosed()
        {
            var rig = new DropdownRig(new Vector2(0f, -170f), "A", "B", "C");
            rig.template.gameObject.AddComponent<Image>().color = Color.red;
            ControlStage.Frame(2);
            Color32 background = UITestHost.ReadPixel(200, 75);
            var red = new Color32(255, 0, 0, 255);
            Assert.AreNotEqual(red, background);

            Tap(200f, 30f);
            ControlStage.Frame(5);
            Assert.AreEqual(red, UITestHost.ReadPixel(200, 75), "the list above the control");
            Assert.AreEqual(red, UITestHost.ReadPixel(120, 100), "as wide as the control, 60 high");
            Assert.AreEqual(background, UITestHost.ReadPixel(200, 110), "above the list");
            Assert.AreEqual(background, UITestHost.ReadPixel(200, 5), "below the control");

            Tap(20f, 380f);
            ControlStage.Frame(5);
            Assert.IsNull(rig.List());
            Assert.AreEqual(background, UITestHost.ReadPixel(200, 75), "cleared after the fade");
        }
    }
}
