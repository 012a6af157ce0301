#pragma once
// The platform's game-services kit, standing in for it: a local player,
// other players, leaderboards and achievements kept in one store file, with
// the objects, selectors and completion handlers the engine's Game Center
// bridge uses and no more.
//
// What stands for the platform's behaviour is set by tests or the host
// (GameKitSettings): whether the kit exists at all (without it every class
// is nil: GetGameKitClass answers null), how sign-in goes, which side of each
// newer/older selector pair the objects answer, an error per operation, and
// the thread completions run on: the service's own worker ("GameKit", in
// order) by default, or the main thread in the next frame (through the
// message loop).
//
// The store: GameCenter/<bundle identifier>.store under the documents
// folder (the bridge opens it); written whole to a temporary file and
// renamed after every report. Its text (GameKitStore.h) is outside input: a
// file that cannot be read whole is logged, moved aside as ".corrupt" and
// the service starts empty; photo and image names never leave its folder.
//
// Threads: the calls on the main thread; completions as above. The service
// state is guarded by one mutex.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Utilities/Seam.h"

// ---- What tests and the host set ----

enum GameKitSelectorPair : int32_t
{
    // GKLocalPlayer setAuthenticateHandler: / authenticateWithCompletionHandler:
    kGameKitAuthenticateHandler = 0,
    // GKScore/GKLeaderboard leaderboardIdentifier (identifier) / category
    kGameKitLeaderboardIdentifier,
    // GKScore reportScores:withCompletionHandler: / reportScoreWithCompletionHandler:
    kGameKitReportScores,
    // GKLocalPlayer loadFriendPlayersWithCompletionHandler: / loadFriendsWithCompletionHandler:
    kGameKitLoadFriendPlayers,
    // GKPlayer loadPlayersForIdentifiers:withCompletionHandler: / GKLeaderboard initWithPlayerIDs:
    kGameKitLoadPlayersForIdentifiers,
    // GKScore player / playerID
    kGameKitScorePlayer,
    kGameKitSelectorPairCount,
};

enum GameKitOperation : int32_t
{
    kGameKitOpAuthenticate = 0,
    kGameKitOpLoadPhoto,
    kGameKitOpLoadFriends,
    kGameKitOpLoadPlayers,
    kGameKitOpReportScore,
    kGameKitOpLoadScores,
    kGameKitOpLoadAchievements,
    kGameKitOpReportAchievement,
    kGameKitOpResetAchievements,
    kGameKitOpLoadDescriptions,
    kGameKitOpLoadImage,
    kGameKitOperationCount,
};

enum GameKitSignIn : int32_t
{
    kGameKitSignedIn = 0,      // the player is signed in already
    kGameKitSignInAfterView,   // a sign-in view is handed over; its dismissal signs in
    kGameKitSignInRefused,     // the authenticate handler answers without a player
};

enum GameKitCompletionThread : int32_t
{
    kGameKitCompleteOnWorker = 0,
    kGameKitCompleteOnMainThread,
};

struct GameKitSettings
{
    bool available = true;
    GameKitSignIn signIn = kGameKitSignedIn;
    // true: the newer selector of the pair; false: the older one.
    bool newerSelectors[kGameKitSelectorPairCount] = {true, true, true, true, true, true};
    // A non-empty text: that operation fails with it as the error.
    std::string errors[kGameKitOperationCount];
    GameKitCompletionThread completions = kGameKitCompleteOnWorker;
};

// Main thread; change only while no request is in flight.
GameKitSettings& GetGameKitSettings();
// The clock of score dates and time scopes (seconds since 1970; null: the system's).
void SetGameKitClock(double (*now)());
double GameKitNow();

// ---- The kit's objects ----

struct GKError
{
    std::string localizedDescription;
};
typedef std::shared_ptr<GKError> GKErrorRef;

// An image: its PNG bytes and size in points.
struct GKImage
{
    std::vector<uint8_t> png;
    int32_t width = 0;
    int32_t height = 0;
};
typedef std::shared_ptr<GKImage> GKImageRef;

class GKPlayer;
class GKLocalPlayer;
class GKScore;
class GKLeaderboard;
class GKAchievement;
class GKAchievementDescription;
class GKGameCenterViewController;
typedef std::shared_ptr<GKPlayer> GKPlayerRef;
typedef std::shared_ptr<GKScore> GKScoreRef;
typedef std::shared_ptr<GKLeaderboard> GKLeaderboardRef;
typedef std::shared_ptr<GKAchievement> GKAchievementRef;
typedef std::shared_ptr<GKAchievementDescription> GKAchievementDescriptionRef;

// A class of the kit; null from GetGameKitClass while the kit is missing.
struct GameKitClass
{
    const char* name;
};
// "GKLocalPlayer", "GKPlayer", "GKScore", "GKLeaderboard", "GKAchievement",
// "GKAchievementDescription", "GKGameCenterViewController"; null for another
// name or a missing kit.
const GameKitClass* GetGameKitClass(const char* name);

// A view the kit hands over for presenting (the sign-in view, the Game
// Center view); the host presents it over the game (GameKitHostSeams).
struct GameKitView
{
    enum Kind : int32_t
    {
        kSignInView = 0,
        kGameCenterView,
    };
    Kind kind;
};
typedef std::shared_ptr<GameKitView> GameKitViewRef;

class GKPlayer
{
public:
    std::string playerID;
    std::string alias;
    bool isFriend = false;
    std::string photoName;  // a file beside the store, or none

    // Size 0: the small photo.
    void loadPhotoForSize(int32_t size, std::function<void(GKImageRef, GKErrorRef)> completion);
    static bool RespondsToLoadPlayersForIdentifiers();
    static void loadPlayersForIdentifiers(const std::vector<std::string>& identifiers,
                                          std::function<void(std::vector<GKPlayerRef>, GKErrorRef)> completion);
};

class GKLocalPlayer : public GKPlayer
{
public:
    static std::shared_ptr<GKLocalPlayer> localPlayer();

    bool isAuthenticated() const;
    bool isUnderage = false;

    bool RespondsToSetAuthenticateHandler() const;
    // The handler runs now (on the completion thread) and again whenever
    // sign-in changes (a presented sign-in view dismissed).
    void setAuthenticateHandler(std::function<void(GameKitViewRef, GKErrorRef)> handler);
    void authenticateWithCompletionHandler(std::function<void(GKErrorRef)> completion);

    bool RespondsToLoadFriendPlayers() const;
    void loadFriendPlayersWithCompletionHandler(std::function<void(std::vector<GKPlayerRef>, GKErrorRef)> completion);
    void loadFriendsWithCompletionHandler(std::function<void(std::vector<std::string>, GKErrorRef)> completion);
};

class GKScore
{
public:
    explicit GKScore(const std::string& leaderboard) : m_Leaderboard(leaderboard) {}
    // The two initialisers of the pair (RespondsToLeaderboardIdentifier).
    static GKScoreRef initWithLeaderboardIdentifier(const std::string& identifier);
    static GKScoreRef initWithCategory(const std::string& category);
    static bool RespondsToLeaderboardIdentifier();
    const std::string& leaderboardIdentifier() const;
    const std::string& category() const;

    int64_t value = 0;
    double date = 0.0;  // seconds since 1970
    int32_t rank = 0;
    std::string formattedValue;

    // The pair player (its object) / playerID (its text) (RespondsToPlayer).
    static bool RespondsToPlayer();
    GKPlayerRef player() const;
    std::string playerID() const;
    void setPlayer(GKPlayerRef player) { m_Player = std::move(player); }
    // The kit's own reads (sending no selector).
    const std::string& storedLeaderboard() const { return m_Leaderboard; }
    const GKPlayerRef& storedPlayer() const { return m_Player; }

    static bool RespondsToReportScores();
    static void reportScores(const std::vector<GKScoreRef>& scores, std::function<void(GKErrorRef)> completion);
    void reportScoreWithCompletionHandler(std::function<void(GKErrorRef)> completion);

private:
    std::string m_Leaderboard;
    GKPlayerRef m_Player;
};

struct GKRange
{
    int32_t location = 1;
    int32_t length = 25;
};

class GKLeaderboard
{
public:
    GKLeaderboard() = default;
    // initWithPlayers: / initWithPlayerIDs:
    static GKLeaderboardRef initWithPlayers(const std::vector<GKPlayerRef>& players);
    static GKLeaderboardRef initWithPlayerIDs(const std::vector<std::string>& playerIDs);

    static bool RespondsToIdentifier();
    void setIdentifier(const std::string& identifier);
    void setCategory(const std::string& category);
    const std::string& identifier() const { return m_Identifier; }

    int32_t timeScope = 2;   // 0 today, 1 week, 2 all time
    int32_t playerScope = 0; // 0 all, 1 friends
    GKRange range;

    // Ranked by value, highest first, one score per player (its best in the
    // time scope); the completion gets the range's scores.
    void loadScoresWithCompletionHandler(std::function<void(std::vector<GKScoreRef>, GKErrorRef)> completion);
    bool isLoading() const;
    GKScoreRef localPlayerScore() const;
    uint32_t maxRange() const;
    const std::string& title() const;

private:
    struct Loaded;
    std::string m_Identifier;
    std::vector<std::string> m_PlayerIDs;
    bool m_ForPlayers = false;
    std::shared_ptr<Loaded> m_Loaded;
    std::string m_Title;
};

class GKAchievement
{
public:
    explicit GKAchievement(const std::string& identifier) : identifier(identifier) {}
    static void loadAchievementsWithCompletionHandler(
        std::function<void(std::vector<GKAchievementRef>, GKErrorRef)> completion);
    static void resetAchievementsWithCompletionHandler(std::function<void(GKErrorRef)> completion);

    std::string identifier;
    double percentComplete = 0.0;
    bool isHidden = false;
    double lastReportedDate = 0.0;
    bool showsCompletionBanner = false;
    bool isCompleted() const { return percentComplete >= 100.0; }

    void reportAchievementWithCompletionHandler(std::function<void(GKErrorRef)> completion);
};

class GKAchievementDescription
{
public:
    static void loadAchievementDescriptionsWithCompletionHandler(
        std::function<void(std::vector<GKAchievementDescriptionRef>, GKErrorRef)> completion);

    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool isHidden = false;
    int32_t maximumPoints = 0;
    std::string imageName;

    void loadImageWithCompletionHandler(std::function<void(GKImageRef, GKErrorRef)> completion);
};

class GKGameCenterControllerDelegate
{
public:
    virtual ~GKGameCenterControllerDelegate() = default;
    virtual void gameCenterViewControllerDidFinish(GKGameCenterViewController* controller) = 0;
};

class GKGameCenterViewController
{
public:
    GKGameCenterViewController();
    void setGameCenterDelegate(GKGameCenterControllerDelegate* delegate) { m_Delegate = delegate; }
    GKGameCenterControllerDelegate* gameCenterDelegate() const { return m_Delegate; }
    const GameKitViewRef& view() const { return m_View; }

private:
    GKGameCenterControllerDelegate* m_Delegate = nullptr;
    GameKitViewRef m_View;
};

// ---- Presenting the kit's views ----

// Filled by the host (tests record): a view to show over the game's root
// view controller, and the end of one.
TAVIX_SEAMS(GameKitHostSeams,
    void (*presentView)(const GameKitView* view);
    void (*dismissView)(const GameKitView* view);
)

// Presents the view through the host and remembers it as the one on screen
// (with the controller a Game Center view belongs to).
void GameKitPresentView(const GameKitViewRef& view, GKGameCenterViewController* controller = nullptr);
// The player is done with the view on screen (the host's "gamecenter done"
// line, tests): a sign-in view signs in (by the sign-in mode) and runs the
// authenticate handler again without a view; a Game Center view tells its
// controller's delegate. False when none is shown.
bool GameKitDismissPresentedView();
// The Game Center view's controller asks to go (its delegate's answer).
void GameKitDismissViewController(GKGameCenterViewController* controller);
// The view on screen, or null.
const GameKitView* GameKitPresentedView();

// ---- The service ----

// Every selector of a newer/older pair the kit's objects received, in
// order, each followed by a line feed (tests take it).
std::string TakeGameKitSelectorLog();

// Opens the store (the bridge, once the documents folder is known); an
// empty path keeps everything in memory.
void GameKitOpenStore(const std::string& path);
const std::string& GameKitStorePath();
// Waits until every completion handed out so far has run (tests).
void GameKitWaitForCompletions();
// Back to the process-start state: settings, store, sign-in, views, the
// worker stopped (tests).
void ResetGameKit();
