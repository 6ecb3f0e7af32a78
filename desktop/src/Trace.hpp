#pragma once
// The driver's trace: one JSON object a line, each starting with "t" (simulated seconds since
// launch), "frame" (frames run so far) and "ev" (the kind). The engine's event bus supplies
// analytics, host, music, effect, scene, log and http lines; the driver adds tree and
// screenshot lines.
#include <atomic>
#include <mutex>
#include <ostream>
#include <string>

#include "engine/base/EventBus.hpp"
#include "engine/base/JsonWriter.hpp"
#include "engine/scene/Node.hpp"

namespace desk {

class Trace {
  public:
    // Writes to `out`, which must outlive the trace. `frameSeconds` converts frames to "t".
    explicit Trace(std::ostream& out, double frameSeconds = 1.0 / 60.0);
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Writes every event published on `bus` from now on. The subscription is never dropped:
    // the trace must outlive the bus (the driver shuts the engine down first).
    void attach(eng::EventBus& bus);
    // Frames run so far; the stamp of every following line.
    void setFrame(unsigned long frame) { frame_ = frame; }
    unsigned long frame() const { return frame_; }

    void writeEvent(const eng::Event& event);
    // A "tree" line: the subtree of `root` (null: "root" is null).
    void writeTree(const eng::Node* root);
    void writeScreenshot(const std::string& file);
    // The subtree of `root` as a pretty-printed JSON file (`{"t":..,"frame":..,"root":..}`, the
    // root as a "tree" line has it), then a "dump" line naming the file; false (and no line)
    // when the file cannot be written.
    bool writeTreeFile(const std::string& path, const eng::Node* root);
    // A "touch" line: a finger down or up (`op`) at the design-space point, with the topmost
    // node that shows there (null: none).
    void writeTouch(const char* op, eng::Point at, const eng::Node* under);
    // A "wait" line: the script's `command` cannot run in this frame and waits for a later one.
    void writeWait(int line, const std::string& command, const std::string& reason);
    // A "monkey" line: one command the monkey ran, as its script line.
    void writeMonkey(const std::string& line);
    bool good() const;

  private:
    void begin(eng::JsonWriter& w, const char* ev) const;
    void emit(eng::JsonWriter& w);

    std::ostream& out_;
    double frameSeconds_;
    std::atomic<unsigned long> frame_{0};
    mutable std::mutex mutex_;  // log lines may come from the network thread
};

// One node and its children as the trace's "tree" objects: type, tag, z, x, y, ax, ay, sx, sy,
// rot, opacity, visible, flipX, w, h, wx, wy, ww, wh (the box in the design space), image,
// text, actions, children; progress bars also carry "percent" (0-100) after "text".
void writeNode(eng::JsonWriter& w, const eng::Node& node);

// The picture file or frame a node shows (a progress bar: its sprite's), and the text a label
// shows; empty when it shows none.
std::string nodeImage(const eng::Node& node);
std::string nodeText(const eng::Node& node);

}  // namespace desk
