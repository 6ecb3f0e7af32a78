#include "resources/PlistReader.hpp"

#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

namespace eng::plistv {

namespace {

constexpr std::string_view kBinaryMagic = "bplist00";

std::string tooDeep(const Limits& limits) {
    return "nested deeper than " + std::to_string(limits.maxDepth) + " levels";
}

std::string tooMany(const Limits& limits) {
    return "more than " + std::to_string(limits.maxNodes) + " values";
}

// XML: every element that is opened and not closed at once is one level; comments, CDATA,
// processing instructions and the document type are skipped whole.
bool checkXml(std::string_view text, const Limits& limits, std::string& error) {
    int depth = 0;
    size_t nodes = 0;
    size_t at = 0;
    auto skipPast = [&](std::string_view end) {
        const size_t found = text.find(end, at);
        at = found == std::string_view::npos ? text.size() : found + end.size();
    };
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!--")) {
            skipPast("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            skipPast("]]>");
        } else if (rest.starts_with("<?")) {
            skipPast("?>");
        } else if (rest.starts_with("<!")) {
            skipPast(">");
        } else if (rest.starts_with("</")) {
            --depth;
            skipPast(">");
        } else {
            const size_t close = text.find('>', at);
            if (close == std::string_view::npos) break;  // the parser refuses the unclosed tag
            const bool selfClosing = text[close - 1] == '/';
            at = close + 1;
            if (++nodes > limits.maxNodes) {
                error = tooMany(limits);
                return false;
            }
            if (!selfClosing && ++depth > limits.maxDepth) {
                error = tooDeep(limits);
                return false;
            }
        }
    }
    return true;
}

// Binary: the trailer names the offset table and the top object; arrays, sets and
// dictionaries refer to their members by index. The walk follows those references with a
// stack of its own, counting every visit, so shared members count as often as the tree will
// hold them and a reference cycle ends at the depth bound.
class BinaryCheck {
  public:
    BinaryCheck(const std::vector<uint8_t>& bytes, const Limits& limits) : bytes_(bytes), limits_(limits) {}

    bool run(std::string& error) {
        if (bytes_.size() < kBinaryMagic.size() + kTrailerSize)
            return fail(error, "truncated binary property list");
        const size_t trailer = bytes_.size() - kTrailerSize;
        offsetSize_ = bytes_[trailer + 6];
        refSize_ = bytes_[trailer + 7];
        const uint64_t count = be(trailer + 8, 8), top = be(trailer + 16, 8), table = be(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 || count == 0 ||
            top >= count || table >= trailer || count > (trailer - table) / offsetSize_)
            return fail(error, "damaged binary property list");
        table_ = size_t(table);
        count_ = size_t(count);

        std::vector<std::pair<uint64_t, int>> todo{{top, 1}};
        size_t nodes = 0;
        while (!todo.empty()) {
            auto [object, depth] = todo.back();
            todo.pop_back();
            if (++nodes > limits_.maxNodes) return fail(error, tooMany(limits_));
            if (depth > limits_.maxDepth) return fail(error, tooDeep(limits_));
            size_t at = 0, members = 0;
            if (!container(object, at, members)) continue;
            for (size_t i = 0; i < members; ++i) {
                const size_t ref = at + i * refSize_;
                if (ref + refSize_ > table_) return fail(error, "damaged binary property list");
                const uint64_t member = be(ref, refSize_);
                if (member >= count_) return fail(error, "damaged binary property list");
                todo.emplace_back(member, depth + 1);
            }
        }
        return true;
    }

  private:
    static constexpr size_t kTrailerSize = 32;

    static bool fail(std::string& error, std::string why) {
        error = std::move(why);
        return false;
    }

    uint64_t be(size_t at, size_t size) const {
        uint64_t v = 0;
        for (size_t i = 0; i < size && at + i < bytes_.size(); ++i) v = (v << 8) | bytes_[at + i];
        return v;
    }

    // Whether `object` is an array, a set or a dictionary; if so, where its member references
    // start and how many there are (a dictionary's keys and values both count). Anything the
    // walk cannot read is left to the parser, which refuses it.
    bool container(uint64_t object, size_t& at, size_t& members) const {
        const uint64_t offset = be(table_ + size_t(object) * offsetSize_, offsetSize_);
        if (offset >= table_) return false;
        const uint8_t marker = bytes_[size_t(offset)];
        const uint8_t type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD) return false;
        at = size_t(offset) + 1;
        uint64_t n = marker & 0x0F;
        if (n == 0x0F) {  // the count follows as an integer object
            if (at >= table_ || (bytes_[at] >> 4) != 0x1) return false;
            const size_t width = size_t(1) << (bytes_[at] & 0x0F);
            if (width > 8) return false;
            n = be(at + 1, width);
            at += 1 + width;
        }
        if (type == 0xD) n *= 2;
        if (n > (table_ - std::min(at, table_)) / refSize_) return false;
        members = size_t(n);
        return true;
    }

    const std::vector<uint8_t>& bytes_;
    const Limits& limits_;
    size_t offsetSize_ = 0, refSize_ = 0, table_ = 0, count_ = 0;
};

}  // namespace

Ptr parse(const std::vector<uint8_t>& bytes, std::string& error, const Limits& limits) {
    if (bytes.empty()) {
        error = "empty file";
        return nullptr;
    }
    if (bytes.size() > limits.maxBytes || bytes.size() > std::numeric_limits<uint32_t>::max()) {
        error = "larger than " + std::to_string(limits.maxBytes) + " bytes";
        return nullptr;
    }
    const bool binary = bytes.size() >= kBinaryMagic.size() &&
                        std::memcmp(bytes.data(), kBinaryMagic.data(), kBinaryMagic.size()) == 0;
    const bool fits =
        binary ? BinaryCheck(bytes, limits).run(error)
               : checkXml({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, limits, error);
    if (!fits) return nullptr;
    plist_t raw = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size()), &raw);
    if (!raw) error = "not a property list";
    return Ptr(raw);
}

}  // namespace eng::plistv
