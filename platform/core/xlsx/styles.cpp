// The styles part: the number format of each cell style.
#include <unordered_map>

#include "xlsx/internal/parts.h"
#include "xlsx/internal/xml_reader.h"

namespace xlsx::detail {
namespace {

// numFmts and cellXfs; markup-compatibility blocks take their Fallback (the
// reader understands no extension that a Choice may require).
class StylesHandler : public XmlHandler {
public:
    // Call only after parsing has finished. Returns one class per cellXfs xf, in document order,
    // so an xf's position is its style index; an id defined in numFmts overrides the built-in
    // classification for that id.
    std::vector<FormatClass> resolve() const {
        // Each format code is classified once, however many styles use it.
        std::unordered_map<uint32_t, FormatClass> classes;
        for (const auto& [id, code] : customFormats_) classes.emplace(id, classifyFormatCode(code));
        std::vector<FormatClass> out;
        out.reserve(xfFormats_.size());
        for (uint32_t id : xfFormats_) {
            auto it = classes.find(id);
            out.push_back(it != classes.end() ? it->second : builtinFormatClass(id));
        }
        return out;
    }

    void startElement(std::string_view uri, std::string_view local,
                      const XmlAttributes& atts) override {
        // While inside a Choice, every start deepens and every end undoes one level, so skipping
        // stops exactly at the Choice's own end tag.
        if (skipDepth_ > 0) {
            ++skipDepth_;
            return;
        }
        if (uri == ns::kMarkupCompatibility) {
            // Choice pushes nothing onto path_, and its end tag is absorbed by the skip branch, so
            // path_ stays balanced.
            if (local == "Choice") skipDepth_ = 1;
            return;  // AlternateContent and Fallback are transparent
        }
        // path_ holds one entry per open element outside the compatibility namespace; a size of 2
        // here means root, then numFmts or cellXfs, so only direct children count.
        const Node parent = path_.empty() ? Node::Other : path_.back();
        Node node = Node::Other;
        if (ns::isMain(uri)) {
            if (local == "numFmts") node = Node::NumFmts;
            else if (local == "cellXfs") node = Node::CellXfs;
            else if (local == "numFmt" && parent == Node::NumFmts && path_.size() == 2) {
                const char* id = atts.get("numFmtId");
                const char* code = atts.get("formatCode");
                uint32_t n = 0;
                // On a duplicate numFmtId the first definition is kept.
                if (id != nullptr && code != nullptr && parseId(id, n)) customFormats_.try_emplace(n, code);
            } else if (local == "xf" && parent == Node::CellXfs && path_.size() == 2) {
                const char* id = atts.get("numFmtId");
                uint32_t n = 0;
                // An xf with a missing or malformed id is still recorded, as id 0, so later
                // indices stay aligned with their styles.
                if (id == nullptr || !parseId(id, n)) n = 0;
                xfFormats_.push_back(n);
            }
        }
        path_.push_back(node);
    }
    void endElement(std::string_view uri, std::string_view) override {
        if (skipDepth_ > 0) {
            --skipDepth_;
            return;
        }
        // Compatibility elements were never pushed, so nothing is popped.
        if (uri == ns::kMarkupCompatibility) return;
        path_.pop_back();
    }
    void characters(std::string_view) override {}

private:
    enum class Node : uint8_t { Other, NumFmts, CellXfs };
    static bool parseId(std::string_view s, uint32_t& out) {
        // At most nine digits keeps the value below 10^9, within uint32_t without overflow; "0164"
        // gives 164, while "" or "-1" fail.
        if (s.empty() || s.size() > 9) return false;
        uint32_t v = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + static_cast<uint32_t>(c - '0');
        }
        out = v;
        return true;
    }

    std::vector<Node> path_;
    size_t skipDepth_ = 0;
    std::unordered_map<uint32_t, std::string> customFormats_;
    std::vector<uint32_t> xfFormats_;
};

}  // namespace

std::vector<FormatClass> readStyles(Package& package, std::string_view part) {
    StylesHandler handler;
    parsePart(package, part, handler);
    return handler.resolve();
}

}  // namespace xlsx::detail
