// Relationships: which part leads to which, and how a target names a part.
#include <vector>

#include "text/ascii.h"
#include "xlsx/internal/loader.h"
#include "xlsx/internal/package.h"
#include "xlsx/internal/parts.h"
#include "xlsx/internal/xml_reader.h"

namespace xlsx::detail {
namespace {

// The relationship type URIs the reader knows, transitional and strict.
std::string_view relationshipKind(std::string_view type) {
    // A type under neither prefix maps to an empty kind. Otherwise the prefix is stripped, so
    // ".../relationships/worksheet" gives "worksheet".
    static constexpr std::string_view kPrefixes[] = {
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/",
        "http://purl.oclc.org/ooxml/officeDocument/relationships/",
    };
    for (std::string_view p : kPrefixes)
        if (type.substr(0, p.size()) == p) return type.substr(p.size());
    return {};
}

class RelationshipsHandler : public XmlHandler {
public:
    RelationshipsHandler(std::string source, std::vector<Relationship>& out)
        : source_(std::move(source)), out_(out) {}
    void startElement(std::string_view uri, std::string_view local,
                      const XmlAttributes& atts) override {
        // Only Relationship elements in the package relationships namespace are taken; any other
        // element is ignored.
        if (uri != ns::kPackageRels || local != "Relationship") return;
        const char* id = atts.get("Id");
        const char* type = atts.get("Type");
        const char* target = atts.get("Target");
        const char* mode = atts.get("TargetMode");
        // An entry missing Id, Type or Target is dropped rather than refused. External targets are
        // dropped because they name nothing inside the package.
        if (id == nullptr || type == nullptr || target == nullptr) return;
        if (mode != nullptr && std::string_view(mode) == "External") return;
        out_.push_back({id, std::string(relationshipKind(type)), resolveTarget(source_, target)});
    }
    void endElement(std::string_view, std::string_view) override {}
    void characters(std::string_view) override {}

private:
    std::string source_;
    std::vector<Relationship>& out_;
};

}  // namespace

// A part with no relationships part gets an empty list rather than an error.
std::vector<Relationship> readRelationships(Package& package, std::string_view part) {
    std::vector<Relationship> rels;
    const std::string relsPart = relationshipsPartOf(part);
    if (!package.has(relsPart)) return rels;
    RelationshipsHandler handler(std::string(part), rels);
    parsePart(package, relsPart, handler);
    return rels;
}

// Returns the first match in document order, or nullptr when none has that kind.
const Relationship* findByType(const std::vector<Relationship>& rels, std::string_view kind) {
    for (const auto& r : rels)
        if (r.type == kind) return &r;
    return nullptr;
}

// Returns a package path with no leading slash, in the case given; Package normalises case and
// slashes again on lookup. For example, source "xl/drawings/drawing1.xml" with target
// "../media/a%20b.png" joins to "xl/drawings/../media/a b.png", which resolves to "xl/media/a
// b.png".
std::string resolveTarget(std::string_view source, std::string_view target) {
    std::string t;
    t.reserve(target.size());
    for (size_t i = 0; i < target.size(); ++i) {
        char c = target[i];
        if (c == '\\') c = '/';
        const int high = i + 2 < target.size() ? text::hexDigitValue(target[i + 1]) : -1;
        const int low = i + 2 < target.size() ? text::hexDigitValue(target[i + 2]) : -1;
        // Decodes %XX only when two hex digits follow; a stray '%' is kept as is.
        if (c == '%' && high >= 0 && low >= 0) {
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (c == '#') break;  // a fragment names no part
        t.push_back(c);
    }
    std::string joined;
    // A leading slash makes the target start from the package root, so "/xl/styles.xml" becomes
    // "xl/styles.xml". Otherwise the target is joined to the directory of the source part.
    if (!t.empty() && t.front() == '/') {
        joined = t;
    } else {
        std::string_view src = source;
        while (!src.empty() && src.front() == '/') src.remove_prefix(1);
        const size_t slash = src.rfind('/');
        joined = slash == std::string_view::npos ? std::string() : std::string(src.substr(0, slash + 1));
        joined += t;
    }
    std::vector<std::string_view> segments;
    std::string_view rest = joined;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view seg = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (seg.empty() || seg == ".") continue;
        // A ".." at the root has nothing to remove and is dropped, so the result never climbs
        // above the package root.
        if (seg == "..") {
            if (!segments.empty()) segments.pop_back();
            continue;
        }
        segments.push_back(seg);
    }
    std::string out;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) out.push_back('/');
        out += segments[i];
    }
    return out;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty part name, used for the package
// itself, gives "_rels/.rels".
std::string relationshipsPartOf(std::string_view part) {
    const size_t slash = part.rfind('/');
    const std::string_view dir = slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
    const std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
    return std::string(dir) + "_rels/" + std::string(file) + ".rels";
}

}  // namespace xlsx::detail
