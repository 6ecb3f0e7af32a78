#pragma once
// The seeded monkey behind the driver's `monkey SEED EVENTS` command: a random but repeatable
// session over every registered screen. Every kEventsPerScreen events it opens the next screen
// of the registry (all of them in a shuffled order, then again in a new order); in between it
// taps (mostly on the pictures the running scene shows, read from the scene itself), drags,
// holds, swipes, presses the back key, sends the app to the background and back, ends the movie,
// answers the quit dialog, switches the network off and on, changes the surface's size, loses
// the GL context on the way to the background and waits, with a few frames after
// each event. The same seed, screens and app give the same commands.
//
// Each event is a short list of ordinary script commands, so a session can be written down as
// a script (scriptLine in Script.hpp) and replayed without the monkey.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Script.hpp"
#include "engine/scene/Node.hpp"

namespace desk {

class Monkey {
  public:
    static constexpr long long kEventsPerScreen = 40;

    Monkey(uint64_t seed, std::vector<std::string> screens);

    // The commands of the next event. `scene` is the running scene (may be null);
    // `quitDialogAsked` says the app asked the host for its quit dialog since the last answer.
    std::vector<Command> next(const eng::Node* scene, bool quitDialogAsked);

  private:
    uint64_t below(uint64_t n);  // 0 .. n-1
    double unit();               // [0, 1)
    Command point(Command::Kind kind, const eng::Node* scene);
    std::string nextScreen();

    std::mt19937_64 rng_;
    std::vector<std::string> screens_;
    size_t screenIndex_ = 0;
    long long events_ = 0;
};

}  // namespace desk
