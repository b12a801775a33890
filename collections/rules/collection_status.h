// The state of one collection of the log, at a glance: whether it still waits
// to be posted, can never be posted (and why), was posted onto an invoice, in
// part or without one, or needs a look (the receipt's amount differs from the
// collected one, or the database left a note on the row). Plain C++; the
// window shows it as a column "stare", a colour in the row indicator and a
// line of counts (collection_status_view.h).
//
// Every row has exactly one state, by the first rule that holds:
//   1. a receipt made for another AWB (awb_ch names
//      another: two AWBs of one date that end in the
//      same 15 characters share its number)        -> Unpostable "Neimportabila: chitanta altui AWB"
//   2. no receipt (nr_ch NULL) and one the posting
//      refuses: no AWB; no amount; an amount a
//      receipt cannot hold (10^13 or more); one of
//      0 or below once rounded                     -> Unpostable "Neimportabila: fara AWB",
//                                                     "...: fara suma", "...: suma prea mare",
//                                                     "...: suma 0 sau negativa"
//   3. no receipt                                  -> NotPosted   "De importat"
//   4. receipt, val_mon_ch is not suma_ramburs rounded
//      to 2 decimals as the receipt rounds it (a
//      NULL on one side only counts as different)  -> AmountDiffers "Suma diferita"
//   5. receipt without invoice (nr_fact NULL)      -> WithoutInvoice "Importata fara factura"
//   6. receipt allocated for less than its amount  -> PartlyAllocated "Importata, nealocata integral"
//   7. receipt allocated to an invoice             -> OnInvoice   "Importata pe factura"
// Amounts are compared in cents of decimals the server rounded, never as
// binary fractions rounded again.
// Beside it, the note mark when err_ins_vek is not empty: the text then
// reads "<state>, cu nota" and the note's colour wins the row indicator.
// No state's text contains another's, so a filter on one state's text keeps
// exactly the rows of that state (a noted row included; "Neimportabila"
// keeps every reason).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {
class Query;
}

namespace collections {

enum class CollectionState { NotPosted, Unpostable, AmountDiffers, WithoutInvoice, PartlyAllocated, OnInvoice };
inline constexpr std::array kCollectionStates = {CollectionState::NotPosted,      CollectionState::Unpostable,
                                                 CollectionState::AmountDiffers,  CollectionState::WithoutInvoice,
                                                 CollectionState::PartlyAllocated, CollectionState::OnInvoice};

// Why a collection can never be posted (None for every other state).
enum class Unpostable { None, ReceiptOfAnotherAwb, NoAwb, NoAmount, AmountTooLarge, NotPositive };
inline constexpr std::array kUnpostableReasons = {Unpostable::ReceiptOfAnotherAwb, Unpostable::NoAwb,
                                                  Unpostable::NoAmount, Unpostable::AmountTooLarge,
                                                  Unpostable::NotPositive};

// What the state is made of, read from one log record.
struct CollectionFacts {
    bool hasReceipt = false;                  // nr_ch not NULL
    bool hasInvoice = false;                  // nr_fact not NULL
    std::optional<double> amount;             // suma_ramburs
    std::optional<double> receiptAmount;      // val_mon_ch
    bool hasNote = false;                     // err_ins_vek neither NULL nor ""
    bool hasAwb = true;                       // awb not NULL
    std::optional<double> roundedAmount;      // suma_ch_rotunjita: suma_ramburs rounded to 2 decimals
    std::optional<std::string> receiptAwb;    // awb_ch: the AWB the receipt was made for
    std::string awb;                          // awb
    std::optional<double> allocated;          // alocat_ch: the receipt's allocations, summed
};

struct CollectionStatus {
    CollectionState state = CollectionState::NotPosted;
    bool noted = false;
    Unpostable reason = Unpostable::None;
    bool operator==(const CollectionStatus&) const = default;
};

CollectionStatus collectionStatus(const CollectionFacts& facts);

// "De importat", "Neimportabila", "Suma diferita", "Importata fara factura",
// "Importata, nealocata integral", "Importata pe factura".
std::string_view stateText(CollectionState state);
// "fara AWB", ...: what follows "Neimportabila: ".
std::string_view reasonText(Unpostable reason);
// What a noted row adds, and the name of the note in the counts line.
inline constexpr std::string_view kNoteSuffix = ", cu nota";
inline constexpr std::string_view kNoteText = "Cu nota";
// The column's text: the state's (with ": " and the reason when it cannot be
// posted), with kNoteSuffix when noted.
std::string statusText(CollectionStatus status);
// Every status a row can have, each once: the column's texts are theirs.
const std::vector<CollectionStatus>& allStatuses();
size_t statusIndex(CollectionStatus status);

// Colours of the row indicator, 0xRRGGBB: waiting amber, never postable
// grey, amount differs violet, without invoice blue, in part teal, on
// invoice green; a note red, over any state.
uint32_t stateColor(CollectionState state);
inline constexpr uint32_t kNoteColor = 0xD02828;
uint32_t statusColor(CollectionStatus status);

// Reads the facts of the log query's records (the fields nr_ch, nr_fact,
// suma_ramburs, val_mon_ch, err_ins_vek, awb, suma_ch_rotunjita, awb_ch,
// alocat_ch, looked up once). The query must declare them (db::Error
// otherwise) and be open when facts() is called.
class StatusReader {
public:
    explicit StatusReader(const db::Query& query);
    CollectionFacts facts(size_t record) const;
    CollectionStatus status(size_t record) const { return collectionStatus(facts(record)); }
    double amount(size_t record) const;   // suma_ramburs, 0 for NULL

private:
    const db::Query& query_;
    size_t receipt_, invoice_, amount_, receiptAmount_, note_, awb_, rounded_, receiptAwb_, allocated_;
};

}  // namespace collections
