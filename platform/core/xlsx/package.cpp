/*
 * Opens a workbook's ZIP package through libzip, from a file path or from a memory buffer.
 * Compound files and empty input are refused before libzip sees them. The entries are indexed
 * once, by normalised name, with duplicates and too many entries refused, and read() must only be
 * called after that. read() streams one part to a sink in chunks while enforcing per-part size,
 * total size across all reads, and compression ratio limits. Parts of 4 MiB or more are inflated
 * on a second thread one chunk ahead of the sink.
 */
#include "xlsx/internal/package.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "xlsx/internal/messages.h"
#include "concurrency/producer_thread.h"
#include "text/ascii.h"

namespace xlsx::detail {
namespace {

constexpr std::array<unsigned char, 8> kCompoundFileSignature = {0xD0, 0xCF, 0x11, 0xE0,
                                                                  0xA1, 0xB1, 0x1A, 0xE1};
constexpr size_t kChunkBytes = 256 * 1024;
constexpr uint64_t kReadAheadBytes = 4u << 20;

// Only the first eight bytes matter: input shorter than the signature never matches.
bool isCompoundFile(std::string_view head) {
    return head.size() >= kCompoundFileSignature.size() &&
           std::equal(kCompoundFileSignature.begin(), kCompoundFileSignature.end(), head.begin(),
                      [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); });
}

// zip_error_t must be finalised on every path.
struct ZipError {
    zip_error_t error;
    ZipError() { zip_error_init(&error); }
    ~ZipError() { zip_error_fini(&error); }
    ZipError(const ZipError&) = delete;
    ZipError& operator=(const ZipError&) = delete;
};

struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceFree>;

// Takes the source by value so that it is freed if the open fails; on success, ownership passes to
// the returned archive.
zip* openSource(SourcePtr source) {
    ZipError err;
    zip* z = zip_open_from_source(source.get(), ZIP_RDONLY, &err.error);
    if (z == nullptr) {
        // The source stays ours when the open fails; the unique_ptr frees it.
        switch (zip_error_code_zip(&err.error)) {
            case ZIP_ER_NOZIP: throw LoadError(msg::notZip());
            case ZIP_ER_MEMORY: throw LoadError(msg::outOfMemory());
            default: throw LoadError(msg::damagedZip());
        }
    }
    (void)source.release();  // now owned by the archive
    return z;
}

bool exceedsRatio(uint64_t produced, uint64_t compressed, uint64_t ratio) {
    // When compressed * ratio would overflow, no produced count can exceed it, so false is
    // returned. Otherwise, for example, with compressed 1000 and ratio 100, only output above
    // 100000 bytes exceeds. The max() keeps the division away from a zero ratio.
    if (compressed > UINT64_MAX / std::max<uint64_t>(ratio, 1)) return false;
    return produced > compressed * ratio;
}

}  // namespace

// "\\XL\\Workbook.xml" and "/xl/workbook.xml" both become "xl/workbook.xml". Case is folded only
// for ASCII letters, so names differing only in ASCII case are the same part.
std::string normalizePartName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '\\') c = '/';
        out.push_back(text::asciiLower(c));
    }
    size_t lead = 0;
    while (lead < out.size() && out[lead] == '/') ++lead;
    out.erase(0, lead);
    return out;
}

void Package::ZipCloser::operator()(zip* z) const { zip_discard(z); }
void Package::FileCloser::operator()(zip_file_t* f) const { zip_fclose(f); }

Package::Package(zip* z, const Limits& limits) : zip_(z), limits_(limits) {}
Package::~Package() = default;

std::unique_ptr<Package> Package::openFile(const std::string& path, const Limits& limits) {
    // The name is UTF-8; a path made from a plain std::string would be read in
    // the ANSI code page on Windows.
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    std::error_code ec;
    // A missing path, a directory or a stat error all end in cannotOpen; ec keeps the filesystem
    // call from throwing.
    if (!std::filesystem::is_regular_file(file, ec)) throw LoadError(msg::cannotOpen(path));
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LoadError(msg::cannotOpen(path));
    // The head is read separately so that an empty file or a compound file gets its own message
    // instead of libzip's generic one.
    char head[8] = {};
    in.read(head, sizeof head);
    const auto got = static_cast<size_t>(in.gcount());
    in.close();
    if (got == 0) throw LoadError(msg::emptyFile());
    if (isCompoundFile(std::string_view(head, got))) throw LoadError(msg::compoundFile());

    ZipError err;
    SourcePtr source(zip_source_file_create(path.c_str(), 0, -1, &err.error));
    if (!source) throw LoadError(msg::cannotOpen(path));
    std::unique_ptr<Package> p(new Package(openSource(std::move(source)), limits));
    p->indexEntries();
    return p;
}

std::unique_ptr<Package> Package::openMemory(std::string_view bytes, const Limits& limits) {
    if (bytes.empty()) throw LoadError(msg::emptyFile());
    if (isCompoundFile(bytes)) throw LoadError(msg::compoundFile());
    ZipError err;
    // With freep set to 0, libzip neither frees nor copies the buffer, so bytes must stay valid
    // for as long as the Package is used.
    SourcePtr source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err.error));
    if (!source) throw LoadError(msg::outOfMemory());
    std::unique_ptr<Package> p(new Package(openSource(std::move(source)), limits));
    p->indexEntries();
    return p;
}

// Names are taken raw, without encoding conversion, and then normalised. Two entries that differ
// only in ASCII case or slash style therefore collide and are refused as duplicates, reported
// under the raw name. Entries with empty names and folder entries are skipped rather than indexed.
void Package::indexEntries() {
    const zip_int64_t count = zip_get_num_entries(zip_.get(), 0);
    if (count < 0) throw LoadError(msg::damagedZip());
    if (static_cast<uint64_t>(count) > limits_.maxEntries)
        throw LoadError(msg::tooManyEntries(limits_.maxEntries));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(zip_.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (raw == nullptr) throw LoadError(msg::damagedZip());
        std::string name = normalizePartName(raw);
        if (name.empty() || name.back() == '/') continue;  // folders hold no part
        if (!entries_.emplace(name, static_cast<uint64_t>(i)).second)
            throw LoadError(msg::duplicatePart(raw));
    }
}

bool Package::has(std::string_view partName) const {
    return entries_.count(normalizePartName(partName)) != 0;
}

// The name is normalised before lookup, so any case or backslash form finds the entry. Reading the
// same part again inflates it again and adds to the total again.
void Package::read(std::string_view partName, const ChunkSink& sink) {
    const std::string name = normalizePartName(partName);
    auto it = entries_.find(name);
    if (it == entries_.end()) throw LoadError(msg::missingPart(name));
    const zip_uint64_t index = it->second;

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_.get(), index, 0, &st) != 0) throw LoadError(msg::unreadablePart(name, "no entry"));
    PartInflater inflater(openPart(index, name), name, st, *this);
    // Counts only this read, while totalBytes_ keeps growing across reads, so maxTotalBytes bounds
    // everything read from the package during its life.
    lastReadBytes_ = 0;
    // A large part is inflated on a second thread while the sink reads what
    // came before: the two take about as long as each other.
    const bool large = (st.valid & ZIP_STAT_SIZE) != 0 && st.size >= kReadAheadBytes;
    if (large) readAhead(inflater, sink);
    else readInline(inflater, sink);
}

Package::FilePtr Package::openPart(uint64_t index, const std::string& name) {
    FilePtr file(zip_fopen_index(zip_.get(), index, 0));
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(zip_.get()));
        if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
            throw LoadError(msg::zipEncrypted());
        if (code == ZIP_ER_COMPNOTSUPP) throw LoadError(msg::unsupportedCompression(name));
        throw LoadError(msg::unreadablePart(name, zip_strerror(zip_.get())));
    }
    return file;
}

Package::PartInflater::PartInflater(FilePtr file, std::string name, const zip_stat_t& st,
                                    Package& package)
    : file_(std::move(file)),
      name_(std::move(name)),
      compressed_((st.valid & ZIP_STAT_COMP_SIZE) != 0 ? std::max<uint64_t>(st.comp_size, 1) : 1),
      package_(package) {}

// Returns 0 only at the end of the data. The limits are checked after each chunk is read but
// before it is returned, so a chunk that crosses a limit throws and never reaches the sink. Output
// up to ratioFreeBytes is exempt from the ratio check.
size_t Package::PartInflater::next(char* buffer, size_t capacity) {
    const zip_int64_t n = zip_fread(file_.get(), buffer, capacity);
    if (n < 0) {
        zip_error_t* e = zip_file_get_error(file_.get());
        if (zip_error_code_zip(e) == ZIP_ER_CRC) throw LoadError(msg::badChecksum(name_));
        throw LoadError(msg::unreadablePart(name_, zip_error_strerror(e)));
    }
    const auto got = static_cast<uint64_t>(n);
    produced_ += got;
    package_.totalBytes_ += got;
    package_.lastReadBytes_ += got;
    const Limits& limits = package_.limits_;
    if (produced_ > limits.maxPartBytes) throw LoadError(msg::partTooLarge(name_, limits.maxPartBytes));
    if (package_.totalBytes_ > limits.maxTotalBytes) throw LoadError(msg::totalTooLarge(limits.maxTotalBytes));
    if (produced_ > limits.ratioFreeBytes && exceedsRatio(produced_, compressed_, limits.maxRatio))
        throw LoadError(msg::ratioTooHigh(name_, limits.maxRatio));
    return static_cast<size_t>(got);
}

void Package::readInline(PartInflater& inflater, const ChunkSink& sink) {
    std::vector<char> buffer(kChunkBytes);
    while (const size_t got = inflater.next(buffer.data(), buffer.size())) sink(buffer.data(), got);
}

void Package::readAhead(PartInflater& inflater, const ChunkSink& sink) {
    // Up to four pieces inflated on a second thread ahead of the reader.
    std::optional<concurrency::ProducerThread<std::vector<char>>> ahead;
    try {
        // Runs next() on the producer thread, which therefore also updates the package's byte
        // counters. Returning false on an empty piece ends production.
        ahead.emplace(4, [&inflater](std::vector<char>& piece) {
            piece.resize(kChunkBytes);
            const size_t got = inflater.next(piece.data(), piece.size());
            piece.resize(got);
            return got > 0;
        });
    } catch (const std::system_error&) {  // no thread to be had: read in turn
        readInline(inflater, sink);
        return;
    }
    while (std::optional<std::vector<char>> piece = ahead->take()) {
        sink(piece->data(), piece->size());
        // Hands the buffer back so the producer can reuse it instead of allocating another.
        ahead->giveBack(std::move(*piece));
    }
}

std::string Package::readAll(std::string_view partName) {
    std::string out;
    read(partName, [&](const char* data, size_t size) { out.append(data, size); });
    return out;
}

}  // namespace xlsx::detail
