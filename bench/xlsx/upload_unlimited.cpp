// xlsx-upload-unlimited FILE: what xlsx-upload does (the same load, courier
// sheet, header check and upload text, streamed out), with the reader's size
// limits for hostile files and the database's limit on one upload lifted, so
// that the benchmark can time a million-row report (its upload is about twice
// what the database takes in one call). For measuring only; the program and
// xlsx-upload keep their limits.
#include <clocale>
#include <cstdio>
#include <exception>
#include <limits>
#include <string>

#include "collections/report/collections_upload.h"
#include "regional/regional.h"
#include "xlsx/workbook.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (argc != 2) {
        std::fputs("Usage: xlsx-upload-unlimited FILE\n", stderr);
        return 2;
    }
    bool written = true;
    try {
        xlsx::Limits limits;
        limits.maxPartBytes = 16ull << 30;
        limits.maxTotalBytes = 64ull << 30;
        limits.maxCells = size_t{1} << 30;
        const std::string path = argv[1];
        report::checkExtension(path);
        const auto workbook = xlsx::Workbook::load(path, limits);
        const xlsx::Sheet& sheet = report::courierSheet(*workbook);
        report::checkHeader(sheet, regional::current());
        report::writeUploadJson(
            sheet, report::fileNameOf(path), regional::current(),
            [&](std::string_view piece) {
                written = written && std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
            },
            std::numeric_limits<uint64_t>::max());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}
