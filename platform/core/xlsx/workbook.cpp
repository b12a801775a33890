// Loading a workbook: the package, then its parts in the order they lead to
// one another (relationships, workbook, styles, shared texts, worksheets).
// A load failure carries the file and, where known, the part in its context.
#include "xlsx/workbook.h"

#include <unordered_map>

#include "xlsx/internal/loader.h"
#include "xlsx/internal/messages.h"
#include "xlsx/internal/package.h"
#include "xlsx/internal/parts.h"
#include "xlsx/internal/sheet_builder.h"
#include "xlsx/internal/sheet_parsers.h"
#include "xlsx/internal/workbook_model.h"

namespace xlsx {
namespace detail {
namespace {

// Runs read(); a LoadError from it that names no part names `part`.
template <typename Read>
auto inPart(std::string_view part, Read&& read) {
    try {
        return read();
    } catch (const LoadError& error) {
        if (!error.context().part.empty()) throw;
        wpv::ErrorContext context = error.context();
        context.part = std::string(part);
        throw LoadError(error.what(), std::move(context));
    }
}

// The shared texts into pool: by the scanner, as the worksheets are, unless
// it gives up; then expat reads the part again from its start.
void readSharedTexts(Package& package, const std::string& part, StringPool& pool, const Limits& limits,
                     const LoadOptions& options) {
    if (options.sheetReader == SheetReader::Scanner) {
        StringPool scanned;
        try {
            readSharedStringsWithScanner(package, part, scanned, limits);
            pool = std::move(scanned);
            return;
        } catch (const ScannerFallback&) {
            package.forgetLastRead();
            if (options.sharedStringsFallbacks != nullptr) ++*options.sharedStringsFallbacks;
        }
    }
    readSharedStrings(package, part, pool, limits);
}

std::unique_ptr<Workbook> loadPackage(Package& package, const Limits& limits,
                                      const LoadOptions& options) {
    const auto rootRels = inPart("_rels/.rels", [&] { return readRelationships(package, ""); });
    const Relationship* office = findByType(rootRels, "officeDocument");
    if (office == nullptr) throw LoadError(msg::notWorkbook());
    const std::string workbookPart = office->target;
    if (!package.has(workbookPart)) throw LoadError(msg::notWorkbook());

    const auto rels = inPart(relationshipsPartOf(workbookPart),
                             [&] { return readRelationships(package, workbookPart); });
    const WorkbookPart book = inPart(workbookPart, [&] { return readWorkbookPart(package, workbookPart); });

    auto wb = std::make_unique<WorkbookImpl>();
    wb->date1904_ = book.date1904;

    std::vector<FormatClass> styles;
    if (const Relationship* r = findByType(rels, "styles"); r != nullptr && package.has(r->target))
        styles = inPart(r->target, [&] { return readStyles(package, r->target); });
    if (const Relationship* r = findByType(rels, "sharedStrings"); r != nullptr && package.has(r->target))
        inPart(r->target, [&] { readSharedTexts(package, r->target, wb->sharedStrings_, limits, options); });

    std::unordered_map<std::string_view, const Relationship*> byId;
    for (const auto& r : rels) byId.try_emplace(r.id, &r);

    const BuildContext ctx{&wb->sharedStrings_, &styles, limits};
    std::unordered_map<std::string, bool> partsRead;
    for (const SheetEntry& entry : book.sheets) {
        auto found = byId.find(entry.relId);
        if (found == byId.end()) continue;  // a sheet that names no part
        const Relationship* rel = found->second;
        if (rel->type != "worksheet") continue;  // chart sheets and the like
        // Each sheet has a part of its own: a part named twice would be read
        // (and paid for) once per sheet that names it.
        if (!partsRead.emplace(normalizePartName(rel->target), true).second)
            throw LoadError(msg::sharedPart(rel->target));

        auto readWith = [&](SheetReader reader) {
            return inPart(rel->target, [&] {
                SheetData data;
                data.name = entry.name;
                data.part = rel->target;
                SheetBuilder builder(data, ctx);
                if (reader == SheetReader::Scanner) readSheetWithScanner(package, rel->target, builder);
                else readSheetWithExpat(package, rel->target, builder);
                return data;
            });
        };
        SheetData data;
        if (options.sheetReader == SheetReader::Scanner) {
            try {
                data = readWith(SheetReader::Scanner);
            } catch (const ScannerFallback&) {
                // The part is read again from the start: its first reading
                // does not count against the workbook's total.
                package.forgetLastRead();
                if (options.fallbacks != nullptr) ++*options.fallbacks;
                data = readWith(SheetReader::Expat);
            }
        } else {
            data = readWith(SheetReader::Expat);
        }
        wb->sheets_.push_back(std::make_unique<SheetImpl>(*wb, std::move(data)));
    }
    return wb;
}


}  // namespace

std::unique_ptr<Workbook> loadFile(const std::string& path, const Limits& limits,
                                   const LoadOptions& options) {
    auto package = Package::openFile(path, limits);
    return loadPackage(*package, limits, options);
}

std::unique_ptr<Workbook> loadMemory(std::string_view bytes, const Limits& limits,
                                     const LoadOptions& options) {
    auto package = Package::openMemory(bytes, limits);
    return loadPackage(*package, limits, options);
}

}  // namespace detail

std::unique_ptr<Workbook> Workbook::load(const std::string& path, const Limits& limits) {
    try {
        return detail::loadFile(path, limits, {});
    } catch (const std::bad_alloc&) {
        wpv::ErrorContext context;
        context.file = path;
        throw LoadError(detail::msg::outOfMemory(), std::move(context));
    } catch (const LoadError& error) {
        wpv::ErrorContext context = error.context();
        context.file = path;
        throw LoadError(error.what(), std::move(context));
    }
}

std::unique_ptr<Workbook> Workbook::loadFromMemory(std::string_view bytes, const Limits& limits) {
    try {
        return detail::loadMemory(bytes, limits, {});
    } catch (const std::bad_alloc&) {
        throw LoadError(detail::msg::outOfMemory());
    }
}

}  // namespace xlsx
