using TavixEngine;
using TavixEngine.UI;

namespace TavixGameScenes
{
    // The shop screen of the first scene: an inactive full-screen panel with
    // the ShopManager, the coin count, the ladder of ten entries in a scroll
    // view (each button: its price label, its owned mark, its name), the
    // entry's detail panel with the buy, video and discount offers, the
    // short-of-coins and no-video notices, the three character options, the
    // first-visit hint and the bonus.
    internal static class ShopScreen
    {
        static readonly string[] kCharacterKeys = { GameTexts.characterKey0, GameTexts.characterKey1,
                                                    GameTexts.characterKey2 };
        const float kEntryWidth = 170f;

        internal static GameObject Build(GameObject canvas, SaveStore store)
        {
            GameObject shop = Kit.Fill("ShopPanel", canvas);
            // Opaque: the title panel and the counters lie under it.
            Kit.Picture(shop, "white", new Color(0.08f, 0.1f, 0.2f, 1f));
            Kit.Inactive(shop);
            ShopManager manager = shop.AddComponent<ShopManager>();
            manager.saveStore = store;
            manager.noticeSound = Kit.SoundObject("NoticeSound", shop, "notice");
            manager.buySound = Kit.SoundObject("BuySound", shop, "buy");
            manager.clickSound = Kit.SoundObject("ClickSound", shop, "click");
            manager.panelSound = Kit.SoundObject("PanelSound", shop, "panel");
            manager.characterSounds = new AudioSource[3];
            for (int i = 0; i < 3; ++i)
                manager.characterSounds[i] = Kit.SoundObject("CharacterSound" + i, shop, "character-" + i);

            Kit.LabelObject("Heading", shop, "Shop", 56, Kit.white, 0.5f, 1f, 0f, -50f, 400f, 80f);
            GameObject coin = Kit.Ui("CoinIcon", shop, 1f, 1f, -210f, -50f, 32f, 32f);
            Kit.Picture(coin, "ui-coin", Kit.white).raycastTarget = false;
            manager.coinsText = Kit.LabelObject("Coins", shop, "0", 34, Kit.white, 1f, 1f, -120f, -50f, 140f, 50f);
            Button back = Kit.ButtonObject("BackButton", shop, "Back", 0f, 1f, 110f, -50f, 160f, 64f);
            Kit.OnClick(back, manager, "OnBack");

            Ladder(shop, manager);
            Characters(shop, manager);

            GameObject hint = Kit.Ui("Hint", shop, 0.5f, 0.5f, -330f, -10f, 420f, 50f);
            Kit.Picture(hint, "ui-panel", new Color(1f, 0.85f, 0.3f, 1f));
            Kit.LabelObject("Label", hint, "Start with the first entry", 26, Kit.ink, 0.5f, 0.5f, 0f, 0f, 420f, 50f);
            Kit.Inactive(hint);
            manager.hintObject = hint;
            GameObject companion = Kit.Ui("HintArrow", shop, 0.5f, 0.5f, -400f, 40f, 40f, 40f);
            Kit.Picture(companion, "hint-arrow", new Color(1f, 0.85f, 0.3f, 1f)).raycastTarget = false;
            Kit.Inactive(companion);
            manager.hintCompanion = companion;
            manager.afterHintObjects = new GameObject[2];
            for (int i = 0; i < 2; ++i)
            {
                GameObject tip = Kit.Ui("Tip" + i, shop, 0.5f, 0f, i == 0 ? -280f : 280f, 40f, 480f, 40f);
                Kit.Label(tip, i == 0 ? "Scroll for more" : "Videos lower the prices", 24, Kit.white);
                Kit.Inactive(tip);
                manager.afterHintObjects[i] = tip;
            }
            GameObject bonus = Kit.Ui("Bonus", shop, 1f, 0f, -90f, 90f, 90f, 90f);
            Kit.Picture(bonus, "item-star", Kit.white).raycastTarget = false;
            Kit.Inactive(bonus);
            manager.bonusObject = bonus;

            Detail(shop, manager);
            GameObject noVideo = Notice(shop, "NoVideo", "No video right now", manager);
            manager.adsUnavailablePanel = noVideo;
            return shop;
        }

        // The entry's price in a new save record.
        static int PriceOf(int entry)
        {
            return (int)typeof(SaveRecord).GetField("price" + entry).GetValue(new SaveRecord());
        }

        static void Ladder(GameObject shop, ShopManager manager)
        {
            GameObject scroll = Kit.Ui("Ladder", shop, 0.5f, 0.5f, 0f, 110f, 1040f, 170f);
            Kit.Picture(scroll, "ui-panel", new Color(1f, 1f, 1f, 0.08f));
            GameObject viewport = Kit.Fill("Viewport", scroll);
            viewport.AddComponent<RectMask2D>();
            GameObject content = Kit.Ui("Content", viewport, 0f, 0.5f, 0f, 0f, 10 * kEntryWidth + 20f, 160f);
            ((RectTransform)content.transform).pivot = new Vector2(0f, 0.5f);
            ScrollRect rect = scroll.AddComponent<ScrollRect>();
            rect.content = (RectTransform)content.transform;
            rect.viewport = (RectTransform)viewport.transform;
            rect.horizontal = true;
            rect.vertical = false;
            manager.ladderScroll = rect;
            manager.ladderButtons = new Button[10];
            for (int i = 0; i < 10; ++i)
            {
                Button button = Kit.ButtonObject("Entry" + i, content, null, 0f, 0.5f, 20f + kEntryWidth * i + 75f, 0f,
                                                 150f, 140f);
                // Child 0 the price label, child 1 the owned mark (shown in
                // its place once bought), then the name.
                Kit.LabelObject("Price", button.gameObject, PriceOf(i).ToString(), 34, Kit.ink, 0.5f, 0.5f, 0f, -25f,
                                150f, 50f);
                GameObject owned = Kit.Ui("Owned", button.gameObject, 0.5f, 0.5f, 0f, -25f, 40f, 40f);
                Kit.Picture(owned, "ui-check", Kit.white).raycastTarget = false;
                Kit.Inactive(owned);
                Kit.LabelObject("Name", button.gameObject, GameTexts.shopEntryNames[i], 20, Kit.ink, 0.5f, 0.5f, 0f,
                                30f, 150f, 40f);
                button.interactable = i == 0;
                Kit.OnClick(button, manager, "SelectEntry", GameTexts.shopEntryKeys[i]);
                manager.ladderButtons[i] = button;
            }
        }

        static void Characters(GameObject shop, ShopManager manager)
        {
            manager.characterOptions = new GameObject[3];
            for (int i = 0; i < 3; ++i)
            {
                GameObject option = Kit.Ui("Option" + i, shop, 0.5f, 0.5f, -200f + 200f * i, -120f, 140f, 140f);
                Kit.Picture(option, "ui-panel", new Color(1f, 1f, 1f, 0.12f)).raycastTarget = false;
                // The first child is the clickable sprite, named the key.
                GameObject sprite = Kit.Ui(kCharacterKeys[i], option, 0.5f, 0.5f, 0f, 0f, 120f, 120f);
                Kit.Draw(sprite, "body-" + new[] { "A", "B", "C" }[i] + "-red", Kit.canvasOrder + 1,
                         new Color(1f, 0.92156863f, 0.015686275f, 1f));
                Kit.Scale(sprite, 100f, 100f);
                Image target = Kit.Picture(sprite, "white", new Color(1f, 1f, 1f, 0f));
                Button button = sprite.AddComponent<Button>();
                button.targetGraphic = target;
                Kit.OnClick(button, manager, "SelectCharacter", sprite);
                Kit.Inactive(option);
                manager.characterOptions[i] = option;
            }
        }

        // The selected entry's panel and the offers inside it.
        static void Detail(GameObject shop, ShopManager manager)
        {
            GameObject detail = Kit.Panel("Detail", shop, 0f, -40f, 640f, 400f, Kit.panelColour);
            Kit.Inactive(detail);
            manager.detailPanel = detail;
            manager.entryNameText = Kit.LabelObject("EntryName", detail, "", 40, Kit.white, 0.5f, 1f, 0f, -50f, 600f,
                                                    60f);
            manager.priceTexts = new Text[2];
            manager.priceTexts[0] = Kit.LabelObject("Price", detail, "", 34, Kit.white, 0.5f, 1f, 0f, -110f, 300f, 50f);
            Button buy = Kit.ButtonObject("BuyButton", detail, null, 0.5f, 0.5f, -150f, -10f, 220f, 70f);
            manager.priceTexts[1] = Kit.LabelObject("BuyPrice", buy.gameObject, "", 30, Kit.ink, 0.5f, 0.5f, 0f, 0f,
                                                    220f, 70f);
            Kit.OnClick(buy, manager, "BuyAtPrice");
            Button close = Kit.ButtonObject("CloseButton", detail, "Close", 0.5f, 0f, 0f, 50f, 200f, 60f);
            Kit.OnClick(close, manager, "ClosePanels");

            GameObject offer = Kit.Ui("AdOffer", detail, 0.5f, 0.5f, 150f, -10f, 260f, 110f);
            Button watch = Kit.ButtonObject("WatchButton", offer, "Watch", 0.5f, 0.5f, 0f, 0f, 220f, 70f);
            Kit.OnClick(watch, manager, "OnWatchAd");
            Kit.LabelObject("Note", offer, "a video lowers the price", 18, Kit.white, 0.5f, 0f, 0f, -8f, 260f, 30f);
            Kit.Inactive(offer);
            manager.adOfferObject = offer;

            // The discount: its first child shows the reduced price; its
            // button buys at it (the short-of-coins offer's source).
            GameObject discount = Kit.Ui("Discount", detail, 0.5f, 0.5f, 150f, -10f, 260f, 110f);
            Kit.LabelObject("Value", discount, "", 30, new Color(0.5f, 1f, 0.5f, 1f), 0.5f, 1f, 0f, -10f, 260f, 40f);
            Button discountBuy = Kit.ButtonObject("DiscountButton", discount, "Buy for less", 0.5f, 0.5f, 0f, -20f,
                                                  240f, 60f);
            Kit.OnClick(discountBuy, manager, "BuyAtDiscount", GameTexts.discountPanelSource);
            Kit.Inactive(discount);
            manager.discountObject = discount;

            GameObject shortOfCoins = Kit.Ui("ShortOfCoins", detail, 0.5f, 0f, 0f, 120f, 600f, 60f);
            Kit.LabelObject("Label", shortOfCoins, "Not enough coins", 28, new Color(1f, 0.5f, 0.4f, 1f), 0.5f, 0.5f,
                            -80f, 0f, 360f, 50f);
            manager.discountShortText = Kit.LabelObject("Short", shortOfCoins, "", 28, Kit.white, 0.5f, 0.5f, 180f, 0f,
                                                        120f, 50f);
            Kit.Inactive(shortOfCoins);
            manager.shortOfCoinsPanel = shortOfCoins;
        }

        static GameObject Notice(GameObject shop, string name, string text, ShopManager manager)
        {
            GameObject notice = Kit.Panel(name, shop, 0f, -40f, 520f, 220f, Kit.panelColour);
            Kit.LabelObject("Label", notice, text, 34, Kit.white, 0.5f, 0.5f, 0f, 30f, 500f, 60f);
            Button close = Kit.ButtonObject("CloseButton", notice, "OK", 0.5f, 0f, 0f, 50f, 160f, 60f);
            Kit.OnClick(close, manager, "ClosePanels");
            Kit.Inactive(notice);
            return notice;
        }
    }
}
