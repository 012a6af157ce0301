// All of the player's progress: one record, stored whole as the save
// file's XML (SaveStore). Every field is public and stored, in this order;
// the initial values are a new player's.
public class SaveRecord
{
    // A stored text.
    public string deviceText;
    // The rate button was used.
    public bool rated = false;
    // Key of the selected character.
    public string selectedCharacter;
    // Stored; the game does not read it.
    public string presetText = GameTexts.presetText;
    // Best score of a round.
    public int bestScore = 0;
    // The tutorial was opened from the menu.
    public bool tutorialOpened = false;
    // The shop's first-visit hint was closed.
    public bool shopHintSeen = false;
    // Shop entries owned.
    public bool owned0 = false;
    public bool owned1 = false;
    public bool owned2 = false;
    public bool owned3 = false;
    public bool owned4 = false;
    public bool owned5 = false;
    public bool owned6 = false;
    public bool owned7 = false;
    public bool owned8 = false;
    public bool owned9 = false;
    // Level help panels confirmed.
    public bool helpSeen0 = false;
    public bool helpSeen1 = false;
    public bool helpSeen2 = false;
    public bool helpSeen3 = false;
    public bool helpSeen4 = false;
    public bool helpSeen5 = false;
    public bool helpSeen6 = false;
    public bool helpSeen7 = false;
    public bool helpSeen8 = false;
    // Build index of the scene to continue with.
    public int savedLevel = 0;
    // Coins to spend in the shop.
    public int coins = 20;
    // Normal prices of the shop entries.
    public int price0 = 20;
    public int price1 = 60;
    public int price2 = 80;
    public int price3 = 100;
    public int price4 = 120;
    public int price5 = 140;
    public int price6 = 140;
    public int price7 = 200;
    public int price8 = 200;
    public int price9 = 240;
    // Reduced prices a rewarded video granted (below 2: none).
    public int adPrice0 = 0;
    public int adPrice1 = 0;
    public int adPrice2 = 0;
    public int adPrice3 = 0;
    public int adPrice4 = 0;
    public int adPrice5 = 0;
    public int adPrice6 = 0;
    public int adPrice7 = 0;
    public int adPrice8 = 0;
    public int adPrice9 = 0;
    // Highest scene build index of the level rotation.
    public int levelCount = 2;
    // Alternation flag of the level rotation.
    public bool levelToggle = false;
    // The next play goes straight to levelCount.
    public bool replayFlag = false;
}
