#pragma once
// The names a person gives the screens on the command line and in scripts: each registered
// class name (in any case) and a friendly name (`page1`..`page16`, `main-menu`, `game-menu`,
// `parents-guide`, `feeding-game`, `card-game`, `word-cake-game`), listed in reading order
// with a short description.
#include <string>
#include <vector>

namespace desk {

struct ScreenName {
    std::string className;
    std::string friendly;     // empty for a registered screen the list does not know
    std::string description;  // likewise
};

// The registered screens in reading order: the main menu, the story pages, the game menu and
// its games, the parents' guide; screens the registry holds beyond those come last.
std::vector<ScreenName> screenNames();

// The class name `name` stands for (a class name, in any case, or a friendly name); empty
// when it names no registered screen.
std::string screenClassName(const std::string& name);

// The registered name (friendly or class) closest to a near miss; empty when none is close.
std::string closestScreenName(const std::string& name);

// "no screen is called "NAME"", with the closest name when there is a near miss, otherwise
// with the friendly names.
std::string unknownScreenMessage(const std::string& name);

// The --list-screens text: one screen a line, class name, friendly name, description.
std::string screenListing();

}  // namespace desk
