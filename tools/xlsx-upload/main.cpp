// xlsx-upload FILE: prints to standard output the collections upload that the
// take-over of the collections window would send for FILE, byte for byte, with
// the regional settings of the process locale. On a failure it prints the
// message the take-over would show to standard error and exits with 1.
//
// For support staff (what did this report send?) and for benchmarks.
#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "binary_stdout.h"
#include "collections/report/collections_upload.h"
#include "regional/regional.h"
#include "text/full_stop.h"
#include "xlsx/workbook.h"

namespace {

constexpr const char* usage =
    "Usage: xlsx-upload FILE\n"
    "Prints the collections upload (the JSON text the take-over of a Sameday\n"
    "report sends to the database) for the workbook FILE, read with the\n"
    "regional settings of the locale (LC_ALL, LC_NUMERIC, LC_TIME).\n"
    "On a failure prints the take-over's message to standard error and exits 1.\n";

// The message as the error box shows it.
int fail(const std::string& message) {
    const std::string line = text::withFullStop(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 1;
}

int run(const std::string& path) {
    const regional::Settings settings = regional::current();

    // Outside the take-over's guarded block: these messages show as they are.
    std::unique_ptr<xlsx::Workbook> workbook;
    const xlsx::Sheet* sheet = nullptr;
    try {
        report::checkExtension(path);
        workbook = xlsx::Workbook::load(path);
        sheet = &report::courierSheet(*workbook);
    } catch (const std::exception& error) {
        return fail(error.what());
    }

    // The guarded block: a failure shows as "Err - " and its message. The
    // text goes out in pieces as it is made (the window keeps it whole to
    // hand it to the database; the bytes are the same).
    bool written = true;
    try {
        report::collectionsUpload(*sheet, path, settings, [&](std::string_view piece) {
            written = written && std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
        });
    } catch (const std::exception& error) {
        return fail(report::guardedMessage(error.what()));
    }
    if (!written || std::fflush(stdout) != 0) {
        std::fputs("xlsx-upload: cannot write to standard output\n", stderr);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    useBinaryStdout();
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    return run(argv[1]);
}
