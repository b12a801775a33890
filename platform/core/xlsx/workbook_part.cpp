// The workbook part: its sheets, in order, and its date system.
#include "xlsx/cell_text.h"
#include "xlsx/internal/messages.h"
#include "xlsx/internal/parts.h"
#include "xlsx/internal/xml_reader.h"

namespace xlsx::detail {
namespace {

// Collects the date system and the sheet list. The root must be a workbook element in the main
// namespace, or the part is refused as not a workbook.
class WorkbookHandler : public XmlHandler {
public:
    bool date1904 = false;
    std::vector<SheetEntry> sheets;

    void startElement(std::string_view uri, std::string_view local,
                      const XmlAttributes& atts) override {
        const bool main = ns::isMain(uri);
        // depth_ is the count of elements already open. For example, workbook opens at 0,
        // workbookPr and sheets are met at 2, and each sheet at 3.
        if (depth_++ == 0) {
            if (!main || local != "workbook") throw LoadError(msg::notWorkbook());
            return;
        }
        if (!main) return;
        if (local == "workbookPr" && depth_ == 2) {
            const char* d = atts.get("date1904");
            // Any value other than "1" or "true", or a missing attribute, gives false.
            date1904 = d != nullptr && (std::string_view(d) == "1" || std::string_view(d) == "true");
        } else if (local == "sheets" && depth_ == 2) {
            inSheets_ = true;
        } else if (local == "sheet" && inSheets_ && depth_ == 3) {
            const char* name = atts.get("name");
            const char* id = atts.getNs(ns::isRel, "id");
            SheetEntry e{name != nullptr ? name : "", id != nullptr ? id : ""};
            decodeEscapes(e.name);
            sheets.push_back(std::move(e));
        }
    }
    void endElement(std::string_view, std::string_view local) override {
        // After sheets closes, depth_ is back to 1, so sheet elements met later are ignored.
        if (--depth_ == 1 && local == "sheets") inSheets_ = false;
    }
    void characters(std::string_view) override {}

private:
    int depth_ = 0;
    bool inSheets_ = false;
};

}  // namespace

WorkbookPart readWorkbookPart(Package& package, std::string_view part) {
    WorkbookHandler handler;
    parsePart(package, part, handler);
    return {handler.date1904, std::move(handler.sheets)};
}

}  // namespace xlsx::detail
