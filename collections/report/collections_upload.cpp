/*
 * Turns the courier sheet's data rows into one JSON array, one object per row with eleven column
 * values plus the file's name. RowFrame writes the keys and punctuation once, so each row only
 * adds its escaped values. uploadSize measures the exact length from the cells before any text is
 * made. That length is checked against the limit and then either reserved for the whole text or
 * used only for the check when the text is streamed in pieces through a sink. writeRows makes the
 * rows in order with detail::blocksInTwo, the calling thread writing into out and a helper writing
 * blocks into separate texts.
 */
#include "collections/report/collections_upload.h"

#include <vector>

#include "collections/report/internal/two_threads.h"
#include "collections/report/json_text.h"
#include "text/ascii.h"

namespace report {

namespace {

constexpr std::string_view rowMessage = "Un rand din foaia Excel nu a putut fi citit.";

// Pieces handed to an UploadSink.
constexpr size_t pieceBytes = 256 * 1024;

// What every object of the upload holds besides its eleven values: the keys,
// quotation marks and commas, the file name, the braces. Written once per
// report and copied per row.
struct RowFrame {
    // before[0] is {"awb": and before[1] is ,"numeDestinatar":, and so on to the eleventh key.
    std::array<std::string, 11> before;  // {"awb":   ,"numeDestinatar":   ...
    std::string after;                   // ,"numeFisier":"<file name>"}

    explicit RowFrame(std::string_view fileName) {
        for (size_t column = 0; column < columns.size(); ++column) {
            std::string& text = before[column];
            text = column == 0 ? "{" : ",";
            appendJsonString(text, columns[column].member);
            text += ':';
        }
        after = ",";
        appendJsonString(after, fileNameMember);
        after += ':';
        appendJsonString(after, fileName);
        after += '}';
    }

    // Bytes of one object whose values are all empty texts.
    uint64_t emptyRowBytes() const {
        uint64_t bytes = after.size();
        // The extra 2 per value are the quotation marks of an empty JSON string.
        for (const std::string& text : before) bytes += text.size() + 2;
        return bytes;
    }
};

// Rows per block when two threads write the rows: some 200 KiB of text for
// a usual report.
constexpr int blockRows = 512;

// Appends the object of one row (after a comma, but for the first row).
void appendRow(const xlsx::Sheet& sheet, const RowFrame& frame, const regional::Settings& settings, int row,
               std::vector<std::string>& texts, std::string& out) {
    // Columns A to K, from 0 to 10; the vector is reused from row to row.
    sheet.rowTexts(row, 0, static_cast<int>(columns.size()) - 1, settings, texts);
    if (texts.size() != columns.size()) throw Error(std::string(rowMessage));
    // Data rows start at 1, so only the first object goes without a leading comma.
    if (row > 1) out += ',';
    for (size_t column = 0; column < columns.size(); ++column) {
        out += frame.before[column];
        appendJsonString(out, texts[column]);
    }
    out += frame.after;
}

// Writes the array into out; with a sink, hands out on whenever it has grown
// to a piece and at the end (out is then empty), else leaves it whole. The
// rows are made on two threads (detail::blocksInTwo), in order.
void writeRows(const xlsx::Sheet& sheet, const RowFrame& frame, const regional::Settings& settings,
               std::string& out, const UploadSink* sink) {
    // This vector serves rows made on the calling thread; the helper uses its own, because both
    // run at once.
    std::vector<std::string> texts;
    auto handOn = [&] {
        if (sink != nullptr && !out.empty()) {
            (*sink)(out);
            out.clear();
        }
    };
    out += '[';
    detail::blocksInTwo(
        1, sheet.lastRow(), blockRows,
        [&](int from, int to) {
            for (int row = from; row <= to; ++row) {
                appendRow(sheet, frame, settings, row, texts, out);
                // Once out reaches 256 KiB it is handed on. Without a sink handOn does nothing, so
                // out keeps the whole text.
                if (out.size() >= pieceBytes) handOn();
            }
        },
        [&](int from, int to, std::string& text) {
            std::vector<std::string> helperTexts;
            for (int row = from; row <= to; ++row) appendRow(sheet, frame, settings, row, helperTexts, text);
        },
        [&](std::string& text) {
            if (sink == nullptr) {
                out += text;
                return;
            }
            // What out already holds goes first, so the pieces reach the sink in row order.
            handOn();
            (*sink)(text);
        });
    out += ']';
    // With a sink, the closing bracket and any rest are handed on, and out ends empty.
    handOn();
}

// The size of the upload, refused past maxBytes.
uint64_t checkedUploadSize(const xlsx::Sheet& sheet, std::string_view fileName,
                           const regional::Settings& settings, uint64_t maxBytes = maxUploadBytes) {
    const uint64_t bytes = uploadSize(sheet, fileName, settings);
    if (bytes > maxBytes) throw Error(uploadTooLargeMessage(bytes));
    return bytes;
}

std::string withThousands(uint64_t value) {
    std::string digits = std::to_string(value);
    // Marks are inserted from the right every three digits. For example, 134217728 gets a mark at
    // 6, then at 3, giving 134.217.728.
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, '.');
    return digits;
}

}  // namespace

std::string uploadTooLargeMessage(uint64_t uploadBytes) {
    return "Raportul este prea mare pentru o singura preluare: textul de trimis ar avea " +
           withThousands(uploadBytes) + " octeti, iar baza de date primeste cel mult " +
           withThousands(maxUploadBytes) + " octeti intr-un apel. Impartiti raportul in mai multe fisiere.";
}

std::string fileNameOf(std::string_view path) {
    // The colon counts too, so "C:Incasari.xlsx" gives "Incasari.xlsx".
    const size_t cut = path.find_last_of("\\/:");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string extensionOf(std::string_view path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return {};
    const size_t separator = path.find_last_of("\\/:");
    // A full stop that belongs to a folder, as in "C:\a.b\file", gives no extension.
    if (separator != std::string_view::npos && separator > dot) return {};
    return text::asciiLower(path.substr(dot));
}

void checkExtension(std::string_view path) {
    if (extensionOf(path) != ".xlsx") throw Error(std::string(extensionMessage));
}

const xlsx::Sheet& courierSheet(const xlsx::Workbook& workbook) {
    // Index 1 needs at least two worksheets.
    if (workbook.sheetCount() <= courierSheetIndex) throw Error(std::string(noSecondSheetMessage));
    return workbook.sheet(courierSheetIndex);
}

std::optional<int> wrongHeaderColumn(const xlsx::Sheet& sheet, const regional::Settings& settings) {
    for (size_t column = 0; column < columns.size(); ++column) {
        const std::string text = sheet.text(0, static_cast<int>(column), settings);
        // Only the first differing column is reported; the columns after it are not read.
        if (text::asciiLower(text) != columns[column].header) return static_cast<int>(column);
    }
    return std::nullopt;
}

void checkHeader(const xlsx::Sheet& sheet, const regional::Settings& settings) {
    if (const std::optional<int> column = wrongHeaderColumn(sheet, settings))
        throw Error(std::string(columns[static_cast<size_t>(*column)].message));
}

uint64_t uploadSize(const xlsx::Sheet& sheet, std::string_view fileName,
                    const regional::Settings& settings) {
    const int lastRow = sheet.lastRow();
    // With no data row, the text is just the two brackets.
    if (lastRow < 1) return 2;  // []
    const auto rows = static_cast<uint64_t>(lastRow);
    // Each value is measured without its two quotation marks, because emptyRowBytes already counts
    // them.
    const uint64_t values = detail::sumInTwo(1, lastRow, [&](int from, int to) {
        return sheet.measureTexts(from, to, 0, static_cast<int>(columns.size()) - 1, settings,
                                  [](std::string_view text) { return jsonStringBytes(text) - 2; });
    });
    // For example, 3 rows give 2 brackets, 3 row frames, 2 commas and the escaped values.
    return 2 + rows * RowFrame(fileName).emptyRowBytes() + (rows - 1) + values;
}

std::string uploadJson(const xlsx::Sheet& sheet, std::string_view fileName,
                       const regional::Settings& settings) {
    const uint64_t bytes = checkedUploadSize(sheet, fileName, settings);
    std::string out;
    // With the exact size reserved, making the text needs no reallocation.
    out.reserve(static_cast<size_t>(bytes));
    writeRows(sheet, RowFrame(fileName), settings, out, nullptr);
    return out;
}

void writeUploadJson(const xlsx::Sheet& sheet, std::string_view fileName,
                     const regional::Settings& settings, const UploadSink& sink, uint64_t maxBytes) {
    // The size is needed only for the refusal.
    checkedUploadSize(sheet, fileName, settings, maxBytes);
    std::string piece;
    // The slack leaves room for the row that carries out past pieceBytes before it is handed on.
    piece.reserve(pieceBytes + 64 * 1024);
    writeRows(sheet, RowFrame(fileName), settings, piece, &sink);
}

std::string collectionsUpload(const xlsx::Sheet& sheet, std::string_view chosenPath,
                              const regional::Settings& settings) {
    checkHeader(sheet, settings);
    return uploadJson(sheet, fileNameOf(chosenPath), settings);
}

void collectionsUpload(const xlsx::Sheet& sheet, std::string_view chosenPath,
                       const regional::Settings& settings, const UploadSink& sink) {
    checkHeader(sheet, settings);
    writeUploadJson(sheet, fileNameOf(chosenPath), settings, sink);
}

std::string guardedMessage(std::string_view failure) {
    std::string message = "Err - ";
    message += failure;
    return message;
}

}  // namespace report
