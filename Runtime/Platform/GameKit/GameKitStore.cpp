/*
 * Turns the store into text and back. ParseGameKitStore splits the text into lines and each line
 * into tab-separated fields, undoes the escapes, and then checks and converts the fields by the
 * kind named in the first one. FormatGameKitStore writes the same field order with the same
 * escapes, so a change to a record has to be made in both. Parsing stops at the first bad line and
 * reports its number. The store may then hold the records before that line, so a caller must
 * discard it on failure.
 */
#include "Runtime/Platform/GameKit/GameKitStore.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "Runtime/Utilities/StringUtilities.h"

namespace
{
const char kGameKitStoreHeader[] = "tavix-gamecenter-store 1";

// Undoes AppendStoreField in one pass from left to right. The four characters a\tb become a, tab,
// b, while a\\tb becomes a, backslash, t, b, because the second backslash is used up by the first.
bool UnescapeStoreField(const char* begin, const char* end, std::string& field)
{
    field.clear();
    for (const char* c = begin; c < end; ++c)
    {
        if (*c != '\\')
        {
            field += *c;
            continue;
        }
        // A backslash as the last character has nothing to escape, so the field is refused. Any
        // letter other than those below is refused too.
        if (++c == end)
            return false;
        if (*c == '\\')
            field += '\\';
        else if (*c == 't')
            field += '\t';
        else if (*c == 'n')
            field += '\n';
        else
            return false;
    }
    return true;
}

void AppendStoreField(std::string& text, const std::string& field)
{
    // The separator goes before the field, so a record is its kind followed by calls to this
    // function, with no tab at the end. An extra tab would be read back as one more, empty field.
    text += '\t';
    for (char c : field)
    {
        // A raw tab or line feed would split the field or the record when read back, and a raw
        // backslash would be taken for the start of an escape.
        if (c == '\\')
            text += "\\\\";
        else if (c == '\t')
            text += "\\t";
        else if (c == '\n')
            text += "\\n";
        else
            text += c;
    }
}

bool ParseStoreInteger(const std::string& field, int64_t& value)
{
    // 20 characters are enough for the longest 64-bit value, -9223372036854775808: a sign and 19
    // digits.
    if (field.empty() || field.size() > 20)
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(field.c_str(), &end, 10);
    // The end must be the end of the field, which refuses "12x" as well as a field with no digits.
    // The output is left alone on failure.
    if (errno != 0 || end != field.c_str() + field.size())
        return false;
    value = parsed;
    return true;
}

bool ParseStoreReal(const std::string& field, double& value)
{
    if (field.empty() || field.size() > 40)
        return false;
    // strtod also takes leading spaces, "inf", "nan" and hexadecimal numbers; limiting the
    // characters first keeps those out.
    for (char c : field)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
            return false;
    char* end = nullptr;
    value = std::strtod(field.c_str(), &end);
    // "1e999" passes the character test but overflows to infinity, so the result must also be
    // finite. On this failure the output has already been overwritten.
    return end == field.c_str() + field.size() && std::isfinite(value);
}

bool ParseStoreFlag(const std::string& field, bool& flag)
{
    if (field != "0" && field != "1")
        return false;
    flag = field == "1";
    return true;
}

std::string FormatStoreReal(double value)
{
    // 17 significant digits bring back exactly the same double: 0.1 is written as
    // 0.10000000000000001 and reads as 0.1 again. The value must be finite, since ParseStoreReal
    // refuses "inf" and "nan".
    return FormatString("%.17g", value);
}
}

GameKitStore::GameKitStore()
{
    // The parser refuses a player with an empty id, so this default also lets a fresh store be
    // written and read back.
    localPlayer.id = "local";
    localPlayer.alias = "Player";
}

// Order counts: the same records in another order make the stores unequal. Doubles are compared
// exactly, which holds after a write and a read because of the digits FormatStoreReal keeps.
bool GameKitStore::operator==(const GameKitStore& other) const
{
    auto samePlayer = [](const GameKitStoredPlayer& a, const GameKitStoredPlayer& b) {
        return a.id == b.id && a.alias == b.alias && a.photo == b.photo && a.flag == b.flag;
    };
    // The sizes are compared first, so the loops below can use one index for both stores.
    if (!samePlayer(localPlayer, other.localPlayer) || players.size() != other.players.size() ||
        leaderboards.size() != other.leaderboards.size() || scores.size() != other.scores.size() ||
        achievements.size() != other.achievements.size() || descriptions.size() != other.descriptions.size())
        return false;
    for (size_t i = 0; i < players.size(); ++i)
        if (!samePlayer(players[i], other.players[i]))
            return false;
    for (size_t i = 0; i < leaderboards.size(); ++i)
        if (leaderboards[i].id != other.leaderboards[i].id || leaderboards[i].title != other.leaderboards[i].title)
            return false;
    for (size_t i = 0; i < scores.size(); ++i)
    {
        const GameKitStoredScore& a = scores[i];
        const GameKitStoredScore& b = other.scores[i];
        if (a.leaderboard != b.leaderboard || a.player != b.player || a.value != b.value || a.date != b.date)
            return false;
    }
    for (size_t i = 0; i < achievements.size(); ++i)
    {
        const GameKitStoredAchievement& a = achievements[i];
        const GameKitStoredAchievement& b = other.achievements[i];
        if (a.id != b.id || a.percent != b.percent || a.date != b.date || a.hidden != b.hidden)
            return false;
    }
    for (size_t i = 0; i < descriptions.size(); ++i)
    {
        const GameKitStoredDescription& a = descriptions[i];
        const GameKitStoredDescription& b = other.descriptions[i];
        if (a.id != b.id || a.title != b.title || a.achieved != b.achieved || a.unachieved != b.unachieved ||
            a.image != b.image || a.hidden != b.hidden || a.points != b.points)
            return false;
    }
    return true;
}

bool IsGameKitStoreFileName(const std::string& name)
{
    // Empty stands for no picture and is valid in a record.
    if (name.empty())
        return true;
    if (name == "." || name == ".." || name.size() > 255)
        return false;
    // A slash could lead out of the store's folder, and a zero byte would cut the path short once
    // it is passed on as a C string.
    for (char c : name)
        if (c == '/' || c == '\0')
            return false;
    return true;
}

bool ParseGameKitStore(const char* text, size_t length, GameKitStore& store, std::string& error)
{
    // Clears what the caller's store held, so records from an earlier text do not mix with the new
    // ones.
    store = GameKitStore();
    if (length > kGameKitStoreMaxBytes)
    {
        error = "the store is larger than it may be";
        return false;
    }
    const char* end = text + length;
    const char* line = text;
    int32_t number = 0;
    std::vector<std::string> fields;
    std::string field;
    bool sawPlayer = false;
    while (line < end)
    {
        // Empty lines are counted too, so the number in an error matches the line in an editor.
        ++number;
        const char* lineEnd = line;
        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;
        // The last line may lack its line feed. If it has one, next equals end and no extra empty
        // line is read.
        const char* next = lineEnd < end ? lineEnd + 1 : end;
        fields.clear();
        // Splitting comes before unescaping, so an escaped tab stays inside its field. Two tabs in
        // a row give an empty field, and even an empty line gives one field.
        for (const char* start = line;;)
        {
            const char* stop = start;
            while (stop < lineEnd && *stop != '\t')
                ++stop;
            if (!UnescapeStoreField(start, stop, field))
            {
                error = FormatString("line %d: a bad escape", number);
                return false;
            }
            fields.push_back(field);
            if (stop == lineEnd)
                break;
            start = stop + 1;
        }
        line = next;
        if (number == 1)
        {
            if (fields.size() != 1 || fields[0] != kGameKitStoreHeader)
            {
                error = "line 1: not a game-services store";
                return false;
            }
            continue;
        }
        if (fields.size() == 1 && fields[0].empty())
            continue;  // an empty line
        const std::string& kind = fields[0];
        bool ok = true;
        // The count leaves out the kind itself. This test must stay first in each condition below,
        // because it is what keeps the following field indexes in range.
        auto needs = [&](size_t count) { return fields.size() == count + 1; };
        if (kind == "player" || kind == "user")
        {
            GameKitStoredPlayer player;
            ok = needs(4) && ParseStoreFlag(fields[3], player.flag) && IsGameKitStoreFileName(fields[4]) &&
                 !fields[1].empty();
            if (ok)
            {
                player.id = fields[1];
                player.alias = fields[2];
                player.photo = fields[4];
                if (kind == "player")
                {
                    // A second "player" line is an error. With none at all, the local player from
                    // the constructor stays.
                    ok = !sawPlayer;
                    sawPlayer = true;
                    store.localPlayer = player;
                }
                else
                    store.players.push_back(player);
            }
        }
        else if (kind == "leaderboard")
        {
            ok = needs(2) && !fields[1].empty();
            if (ok)
                store.leaderboards.push_back(GameKitStoredLeaderboard{fields[1], fields[2]});
        }
        else if (kind == "score")
        {
            GameKitStoredScore score;
            ok = needs(4) && !fields[1].empty() && !fields[2].empty() && ParseStoreInteger(fields[3], score.value) &&
                 ParseStoreReal(fields[4], score.date);
            if (ok)
            {
                score.leaderboard = fields[1];
                score.player = fields[2];
                store.scores.push_back(score);
            }
        }
        else if (kind == "achievement")
        {
            GameKitStoredAchievement achievement;
            ok = needs(4) && !fields[1].empty() && ParseStoreReal(fields[2], achievement.percent) &&
                 ParseStoreReal(fields[3], achievement.date) && ParseStoreFlag(fields[4], achievement.hidden);
            if (ok)
            {
                achievement.id = fields[1];
                store.achievements.push_back(achievement);
            }
        }
        else if (kind == "description")
        {
            GameKitStoredDescription description;
            int64_t points = 0;
            // Points are read as 64 bits and range-checked before they are narrowed: 3000000000
            // parses but is refused here rather than wrapping to a negative number.
            ok = needs(7) && !fields[1].empty() && ParseStoreFlag(fields[5], description.hidden) &&
                 ParseStoreInteger(fields[6], points) && points >= INT32_MIN && points <= INT32_MAX &&
                 IsGameKitStoreFileName(fields[7]);
            if (ok)
            {
                description.id = fields[1];
                description.title = fields[2];
                description.achieved = fields[3];
                description.unachieved = fields[4];
                description.points = int32_t(points);
                description.image = fields[7];
                store.descriptions.push_back(description);
            }
        }
        else
            ok = false;
        if (!ok)
        {
            // The kind comes from the text and may be very long, so the message quotes at most 32
            // bytes of it.
            error = FormatString("line %d: a bad \"%s\" record", number, kind.substr(0, 32).c_str());
            return false;
        }
    }
    if (number == 0)
    {
        error = "the store is empty";
        return false;
    }
    return true;
}

std::string FormatGameKitStore(const GameKitStore& store)
{
    std::string text = kGameKitStoreHeader;
    text += '\n';
    // Shared by the local player and the others, as both kinds have the same four fields: id,
    // alias, flag, photo.
    auto player = [&text](const char* kind, const GameKitStoredPlayer& p) {
        text += kind;
        AppendStoreField(text, p.id);
        AppendStoreField(text, p.alias);
        AppendStoreField(text, p.flag ? "1" : "0");
        AppendStoreField(text, p.photo);
        text += '\n';
    };
    player("player", store.localPlayer);
    for (const GameKitStoredPlayer& p : store.players)
        player("user", p);
    for (const GameKitStoredLeaderboard& board : store.leaderboards)
    {
        text += "leaderboard";
        AppendStoreField(text, board.id);
        AppendStoreField(text, board.title);
        text += '\n';
    }
    for (const GameKitStoredScore& score : store.scores)
    {
        text += "score";
        AppendStoreField(text, score.leaderboard);
        AppendStoreField(text, score.player);
        AppendStoreField(text, std::to_string(score.value));
        AppendStoreField(text, FormatStoreReal(score.date));
        text += '\n';
    }
    for (const GameKitStoredAchievement& achievement : store.achievements)
    {
        text += "achievement";
        AppendStoreField(text, achievement.id);
        AppendStoreField(text, FormatStoreReal(achievement.percent));
        AppendStoreField(text, FormatStoreReal(achievement.date));
        AppendStoreField(text, achievement.hidden ? "1" : "0");
        text += '\n';
    }
    for (const GameKitStoredDescription& d : store.descriptions)
    {
        text += "description";
        AppendStoreField(text, d.id);
        AppendStoreField(text, d.title);
        AppendStoreField(text, d.achieved);
        AppendStoreField(text, d.unachieved);
        // Hidden, points and image are fields 5, 6 and 7 for the parser, which is not the order of
        // the struct's members.
        AppendStoreField(text, d.hidden ? "1" : "0");
        AppendStoreField(text, std::to_string(d.points));
        AppendStoreField(text, d.image);
        text += '\n';
    }
    return text;
}
