#pragma once
// A line (or lines, split at '\n'; a final '\n' adds no empty line) of text drawn from a
// TrueType font with FreeType. The font is looked up in the assets by name, with or without
// ".ttf" ("ArialRoundedMTBold" finds "ArialRoundedMTBold.ttf"); a font that is not there, or
// that is there but cannot be loaded, is replaced by a DejaVu font of the system, with one log
// line per font. The glyphs are rendered white into one texture and tinted with the node's
// colour when drawn, so setColor() costs nothing. The content size is the rendered text's size
// in design units (1 pixel = 1 unit): a line's height is the font's, lines are the font's line
// skip apart.
#include <string>

#include "engine/resources/Texture.hpp"
#include "engine/scene/Node.hpp"

namespace eng {

class Label : public Node {
  public:
    // Never null: a font that cannot be loaded at all gives a label that draws nothing
    // (content size zero), with a log line.
    static Ptr<Label> create(const std::string& text, const std::string& fontName, float fontSize);
    Label();
    ~Label() override;
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize);

    // Renders the new text at once (nothing happens when it is the same text).
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    const std::string& fontName() const { return fontName_; }
    float fontSize() const { return fontSize_; }
    // The font file actually used (an asset or the fallback); empty when none could be loaded.
    const std::string& fontFile() const { return fontFile_; }
    // The glyphs (white on transparent); null for an empty text.
    const Ptr<Texture>& texture() const { return texture_; }

    void draw(Renderer& renderer, const DrawState& state) override;
    void prepareTextures(Renderer& renderer) const override;

    // Renders the glyphs again (after the graphics context was re-created).
    void reloadGlyphs();
    // Every live label renders its glyphs again. Main thread.
    static void reloadAllLabels();
    static size_t liveLabelCount();

    // Opens the font a label of that name and size would use (once per process), so the
    // first label with it does not pay for reading and parsing the file. Answers whether
    // a font could be opened.
    static bool openFont(const std::string& fontName, float fontSize);

    // The system font used when a named font is missing.
    static std::string fallbackFontFile(const std::string& fontName);

  private:
    void render();

    std::string text_, fontName_, fontFile_;
    float fontSize_ = 0;
    Ptr<Texture> texture_;
};

}  // namespace eng
