using System;
using System.Collections.Generic;

namespace TavixEngine.Tests
{
    public class GUITextMaterialTests
    {
        [Test]
        public void TheMaterialIsTheLabelsOwnInstanceOfTheFontsMaterial()
        {
            GUIText label = TextFixtures.NewLabel(true);
            Assert.AreEqual(0, TextFixtures.LabelMaterialID(label));
            Material material = label.material;
            Assert.IsNotNull(material);
            Assert.AreEqual("Label Font (Instance)", material.name);
            Assert.AreEqual(material.GetInstanceID(), TextFixtures.LabelMaterialID(label));
            // The stored instance is the label's material from now on.
            Assert.AreEqual(material, label.material);
        }

        [Test]
        public void WithoutAnyMaterialTheLastResortIsLoggedAndNullReturned()
        {
            GUIText label = TextFixtures.NewLabel(false);
            Material material = null;
            List<LoggedEntry> logged = TestLog.During(() => material = label.material);
            Assert.IsTrue(material == null);
            Assert.AreEqual(0, TextFixtures.LabelMaterialID(label));
            Assert.IsTrue(logged.Count >= 1);
        }
    }
}
