// The shared texts part: the texts that cells refer to by index.
#include "xlsx/cell_text.h"
#include "xlsx/internal/messages.h"
#include "xlsx/internal/parts.h"
#include "xlsx/internal/sheet_builder.h"
#include "xlsx/internal/xml_reader.h"

namespace xlsx::detail {
namespace {

class SharedStringsHandler : public XmlHandler {
public:
    SharedStringsHandler(StringPool& pool, const Limits& limits) : pool_(pool), limits_(limits) {}

    void startElement(std::string_view uri, std::string_view local,
                      const XmlAttributes&) override {
        const size_t depth = stack_.size();
        Elem e = ns::isMain(uri) ? elementFromLocalName(local) : Elem::Other;
        if (ns::isMain(uri) && local == "si") e = Elem::Is;  // an item reads like an inline string
        if (e == Elem::Is && depth == 1) {
            inItem_ = true;
            item_.clear();
        } else if (e == Elem::T && inItem_ &&
                   (depth == 2 || (depth == 3 && stack_[2] == Elem::R))) {
            capturing_ = true;
            segmentStart_ = item_.size();
        }
        stack_.push_back(e);
    }
    void endElement(std::string_view, std::string_view) override {
        const Elem e = stack_.back();
        stack_.pop_back();
        if (e == Elem::T && capturing_) {
            capturing_ = false;
            if (item_.find("_x", segmentStart_) != std::string::npos) {
                std::string segment = item_.substr(segmentStart_);
                decodeEscapes(segment);
                item_.resize(segmentStart_);
                item_ += segment;
            }
        } else if (e == Elem::Is && stack_.size() == 1 && inItem_) {
            inItem_ = false;
            if (textLength(item_) > limits_.maxCellChars) tooLong();
            pool_.add(item_);
        }
    }
    void characters(std::string_view text) override {
        if (!capturing_) return;
        item_.append(text);
        // Escapes shrink a text at most sevenfold: past that, it is too long
        // whatever it decodes to.
        if (item_.size() > 7 * static_cast<uint64_t>(limits_.maxCellChars) + 7) tooLong();
    }

private:
    [[noreturn]] void tooLong() {
        throw LoadError(msg::textTooLong("tabelul de texte comune", limits_.maxCellChars));
    }
    StringPool& pool_;
    const Limits& limits_;
    std::vector<Elem> stack_;
    std::string item_;
    bool inItem_ = false;
    bool capturing_ = false;
    size_t segmentStart_ = 0;
};

}  // namespace

void readSharedStrings(Package& package, std::string_view part, StringPool& pool,
                       const Limits& limits) {
    SharedStringsHandler handler(pool, limits);
    parsePart(package, part, handler);
    pool.shrink();
}

}  // namespace xlsx::detail
