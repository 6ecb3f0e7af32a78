/*
 * Builds the pictures and property lists that resource tests load, and writes them to the test's
 * asset folder. Text and pictures both end up in the string overload of write, and writeAtlas
 * pairs a gradient with the XML that names it. The engine's asset root is set on construction, so
 * tests can load by bare file name.
 */
#include "resources/ResourceFixture.hpp"

#include <plist/plist.h>

#include <cstdlib>
#include <fstream>

#include "engine/resources/PngWriter.hpp"

namespace pbtest {

eng::Image gradient(int width, int height, uint8_t tint) {
    eng::Image image;
    image.width = width;
    image.height = height;
    // Widened before multiplying, so the byte count is not computed in int.
    image.rgba.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Four bytes a pixel, row by row: in a picture 5 wide, x = 2 and y = 1 start at byte
            // (5 + 2) * 4 = 28.
            uint8_t* p = &image.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // Coordinates wrap at 256, so in a wider picture column 256 looks like column 0.
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = tint;
            p[3] = 255;
        }
    return image;
}

// Names and values go in unescaped, so they must not contain XML markup characters.
std::string atlasXml(const std::vector<PlistFrame>& frames, const std::string& textureFileName) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    for (const auto& f : frames) {
        s += "<key>" + f.name + "</key>\n<dict>\n";
        s += "<key>frame</key><string>" + f.frame + "</string>\n";
        s += "<key>offset</key><string>" + f.offset + "</string>\n";
        s += std::string("<key>rotated</key>") + (f.rotated ? "<true/>" : "<false/>") + "\n";
        s += "<key>sourceColorRect</key><string>{{0,0},{1,1}}</string>\n";
        // Leaving the key out, rather than writing it empty, lets a test reach the fallback to the
        // rect's size.
        if (!f.sourceSize.empty()) s += "<key>sourceSize</key><string>" + f.sourceSize + "</string>\n";
        s += "</dict>\n";
    }
    s += "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>2</integer>\n";
    s += "<key>textureFileName</key><string>" + textureFileName + "</string>\n";
    s += "</dict>\n</dict>\n</plist>\n";
    return s;
}

ResourceTest::ResourceTest() {
    engine().files().setAssetRoot(assets_.path());
}

std::string ResourceTest::write(const std::string& name, const std::string& bytes) {
    const std::string path = assets_.path() + name;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // path is returned. Binary mode keeps picture bytes from newline translation.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string ResourceTest::write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return write(name, std::string(bytes.begin(), bytes.end()));
}

std::string ResourceTest::writePng(const std::string& name, const eng::Image& image) {
    return write(name, eng::encodePng(image));
}

void ResourceTest::writeAtlas(const std::string& base, const std::vector<PlistFrame>& frames, int width,
                              int height) {
    // The same base names the picture here and in the plist's metadata; the two must agree for the
    // atlas to load.
    writePng(base + ".png", gradient(width, height));
    write(base + ".plist", atlasXml(frames, base + ".png"));
}

int ResourceTest::countLogged(const std::string& needle) const {
    int n = 0;
    // Counts lines, not occurrences: a line holding the text twice adds one.
    for (const auto& line : logLines())
        if (line.find(needle) != std::string::npos) ++n;
    return n;
}

std::vector<uint8_t> toBinaryPlist(const std::string& xml) {
    plist_t root = nullptr;
    plist_from_xml(xml.data(), uint32_t(xml.size()), &root);
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    // Copies the bytes out first, because the library's buffer and the tree are released right
    // after.
    std::vector<uint8_t> out(bin, bin + length);
    std::free(bin);
    plist_free(root);
    return out;
}

}  // namespace pbtest
