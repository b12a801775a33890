// Helpers shared by the xlsx tests.
#pragma once

#include <QString>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "xlsx/internal/loader.h"
#include "regional/regional.h"
#include "support/romanian_regional.h"
#include "xlsx/workbook.h"

namespace xlsxtest {

// A Romanian workstation's settings without grouping of thousands.
inline regional::Settings romanian() { return testsupport::romanianSettings(testsupport::Grouping::None); }

// Binary mode keeps the bytes as they are on disk, with no newline translation; a file that cannot
// be opened yields an empty string.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string fixture(const char* name) { return std::string(XLSX_FIXTURES) + "/" + name; }

// Both counter pointers go into the LoadOptions unchanged, so a caller that passes nullptr (the
// default) gets no count back.
inline std::unique_ptr<xlsx::Workbook> load(const std::string& bytes, xlsx::detail::SheetReader reader,
                                            const xlsx::Limits& limits = {}, int* fallbacks = nullptr,
                                            int* sharedStringsFallbacks = nullptr) {
    xlsx::detail::LoadOptions o;
    o.sheetReader = reader;
    o.fallbacks = fallbacks;
    o.sharedStringsFallbacks = sharedStringsFallbacks;
    return xlsx::detail::loadMemory(bytes, limits, o);
}

// The message of the load's failure, or "" when it loads.
inline std::string loadError(const std::string& bytes, xlsx::detail::SheetReader reader,
                             const xlsx::Limits& limits = {}) {
    // The workbook is discarded: only whether an xlsx::LoadError is thrown matters here, and any
    // other exception type passes through to the test.
    try {
        load(bytes, reader, limits);
    } catch (const xlsx::LoadError& e) {
        return e.what();
    }
    return {};
}

// Every stored cell of every sheet with its text, one line each.
inline std::string dump(const xlsx::Workbook& wb, const regional::Settings& s = romanian()) {
    std::string out = "date1904=" + std::to_string(wb.date1904()) + "\n";
    for (size_t i = 0; i < wb.sheetCount(); ++i) {
        const auto& sh = wb.sheet(i);
        out += "[" + sh.name() + "] lastRow=" + std::to_string(sh.lastRow()) +
               " lastColumn=" + std::to_string(sh.lastColumn()) + " cells=" + std::to_string(sh.cellCount()) + "\n";
        // Rows 0 through lastRow are walked, and each cell's text is produced with the given
        // regional settings, so the same workbook dumps differently under other settings.
        sh.forEachCell(0, sh.lastRow(), s, [&](int r, int c, const std::string& text) {
            out += std::to_string(r) + "," + std::to_string(c) + "\t" + text + "\n";
        });
    }
    return out;
}

inline QString q(const std::string& s) { return QString::fromStdString(s); }

// "B7" -> row 6, column 1.
inline void place(const QString& ref, int& row, int& column) {
    column = 0;
    int i = 0;
    while (i < ref.size() && ref[i].isLetter()) column = column * 26 + (ref[i++].toUpper().unicode() - 'A' + 1);
    // Converts to zero-based, so "AB12" gives column 27.
    column -= 1;
    // Whatever follows the letters is the one-based row; with no digits toInt returns 0 and row
    // becomes -1.
    row = ref.mid(i).toInt() - 1;
}

}  // namespace xlsxtest
