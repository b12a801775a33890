// The state of one collection of the log, at a glance: whether it still waits
// to be posted, was posted onto an invoice or without one, or needs a look
// (the receipt's amount differs from the collected one, or the database left
// a note on the row). Plain C++; the window shows it as a column "stare", a
// colour in the row indicator and a line of counts (collection_status_view.h).
//
// Every row has exactly one state, by the first rule that holds:
//   1. no receipt (nr_ch NULL)                       -> NotPosted   "De importat"
//   2. receipt, val_mon_ch is not suma_ramburs
//      (to the cent; a NULL on one side only counts
//      as different)                                 -> AmountDiffers "Suma diferita"
//   3. receipt without invoice (nr_fact NULL)        -> WithoutInvoice "Importata fara factura"
//   4. receipt allocated to an invoice               -> OnInvoice   "Importata pe factura"
// and, beside it, the note mark when err_ins_vek is not empty: the text then
// reads "<state>, cu nota" and the note's colour wins the row indicator.
// No state's text contains another's, so a filter on one state's text keeps
// exactly the rows of that state (a noted row included).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace db {
class Query;
}

namespace collections {

enum class CollectionState { NotPosted, AmountDiffers, WithoutInvoice, OnInvoice };
inline constexpr std::array kCollectionStates = {CollectionState::NotPosted, CollectionState::AmountDiffers,
                                                 CollectionState::WithoutInvoice, CollectionState::OnInvoice};

// What the state is made of, read from one log record.
struct CollectionFacts {
    bool hasReceipt = false;               // nr_ch not NULL
    bool hasInvoice = false;               // nr_fact not NULL
    std::optional<double> amount;          // suma_ramburs
    std::optional<double> receiptAmount;   // val_mon_ch
    bool hasNote = false;                  // err_ins_vek neither NULL nor ""
};

struct CollectionStatus {
    CollectionState state = CollectionState::NotPosted;
    bool noted = false;
    bool operator==(const CollectionStatus&) const = default;
};

CollectionStatus collectionStatus(const CollectionFacts& facts);

// "De importat", "Suma diferita", "Importata fara factura", "Importata pe factura".
std::string_view stateText(CollectionState state);
// What a noted row adds, and the name of the note in the counts line.
inline constexpr std::string_view kNoteSuffix = ", cu nota";
inline constexpr std::string_view kNoteText = "Cu nota";
// The column's text: the state's, with kNoteSuffix when noted.
std::string statusText(CollectionStatus status);

// Colours of the row indicator, 0xRRGGBB: waiting amber, amount differs
// violet, without invoice blue, on invoice green; a note red, over any state.
uint32_t stateColor(CollectionState state);
inline constexpr uint32_t kNoteColor = 0xD02828;
uint32_t statusColor(CollectionStatus status);

// Reads the facts of the log query's records (the fields nr_ch, nr_fact,
// suma_ramburs, val_mon_ch, err_ins_vek, looked up once). The query must
// declare them (db::Error otherwise) and be open when facts() is called.
class StatusReader {
public:
    explicit StatusReader(const db::Query& query);
    CollectionFacts facts(size_t record) const;
    CollectionStatus status(size_t record) const { return collectionStatus(facts(record)); }
    double amount(size_t record) const;   // suma_ramburs, 0 for NULL

private:
    const db::Query& query_;
    size_t receipt_, invoice_, amount_, receiptAmount_, note_;
};

}  // namespace collections
