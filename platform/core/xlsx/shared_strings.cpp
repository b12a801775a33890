// The shared texts part: the texts that cells refer to by index.
#include "xlsx/internal/shared_strings.h"

#include "xlsx/cell_text.h"
#include "xlsx/internal/messages.h"
#include "xlsx/internal/parts.h"
#include "xlsx/internal/xml_reader.h"

namespace xlsx::detail {

// Uses the depth before the push: an Is directly under the root opens an item and empties item_,
// and a T inside it, either directly (depth 2) or in an R run (depth 3), starts capturing;
// segmentStart_ marks where this T's bytes begin in item_.
void SharedStringsBuilder::start(Elem element) {
    const size_t depth = stack_.size();
    if (element == Elem::Is && depth == 1) {
        inItem_ = true;
        item_.clear();
    } else if (element == Elem::T && inItem_ && (depth == 2 || (depth == 3 && stack_[2] == Elem::R))) {
        capturing_ = true;
        segmentStart_ = item_.size();
    }
    stack_.push_back(element);
}

void SharedStringsBuilder::end() {
    const Elem element = stack_.back();
    stack_.pop_back();
    if (element == Elem::T && capturing_) {
        capturing_ = false;
        // Escapes are decoded only from segmentStart_ on, so text from earlier runs of the item is
        // never decoded a second time.
        if (item_.find("_x", segmentStart_) != std::string::npos) {
            std::string segment = item_.substr(segmentStart_);
            decodeEscapes(segment);
            item_.resize(segmentStart_);
            item_ += segment;
        }
    } else if (element == Elem::Is && stack_.size() == 1 && inItem_) {
        inItem_ = false;
        // The limit is checked once the whole item is joined, with textLength; a longer item
        // throws LoadError before it reaches the pool.
        if (textLength(item_) > limits_.maxCellChars) tooLong();
        pool_.add(item_);
    }
}

void SharedStringsBuilder::text(std::string_view text) {
    if (!capturing_) return;
    item_.append(text);
    // Escapes shrink a text at most sevenfold: past that, it is too long
    // whatever it decodes to.
    if (item_.size() > 7 * static_cast<uint64_t>(limits_.maxCellChars) + 7) tooLong();
}

void SharedStringsBuilder::tooLong() {
    throw LoadError(msg::textTooLong("tabelul de texte comune", limits_.maxCellChars));
}

namespace {

class SharedStringsHandler : public XmlHandler {
public:
    explicit SharedStringsHandler(SharedStringsBuilder& builder) : builder_(builder) {}

    void startElement(std::string_view uri, std::string_view local, const XmlAttributes&) override {
        builder_.start(ns::isMain(uri) ? SharedStringsBuilder::element(local) : Elem::Other);
    }
    void endElement(std::string_view, std::string_view) override { builder_.end(); }
    void characters(std::string_view text) override { builder_.text(text); }

private:
    SharedStringsBuilder& builder_;
};

}  // namespace

// The pool is shrunk only after the whole part has been read, since add keeps appending to it
// until then.
void readSharedStrings(Package& package, std::string_view part, StringPool& pool,
                       const Limits& limits) {
    SharedStringsBuilder builder(pool, limits);
    SharedStringsHandler handler(builder);
    parsePart(package, part, handler);
    pool.shrink();
}

}  // namespace xlsx::detail
