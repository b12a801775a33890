/*
 * Builds the Romanian messages shown to the user when loading a workbook fails; each function
 * returns a finished sentence and keeps no state. Names and values taken from the file go through
 * quoted(), which shortens them and makes them printable. Counts go through counted(), so the noun
 * agrees with the number, and byte limits go through size(), so a round limit reads in MiB.
 */
#include "xlsx/internal/messages.h"

namespace xlsx::detail::msg {
namespace {

// Bytes below 0x20 become '?', so the text stays on one line. Bytes at or above 0x80 pass through
// unchanged. At most 60 characters are kept: a 60-character name is shown whole, while a
// 61-character one shows its first 60 and then "...". An empty input yields just the two quote
// marks.
std::string quoted(std::string_view s) {
    // Names and values from a hostile file are shown short and printable.
    constexpr size_t kMax = 60;
    std::string out = "\"";
    size_t n = 0;
    for (char c : s) {
        if (n++ == kMax) {
            out += "...";
            break;
        }
        out.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
    }
    out.push_back('"');
    return out;
}

// A count and its noun as Romanian writes them: "de" between them from 20
// on, unless the last two digits are 01 to 19 ("3 celule", "20 de celule",
// "101 celule").
std::string counted(uint64_t n, std::string_view noun) {
    // Worked cases: 1000 has lastTwo 0, giving "1000 de celule"; 119 has lastTwo 19, giving "119
    // celule"; 120 gives "120 de celule". Any n from 0 to 19 never takes "de".
    const uint64_t lastTwo = n % 100;
    const bool de = n >= 20 && (lastTwo == 0 || lastTwo >= 20);
    return std::to_string(n) + (de ? " de " : " ") + std::string(noun);
}

std::string size(uint64_t bytes) {
    // Only an exact multiple of 1 MiB is printed in MiB, so 4194304 gives "4 MiB". A value such as
    // 5000000 is not a multiple and falls through to counted(), giving "5000000 de octeti".
    if (bytes >= (1ull << 20) && bytes % (1ull << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return counted(bytes, "octeti");
}

}  // namespace

std::string cannotOpen(std::string_view path) {
    return "Fisierul " + quoted(path) + " nu poate fi deschis";
}
std::string emptyFile() { return "Fisierul este gol; nu este un registru .xlsx"; }
std::string compoundFile() {
    return "Fisierul este protejat cu parola (criptat) sau este un fisier Excel in format vechi; "
           "se pot citi doar registre .xlsx neprotejate";
}
std::string notZip() { return "Fisierul nu este un registru .xlsx (nu este un pachet ZIP)"; }
std::string damagedZip() { return "Fisierul este deteriorat: structura sa ZIP nu poate fi citita"; }
std::string outOfMemory() { return "Nu este destula memorie pentru citirea registrului"; }
// The limit is the count the entries went past, not the actual count; a limit of 10000 reads "mai
// mult de 10000 de intrari ZIP".
std::string tooManyEntries(uint64_t limit) {
    return "Registrul este refuzat ca nesigur: are mai mult de " + counted(limit, "intrari ZIP");
}
std::string duplicatePart(std::string_view name) {
    return "Registrul este refuzat ca ambiguu: are mai multe parti cu numele " + quoted(name);
}
std::string missingPart(std::string_view name) {
    return "Registrul este deteriorat: lipseste partea " + quoted(name);
}
// reason is appended as given, not through quoted(), so it is neither shortened nor sanitised.
// Package passes libzip's error text here, or a short phrase of its own.
std::string unreadablePart(std::string_view name, std::string_view reason) {
    return "Registrul este deteriorat: partea " + quoted(name) + " nu poate fi citita (" +
           std::string(reason) + ")";
}
std::string badChecksum(std::string_view name) {
    return "Registrul este deteriorat: partea " + quoted(name) + " nu trece verificarea sumei de control";
}
std::string zipEncrypted() {
    return "Registrul este criptat; se pot citi doar registre .xlsx neprotejate";
}
std::string unsupportedCompression(std::string_view name) {
    return "Registrul nu poate fi citit: partea " + quoted(name) +
           " foloseste o metoda de compresie necunoscuta";
}
// The limit is printed through size(), so 268435456 ends the sentence in "256 MiB", while a limit
// that is not a whole MiB is printed in bytes.
std::string partTooLarge(std::string_view name, uint64_t limit) {
    return "Registrul este refuzat ca nesigur: partea " + quoted(name) +
           " se dezarhiveaza la mai mult de " + size(limit);
}
std::string totalTooLarge(uint64_t limit) {
    return "Registrul este refuzat ca nesigur: partile sale se dezarhiveaza la mai mult de " +
           size(limit) + " in total";
}
// ratio is a plain multiplier over the compressed size; 100 reads "mai mult de 100 de ori marimea
// sa comprimata".
std::string ratioTooHigh(std::string_view name, uint64_t ratio) {
    return "Registrul este refuzat ca nesigur: partea " + quoted(name) +
           " se dezarhiveaza la mai mult de " + counted(ratio, "ori") +
           " marimea sa comprimata";
}
std::string notWorkbook() {
    return "Fisierul este un pachet ZIP, dar nu un registru .xlsx (nu are partea registrului)";
}
std::string doctypeRefused(std::string_view part) {
    return "Registrul este refuzat ca nesigur: partea " + quoted(part) +
           " contine o declaratie de tip de document (DTD)";
}
// detail is inserted unquoted and unshortened, and line is printed as the number given.
std::string badXml(std::string_view part, std::string_view detail, uint64_t line) {
    return "Registrul este deteriorat: partea " + quoted(part) + " nu este XML valid (linia " +
           std::to_string(line) + ": " + std::string(detail) + ")";
}
std::string notWorksheet(std::string_view part) {
    return "Registrul este deteriorat: partea " + quoted(part) + " nu este o foaie de calcul";
}
// where is inserted raw, so the caller must pass a phrase that already reads correctly after
// "Registrul nu poate fi citit:".
std::string textTooLong(std::string_view where, uint64_t limit) {
    return "Registrul nu poate fi citit: " + std::string(where) + " are un text mai lung de " +
           counted(limit, "caractere");
}
std::string tooManyCells(uint64_t limit) {
    return "Registrul este refuzat: are mai mult de " + counted(limit, "celule");
}
std::string tooDeep(std::string_view part, uint64_t limit) {
    return "Registrul este refuzat ca nesigur: partea " + quoted(part) +
           " are elemente incuibate pe mai mult de " + counted(limit, "niveluri");
}
std::string sharedPart(std::string_view part) {
    return "Registrul este deteriorat: mai multe foi se refera la partea " + quoted(part);
}
std::string badReference(std::string_view sheet, std::string_view reference) {
    return "Registrul este deteriorat: foaia " + quoted(sheet) +
           " are o referinta de celula sau de rand care nu este valida (" + quoted(reference) + ")";
}
// Only sheet and value are quoted; cell is inserted as given, as a cell reference such as B7.
std::string badNumber(std::string_view sheet, std::string_view cell, std::string_view value) {
    return "Registrul este deteriorat: in foaia " + quoted(sheet) + ", celula " + std::string(cell) +
           " contine " + quoted(value) + ", care nu este un numar";
}
std::string numberTooLarge(std::string_view sheet, std::string_view cell) {
    return "Registrul nu poate fi citit: in foaia " + quoted(sheet) + ", celula " +
           std::string(cell) + " contine un numar prea mare pentru o foaie de calcul";
}
std::string badBoolean(std::string_view sheet, std::string_view cell, std::string_view value) {
    return "Registrul este deteriorat: in foaia " + quoted(sheet) + ", celula " + std::string(cell) +
           " contine " + quoted(value) + ", care nu este o valoare logica";
}
std::string badSharedString(std::string_view sheet, std::string_view cell, std::string_view value) {
    return "Registrul este deteriorat: in foaia " + quoted(sheet) + ", celula " + std::string(cell) +
           " se refera la un text comun " + quoted(value) + " pe care registrul nu il are";
}
std::string outsideGrid(std::string_view sheet) {
    return "Registrul este deteriorat: foaia " + quoted(sheet) +
           " are celule dincolo de randul 1048576 sau de coloana XFD";
}

}  // namespace xlsx::detail::msg
