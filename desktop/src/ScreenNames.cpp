/*
 * Translates between the names a person types and the class names in ScreenRegistry. The table
 * gives order, friendly names and descriptions, while the registry decides which screens exist.
 * Lookup, near-miss search, error text and listing all go through screenNames(), so a table entry
 * that is not registered is neither offered nor accepted.
 */
#include "ScreenNames.hpp"

#include <algorithm>
#include <cctype>

#include "ScreenRegistry.hpp"

namespace desk {

namespace {

// One row of the table. The friendly name must be written in lower case, because screenClassName
// compares it as it stands with the lowered input.
struct Known {
    const char* className;
    const char* friendly;
    const char* description;
};

// Reading order.
constexpr Known kKnown[] = {
    {"TzMainMenuScene", "main-menu", "the main menu: story, games, parents' guide, more"},
    {"YStoy_one", "page1", "story page 1, the title page: the postman rides through the landscape"},
    {"YStoy_two", "page2", "story page 2: a house, a visitor and two sweets to touch"},
    {"YStoy_three", "page3", "story page 3: a mouse eating, nuts, a swinging lamp"},
    {"YStoy_four", "page4", "story page 4: a rabbit jumps into the sky; radishes to pull"},
    {"YStoy_five", "page5", "story page 5: an elephant, a cake, a bee, smoke puffs"},
    {"YStoy_six", "page6", "story page 6: Nelo's hand waving, a windmill"},
    {"YStoy_seven", "page7", "story page 7: Nelo and three cakes on their stands"},
    {"YStoy_eight", "page8", "story page 8: Nelo looks into the mirror"},
    {"YStoy_nine", "page9", "story page 9: a bird, a blinking star, Nelo's faces"},
    {"YStoy_ten", "page10", "story page 10: five burgers and a cat"},
    {"YStoy_eleven", "page11", "story page 11: the mirror's three faces"},
    {"YStoy_twelve", "page12", "story page 12: the animal, the roller and the hill"},
    {"YStoy_thirteen", "page13", "story page 13: mist to wipe away"},
    {"YStoy_fourteen", "page14", "story page 14: the laughing animal, the cayman and two lions"},
    {"YStoy_fifteen", "page15", "story page 15: five animals, beams of light, then page 16"},
    {"YStoy_sixteen", "page16", "story page 16, the last: the moon, a radio and stars"},
    {"TzGameMenuScene", "game-menu", "the game menu: the three games"},
    {"TzMooncake", "feeding-game", "the feeding game: mooncakes with words for an animal"},
    {"TzCardScene", "card-game", "the card and mirror game: pairs of words"},
    {"MooncakeLayer", "word-cake-game", "the word-cake game: complete the words at five gates"},
    {"TzParentReadScene", "parents-guide", "the parents' guide"},
};

std::string lower(std::string text) {
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for bytes above 127.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Levenshtein distance: the fewest insertions, deletions and replacements that turn one text into
// the other, so "pge1" and "page1" are 1 apart. One row is enough, as each cell needs only its
// left, upper and upper-left neighbours.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saved before the cell is overwritten; it is the upper-left neighbour of the next
            // column.
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::vector<ScreenName> screenNames() {
    std::vector<ScreenName> out;
    for (const Known& k : kKnown)
        if (ScreenRegistry::has(k.className)) out.push_back({k.className, k.friendly, k.description});
    // Registered screens the table does not list follow with empty friendly name and description,
    // so they can still be opened by class name.
    for (const std::string& name : ScreenRegistry::names())
        if (std::none_of(out.begin(), out.end(), [&](const ScreenName& s) { return s.className == name; }))
            out.push_back({name, "", ""});
    return out;
}

std::string screenClassName(const std::string& name) {
    // An exact class name wins before case is ignored, so two names that differ only in case would
    // both stay reachable.
    if (ScreenRegistry::has(name)) return name;
    const std::string wanted = lower(name);
    for (const ScreenName& s : screenNames())
        if (lower(s.className) == wanted || (!s.friendly.empty() && s.friendly == wanted)) return s.className;
    return {};
}

std::string closestScreenName(const std::string& name) {
    const std::string wanted = lower(name);
    std::string best;
    size_t bestDistance = 0;
    for (const ScreenName& s : screenNames()) {
        for (const std::string& candidate : {s.friendly, s.className}) {
            if (candidate.empty()) continue;
            const size_t d = editDistance(wanted, lower(candidate));
            // The strict comparison keeps the earlier candidate on a tie, in reading order and
            // with the friendly name before the class name.
            if (best.empty() || d < bestDistance) {
                best = candidate;
                bestDistance = d;
            }
        }
    }
    // A near miss: a slip of a key or two, more in a long name.
    const size_t allowed = std::max<size_t>(2, best.size() / 4);
    // With the story pages registered, "page17" is 1 away from "page1", which is met first and is
    // within the limit of 2, so "page1" is suggested. The 13 letters of "parents-guide" allow 3
    // slips.
    return !best.empty() && bestDistance <= allowed ? best : std::string();
}

std::string unknownScreenMessage(const std::string& name) {
    std::string message = "no screen is called \"" + name + "\"";
    if (const std::string near = closestScreenName(name); !near.empty())
        return message + "; did you mean " + near + "?";
    std::string names;
    for (const ScreenName& s : screenNames())
        names += (names.empty() ? "" : ", ") + (s.friendly.empty() ? s.className : s.friendly);
    return message + " (screens: " + names + ", or their class names: --list-screens)";
}

std::string screenListing() {
    std::string out;
    for (const ScreenName& s : screenNames()) {
        std::string line = s.className;
        if (!s.friendly.empty()) {
            // Columns start at 19 and 35 characters. A longer name pushes its column on but keeps
            // one space: a class name of 20 characters is padded to 21.
            line.resize(std::max<size_t>(line.size() + 1, 19), ' ');
            line += s.friendly;
            line.resize(std::max<size_t>(line.size() + 1, 35), ' ');
            line += s.description;
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace desk
