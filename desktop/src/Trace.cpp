/*
 * Turns what the engine does, and what its caller reports, into JSON lines on one output stream. A
 * line is built in a writer local to the call: begin() opens the object and stamps it, the caller
 * adds its fields, and emit() closes it and sends it out. Because nothing is shared while a line
 * is built, the lock is held just for the write. Node trees are written by a recursion that
 * carries the world transform down, and the same recursion serves both the trace line and the
 * separate dump file.
 */
#include "Trace.hpp"

#include <fstream>
#include <variant>

#include "engine/scene/Sprite.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/ProgressTimer.hpp"

namespace desk {

Trace::Trace(std::ostream& out, double frameSeconds) : out_(out), frameSeconds_(frameSeconds) {}

void Trace::attach(eng::EventBus& bus) {
    bus.subscribe([this](const eng::Event& event) { writeEvent(event); });
}

// A failed write leaves the stream's error state set, so a check after a run also reveals a
// failure in an earlier line.
bool Trace::good() const {
    std::lock_guard lock(mutex_);
    return bool(out_);
}

// Leaves the object open for the caller's fields, so each call must be paired with emit(), which
// closes it.
void Trace::begin(eng::JsonWriter& w, const char* ev) const {
    // The atomic is read once, so that "t" and "frame" agree even if the frame moves on meanwhile.
    // With the default step, frame 90 gives t = 1.5.
    const unsigned long frame = frame_;
    w.beginObject();
    w.field("t", double(frame) * frameSeconds_);
    w.field("frame", int64_t(frame));
    w.field("ev", ev);
}

void Trace::emit(eng::JsonWriter& w) {
    w.endObject();
    // Text and newline go out under one lock, so lines from two threads cannot mix.
    std::lock_guard lock(mutex_);
    out_ << w.text() << '\n';
    out_.flush();  // a crash still leaves every line before it
}

namespace {

// Joins several lambdas into one callable by inheriting their call operators; std::visit then
// picks the one that fits the event's type. An event kind that no lambda accepts fails to compile.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

void Trace::writeEvent(const eng::Event& event) {
    eng::JsonWriter w;
    std::visit(Overload{
                   [&](const eng::AnalyticsEvent& e) {
                       begin(w, "analytics");
                       w.field("text", e.text).field("type", e.type);
                   },
                   [&](const eng::HostEvent& e) {
                       begin(w, "host");
                       w.field("method", e.method);
                       w.key("args").beginArray();
                       for (const auto& arg : e.args) {
                           // An argument is either a string or an int. Should the variant gain
                           // another type, std::get would throw here.
                           if (auto* s = std::get_if<std::string>(&arg))
                               w.value(*s);
                           else
                               w.value(std::get<int>(arg));
                       }
                       w.endArray();
                       // Written just when there is a result, so a reader must accept a line
                       // without the key.
                       if (e.result) w.field("result", *e.result);
                   },
                   [&](const eng::MusicEvent& e) {
                       begin(w, "music");
                       w.field("op", e.op);
                       if (!e.file.empty()) w.field("file", e.file);
                       // Tests whether the value is present, not whether it is true: a loop of
                       // false is still written.
                       if (e.loop) w.field("loop", *e.loop);
                       if (e.volume) w.field("volume", double(*e.volume));
                   },
                   [&](const eng::EffectEvent& e) {
                       begin(w, "effect");
                       w.field("op", e.op);
                       if (!e.file.empty()) w.field("file", e.file);
                       if (e.loop) w.field("loop", *e.loop);
                       if (e.id) w.field("id", *e.id);
                   },
                   [&](const eng::SceneEvent& e) {
                       begin(w, "scene");
                       w.field("op", e.op).field("layer", e.layer).field("transition", e.transition);
                       w.field("duration", e.duration).field("backwards", e.backwards);
                   },
                   [&](const eng::LogEvent& e) {
                       begin(w, "log");
                       w.field("text", e.text);
                       // Debug lines carry no "level"; a level that is neither Debug nor Error
                       // comes out as "warning".
                       if (e.level != eng::LogLevel::Debug)
                           w.field("level", e.level == eng::LogLevel::Error ? "error" : "warning");
                   },
                   [&](const eng::HttpEvent& e) {
                       begin(w, "http");
                       w.field("method", e.method).field("url", e.url).field("tag", e.tag);
                   },
                   [&](const eng::DirectorEvent& e) {
                       begin(w, "director");
                       w.field("op", e.op);
                   },
               },
               event);
    emit(w);
}

void Trace::writeTree(const eng::Node* root) {
    eng::JsonWriter w;
    begin(w, "tree");
    w.key("root");
    if (root)
        writeNode(w, *root);
    else
        w.null();
    emit(w);
}

void Trace::writeScreenshot(const std::string& file) {
    eng::JsonWriter w;
    begin(w, "screenshot");
    w.field("file", file);
    emit(w);
}

void Trace::writeTouch(const char* op, eng::Point at, const eng::Node* under) {
    eng::JsonWriter w;
    begin(w, "touch");
    w.field("op", op).field("x", double(at.x)).field("y", double(at.y));
    // With no node under the finger the three keys remain, with an empty type and image and a tag
    // of -1, so touch lines keep one shape.
    w.field("type", under ? under->typeName() : std::string());
    w.field("tag", under ? under->tag() : -1);
    w.field("image", under ? nodeImage(*under) : std::string());
    emit(w);
}

void Trace::writeWait(int line, const std::string& command, const std::string& reason) {
    eng::JsonWriter w;
    begin(w, "wait");
    w.field("line", line).field("command", command).field("reason", reason);
    emit(w);
}

void Trace::writeMonkey(const std::string& line) {
    eng::JsonWriter w;
    begin(w, "monkey");
    w.field("line", line);
    emit(w);
}

std::string nodeImage(const eng::Node& node) {
    if (auto* sprite = dynamic_cast<const eng::Sprite*>(&node)) return sprite->imageName();
    // A progress bar can be without a sprite, which gives an empty name like a node that has no
    // picture.
    if (auto* bar = dynamic_cast<const eng::ProgressTimer*>(&node))
        return bar->sprite() ? bar->sprite()->imageName() : std::string();
    return {};
}

std::string nodeText(const eng::Node& node) {
    if (auto* label = dynamic_cast<const eng::Label*>(&node)) return label->getString();
    return {};
}

namespace {

// `toWorld`: the node's parent-to-design transform.
void writeNodeIn(eng::JsonWriter& w, const eng::Node& node, const eng::AffineTransform& parentToWorld) {
    // The node's own transform applies first, then its ancestors'. Under a parent shifted by (100,
    // 50), a node whose own transform shifts by (10, 20) has its origin at (110, 70).
    const eng::AffineTransform toWorld = parentToWorld * node.nodeToParentTransform();
    const eng::Size size = node.contentSize();
    // "w" and "h" are the untransformed content size, "ww" and "wh" the size after the transforms:
    // a node 100 wide, scaled by 2 under unscaled parents, gives w 100 and ww 200.
    const eng::Rect box = toWorld.apply(eng::Rect(0, 0, size.width, size.height));
    w.beginObject();
    w.field("type", node.typeName());
    w.field("tag", node.tag());
    w.field("z", node.zOrder());
    w.field("x", double(node.positionX())).field("y", double(node.positionY()));
    w.field("ax", double(node.anchorPoint().x)).field("ay", double(node.anchorPoint().y));
    w.field("sx", double(node.scaleX())).field("sy", double(node.scaleY()));
    w.field("rot", double(node.rotation()));
    w.field("opacity", node.opacity());
    w.field("visible", node.isVisible());
    w.field("flipX", node.isFlipX());
    w.field("w", double(size.width)).field("h", double(size.height));
    w.field("wx", double(box.minX())).field("wy", double(box.minY()));
    w.field("ww", double(box.size.width)).field("wh", double(box.size.height));
    w.field("image", nodeImage(node));
    w.field("text", nodeText(node));
    if (auto* bar = dynamic_cast<const eng::ProgressTimer*>(&node))
        w.field("percent", double(bar->percentage()));
    w.field("actions", int64_t(node.numberOfRunningActions()));
    w.key("children").beginArray();
    // Passing toWorld down spares each child a walk up its ancestors. Hidden nodes are descended
    // into as well, so a reader must check "visible" up the chain.
    for (const auto& child : node.children())
        if (child) writeNodeIn(w, *child, toWorld);
    w.endArray();
    w.endObject();
}

}  // namespace

void writeNode(eng::JsonWriter& w, const eng::Node& node) {
    // Starting from the parent's world transform gives a subtree the same world boxes as it has in
    // a dump of the whole tree.
    writeNodeIn(w, node,
                node.parent() ? node.parent()->nodeToWorldTransform() : eng::AffineTransform::identity());
}

bool Trace::writeTreeFile(const std::string& path, const eng::Node* root) {
    const unsigned long frame = frame_;
    eng::JsonWriter w(2);
    w.beginObject();
    w.field("t", double(frame) * frameSeconds_).field("frame", int64_t(frame));
    w.key("root");
    if (root)
        writeNode(w, *root);
    else
        w.null();
    w.endObject();
    std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
    out << w.text() << '\n';
    // One check covers a failed open, write or flush, since the stream keeps its error state. It
    // comes before the "dump" line, so that line names just files written in full; after a failure
    // an older file at the path may already be emptied.
    if (!out.flush()) return false;
    eng::JsonWriter line;
    begin(line, "dump");
    line.field("file", path);
    emit(line);
    return true;
}

}  // namespace desk
