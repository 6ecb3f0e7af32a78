#pragma once
// What happens when the host hands over a fresh drawing surface after the graphics
// context was lost (an Android app back from the background): everything uploaded to the
// old context is gone.
namespace eng {

class Engine;

// The notification posted on the engine's notification centre once the textures are back.
inline constexpr const char* kEventComeToForeground = "event_come_to_foreground";

class GraphicsContext {
  public:
    // Main thread. Reloads every texture (file and atlas textures from their files, also
    // those added from the writable directory; textures made in memory keep their pixels)
    // so that the renderer uploads each again, renders every label's glyphs again, then
    // posts kEventComeToForeground.
    static void recreated(Engine& engine);
};

}  // namespace eng
