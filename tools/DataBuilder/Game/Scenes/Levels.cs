using TavixEngine;
using TavixEngine.UI;

namespace TavixGameScenes
{
    // The levels of the rotation, build indices 2-7: each a play scene with
    // its help panel (one of the nine help keys; it states the level's
    // goal), the pause button and, but for the last level, a goal to reach;
    // and its own hazards, so that every component of the levels is placed
    // in a scene the player reaches.
    internal static class Levels
    {
        internal const int firstLevel = 2;
        internal const int lastLevel = 7;

        // The help key of each level, 2-7: keys 0 and 1 are skipped once seen
        // (SkipHelpIfSeen), keys 5-8 are the other mappings of CloseHelp (key 7
        // shows the bonus object).
        static readonly int[] kHelpKeys = { 0, 1, 5, 6, 7, 8 };
        static readonly string[] kHelpTexts = {
            "Eat the fruit and the pairs", "Defuse the bombs of your colour", "Touch the targets, dodge the shots",
            "Watch the meter and the colours", "Mind the falling blocks", "Everything at once" };
        // The goal line of the help panels: the levels before the last are
        // won at their goal; the last one is played for the best score.
        const string kGoalText = "Goal: steer a character to the green star";
        static readonly Color kGoalColour = new Color(0.55f, 1f, 0.6f, 1f);
        const string kLastLevelText = "The last level: play for your best score";
        static readonly Color[] kFieldColours = {
            new Color(0.2f, 0.36f, 0.3f, 1f), new Color(0.34f, 0.24f, 0.2f, 1f), new Color(0.22f, 0.24f, 0.38f, 1f),
            new Color(0.3f, 0.22f, 0.34f, 1f), new Color(0.2f, 0.32f, 0.38f, 1f), new Color(0.28f, 0.28f, 0.28f, 1f) };

        internal static void Build(int index)
        {
            int level = index - firstLevel;
            PlayScene scene = PlayScenes.Build(kFieldColours[level], index == firstLevel);
            // The last level has no goal: NextLevel would load a scene beyond
            // the build list.
            Help(scene, kHelpKeys[level], kHelpTexts[level], index < lastLevel ? kGoalText : kLastLevelText,
                 index == firstLevel);
            if (index < lastLevel)
                LevelEnd(scene);
            switch (index)
            {
            case 2:
                Hazards.Pairs(scene);
                Hazards.Fruit(scene);
                Hazards.Intro(scene);
                break;
            case 3:
                Hazards.Bomb(scene, "A", -3.5f);
                Hazards.Bomb(scene, "B", 3.5f);
                Hazards.Bonus(scene);
                Hazards.Charm(scene);
                Hazards.Drift();
                break;
            case 4:
                Hazards.Shooter(scene, 12);
                Hazards.Spinner();
                break;
            case 5:
                Hazards.Meter(scene);
                Hazards.Switcher();
                Hazards.Tinter();
                Hazards.Wobblers();
                Hazards.Flasher();
                break;
            case 6:
                Hazards.Faller();
                Hazards.Bobber();
                Hazards.Showcase();
                Hazards.PathRunner();
                Hazards.SlowWheel();
                Hazards.Decoration(scene, true, false);
                break;
            default:
                Hazards.Bomb(scene, "A", -3.5f);
                Hazards.Shooter(scene, 4);
                Hazards.Meter(scene);
                Hazards.Faller();
                Hazards.Presentation(scene);
                Hazards.Decoration(scene, true, true);
                break;
            }
        }

        // The help panel: named by its key, paused on while it shows; its
        // first child is the button that confirms it (a Selectable), the
        // pause button opens it again. Key 7 has a bonus object to show.
        static void Help(PlayScene scene, int key, string text, string goal, bool popsIn)
        {
            GameFlow flow = scene.flow;
            GameObject panel = Kit.Panel(GameTexts.helpPanelKeys[key], scene.canvas, 0f, 0f, 620f, 300f, Kit.panelColour);
            Button ok = Kit.ButtonObject("OkButton", panel, "OK", 0.5f, 0f, 0f, 60f, 200f, 70f);
            Kit.OnClick(ok, flow, "CloseHelp");
            Kit.LabelObject("Text", panel, text, 34, Kit.white, 0.5f, 1f, 0f, -80f, 600f, 60f);
            Kit.LabelObject("Goal", panel, goal, 26, kGoalColour, 0.5f, 1f, 0f, -140f, 600f, 50f);
            flow.helpPanel = panel;
            flow.helpAnimator = Kit.Animate(panel, "help");
            // The level panel pops in (it stops the game when it appears):
            // on the help panel it would stop a level whose seen help was
            // skipped.
            if (popsIn)
                flow.levelPanel.AddComponent<PanelPopIn>();

            Button pause = Kit.ButtonObject("PauseButton", scene.canvas, null, 1f, 0f, -60f, 60f, 72f, 72f);
            pause.gameObject.GetComponent<Image>().sprite = Kit.SpriteNamed("ui-pause");
            pause.gameObject.GetComponent<Image>().color = Kit.white;
            pause.interactable = false;
            Kit.OnClick(pause, flow, "OpenHelp");
            Kit.Animate(pause.gameObject, "pause");
            flow.pauseButton = pause.gameObject;

            if (key == 7)
            {
                GameObject bonus = Kit.Piece("HelpBonus", null, "item-star", 0f, 3.1f, Kit.orderItem);
                Kit.Inactive(bonus);
                flow.bonusObject = bonus;
            }
        }

        // The level's goal: a green star low in the middle of the field,
        // between the columns the characters start in, so that it takes two
        // turns to reach it (down, then across); the first character to
        // touch it wins the level (LevelGoal starts the relay's finish).
        static void LevelEnd(PlayScene scene)
        {
            GameObject flag = Kit.Piece("GoalFlag", null, "breather", 0f, -3.5f, Kit.orderField);
            flag.GetComponent<SpriteRenderer>().color = kGoalColour;
            Kit.Scale(flag, 0.7f, 0.7f);
            Kit.Piece("GoalGlow", flag, "dot", 0f, 0f, Kit.orderField + 1);
            Kit.Box(flag, 1f, 1f, true);
            LevelEndRelay relay = flag.AddComponent<LevelEndRelay>();
            relay.gameFlow = scene.flow;
            LevelGoal goal = flag.AddComponent<LevelGoal>();
            goal.gameFlow = scene.flow;
            goal.relay = relay;
        }
    }
}
