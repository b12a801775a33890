/*
 * Composes the warning shown after a take-over whose record has noted rows. It states how many of
 * how many rows have a note, then one line per note kind from the record's tipuriNota with its
 * count regrouped regionally, then an extra sentence if any kind starts with "data AWB ", and
 * finally where those rows can be seen.
 */
#include "collections/rules/takeover_notes.h"

#include <charconv>
#include <string_view>

namespace collections {

namespace {

std::string number(long long n, const regional::Settings& s) {
    return regional::formatDecimal(std::to_string(n), 0, s);
}

// "1 rand", "3 randuri", "22 de randuri": from 20 on, the last two digits
// take "de" unless they are 01 to 19.
std::string rows(long long n, const regional::Settings& s) {
    // Traces of the "de" rule: 22 gives "22 de randuri", 100 gives "100 de randuri" (the last two
    // digits are 00), 105 gives "105 randuri" (05) and 0 gives "0 randuri". A count of 1 skips
    // regional formatting, since it needs no grouping.
    if (n == 1) return "1 rand";
    const long long lastTwo = n % 100;
    const bool de = n >= 20 && (lastTwo == 0 || lastTwo >= 20);
    return number(n, s) + (de ? " de randuri" : " randuri");
}

// The database's "kind: 22" lines as "- kind: 22", the count in the
// regional form; a line of another shape as it is.
std::string kindLines(std::string_view kinds, const regional::Settings& s, bool& withoutDate) {
    // Splits on newlines and skips empty lines, so a trailing newline adds nothing. withoutDate is
    // only ever set to true, never cleared, so the caller must start it at false.
    std::string out;
    while (!kinds.empty()) {
        const size_t end = kinds.find('\n');
        std::string_view line = kinds.substr(0, end);
        kinds = end == std::string_view::npos ? std::string_view{} : kinds.substr(end + 1);
        if (line.empty()) continue;
        withoutDate = withoutDate || line.starts_with("data AWB ");
        out += "- ";
        // rfind takes the last ": ", so a kind whose text itself contains ": " still splits before
        // its count. The count must run to the end of the line: "x: 22 AWB" is copied unchanged.
        const size_t colon = line.rfind(": ");
        long long n = 0;
        const char* const last = line.data() + line.size();
        if (colon != std::string_view::npos &&
            std::from_chars(line.data() + colon + 2, last, n) == std::from_chars_result{last, std::errc{}})
            out.append(line.substr(0, colon)).append(": ").append(number(n, s));
        else
            out.append(line);
        out += '\n';
    }
    return out;
}

}  // namespace

std::string notedWarningText(const TakeoverRecord& r, const regional::Settings& s) {
    std::string out = "Fisierul Excel a fost preluat, dar " + number(r.cuNota, s) + " din " + rows(r.randuri, s) +
                      (r.cuNota == 1 ? " are nota" : " au nota");
    bool withoutDate = false;
    const std::string kinds = kindLines(r.tipuriNota, s, withoutDate);
    // With no kind lines, the sentence ends at once; otherwise a colon introduces the lines, each
    // of which already ends in a newline.
    out += kinds.empty() ? ".\n" : ":\n" + kinds;
    if (withoutDate)
        out += "Randurile fara data AWB nu pot fi importate in VEK: corectati data in fisier si preluati-l din "
               "nou, iar randurile se inlocuiesc.\n";
    out += "Randurile cu nota se vad cu un clic pe \"Cu nota\", deasupra listei, sau pe linia preluarii, sub ea.";
    return out;
}

}  // namespace collections
