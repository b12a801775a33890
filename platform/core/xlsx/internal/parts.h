// The parts of a workbook other than its worksheets: the relationships that
// lead from one part to the next, the workbook part (its sheets and date
// system), the styles (the number format of each cell style) and the shared
// texts. Each is read with expat.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xlsx/internal/number_format.h"
#include "xlsx/internal/sheet_model.h"
#include "xlsx/workbook.h"

namespace xlsx::detail {

class Package;

struct Relationship {
    std::string id;
    std::string type;    // the last segment of the type URI: "worksheet", "styles" ...
    std::string target;  // resolved part name
};

// The relationships of a part ("" for the package's own); none when the part
// has no relationships part.
std::vector<Relationship> readRelationships(Package& package, std::string_view part);
// The first relationship of that kind, or null.
const Relationship* findByType(const std::vector<Relationship>& rels, std::string_view kind);

struct SheetEntry {
    std::string name;
    std::string relId;
};

struct WorkbookPart {
    bool date1904 = false;
    std::vector<SheetEntry> sheets;  // in the workbook's order
};
WorkbookPart readWorkbookPart(Package& package, std::string_view part);

// The format class of each cell style (cellXfs), by index.
std::vector<FormatClass> readStyles(Package& package, std::string_view part);

// The shared texts into pool, each at most limits.maxCellChars long.
void readSharedStrings(Package& package, std::string_view part, StringPool& pool,
                       const Limits& limits);

}  // namespace xlsx::detail
