#include "collections/rules/collection_status.h"

#include <cmath>

#include "db/db.h"

namespace collections {

namespace {

// Amounts of two decimals (the server rounded them) in whole cents.
long long cents(double a) { return std::llround(a * 100.0); }

// A receipt can hold less than 10^13; the posting refuses anything else.
constexpr double kReceiptLimit = 1e13;

size_t fieldOf(const db::Query& q, std::string_view name) {
    const int i = q.fieldIndex(name);
    if (i < 0)
        throw db::Error(q.name() + ": Field '" + std::string(name) + "' not found");
    return static_cast<size_t>(i);
}

std::optional<double> numberAt(const db::Column& c, size_t r) {
    if (c.isNull(r)) return std::nullopt;
    return c.number(r);
}

}  // namespace

namespace {

Unpostable whyUnpostable(const CollectionFacts& f) {
    if (f.hasReceipt) return f.receiptAwb && *f.receiptAwb != f.awb ? Unpostable::ReceiptOfAnotherAwb : Unpostable::None;
    if (!f.hasAwb) return Unpostable::NoAwb;
    if (!f.amount || !f.roundedAmount) return Unpostable::NoAmount;
    if (std::fabs(*f.amount) >= kReceiptLimit) return Unpostable::AmountTooLarge;
    if (cents(*f.roundedAmount) <= 0) return Unpostable::NotPositive;
    return Unpostable::None;
}

CollectionState postedState(const CollectionFacts& f) {
    if (f.roundedAmount.has_value() != f.receiptAmount.has_value() ||
        (f.roundedAmount && cents(*f.roundedAmount) != cents(*f.receiptAmount)))
        return CollectionState::AmountDiffers;
    if (!f.hasInvoice) return CollectionState::WithoutInvoice;
    if (f.receiptAmount && cents(f.allocated.value_or(0.0)) < cents(*f.receiptAmount))
        return CollectionState::PartlyAllocated;
    return CollectionState::OnInvoice;
}

}  // namespace

CollectionStatus collectionStatus(const CollectionFacts& f) {
    CollectionStatus s;
    s.noted = f.hasNote;
    s.reason = whyUnpostable(f);
    if (s.reason != Unpostable::None)
        s.state = CollectionState::Unpostable;
    else if (!f.hasReceipt)
        s.state = CollectionState::NotPosted;
    else
        s.state = postedState(f);
    return s;
}

std::string_view stateText(CollectionState state) {
    switch (state) {
    case CollectionState::NotPosted: return "De importat";
    case CollectionState::Unpostable: return "Neimportabila";
    case CollectionState::AmountDiffers: return "Suma diferita";
    case CollectionState::WithoutInvoice: return "Importata fara factura";
    case CollectionState::PartlyAllocated: return "Importata, nealocata integral";
    case CollectionState::OnInvoice: return "Importata pe factura";
    }
    return {};
}

std::string_view reasonText(Unpostable reason) {
    switch (reason) {
    case Unpostable::None: return {};
    case Unpostable::ReceiptOfAnotherAwb: return "chitanta altui AWB";
    case Unpostable::NoAwb: return "fara AWB";
    case Unpostable::NoAmount: return "fara suma";
    case Unpostable::AmountTooLarge: return "suma prea mare";
    case Unpostable::NotPositive: return "suma 0 sau negativa";
    }
    return {};
}

std::string statusText(CollectionStatus status) {
    std::string out(stateText(status.state));
    if (status.reason != Unpostable::None) out.append(": ").append(reasonText(status.reason));
    if (status.noted) out += kNoteSuffix;
    return out;
}

const std::vector<CollectionStatus>& allStatuses() {
    static const std::vector<CollectionStatus> all = [] {
        std::vector<CollectionStatus> out;
        for (bool noted : {false, true})
            for (CollectionState s : kCollectionStates) {
                if (s != CollectionState::Unpostable) {
                    out.push_back({s, noted, Unpostable::None});
                    continue;
                }
                for (Unpostable r : kUnpostableReasons) out.push_back({s, noted, r});
            }
        return out;
    }();
    return all;
}

size_t statusIndex(CollectionStatus status) {
    const auto& all = allStatuses();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == status) return i;
    return 0;
}

uint32_t stateColor(CollectionState state) {
    switch (state) {
    case CollectionState::NotPosted: return 0xF0B400;
    case CollectionState::Unpostable: return 0x8A8A8A;
    case CollectionState::AmountDiffers: return 0x9A3CC8;
    case CollectionState::WithoutInvoice: return 0x2F7FD8;
    case CollectionState::PartlyAllocated: return 0x1F9E9E;
    case CollectionState::OnInvoice: return 0x2E9E45;
    }
    return 0;
}

uint32_t statusColor(CollectionStatus status) { return status.noted ? kNoteColor : stateColor(status.state); }

StatusReader::StatusReader(const db::Query& query)
    : query_(query),
      receipt_(fieldOf(query, "nr_ch")),
      invoice_(fieldOf(query, "nr_fact")),
      amount_(fieldOf(query, "suma_ramburs")),
      receiptAmount_(fieldOf(query, "val_mon_ch")),
      note_(fieldOf(query, "err_ins_vek")),
      awb_(fieldOf(query, "awb")),
      rounded_(fieldOf(query, "suma_ch_rotunjita")),
      receiptAwb_(fieldOf(query, "awb_ch")),
      allocated_(fieldOf(query, "alocat_ch")) {}

CollectionFacts StatusReader::facts(size_t r) const {
    CollectionFacts f;
    f.hasReceipt = !query_.column(receipt_).isNull(r);
    f.hasInvoice = !query_.column(invoice_).isNull(r);
    f.amount = numberAt(query_.column(amount_), r);
    f.receiptAmount = numberAt(query_.column(receiptAmount_), r);
    const db::Column& note = query_.column(note_);
    f.hasNote = !note.isNull(r) && !note.text(r).empty();
    const db::Column& awb = query_.column(awb_);
    f.hasAwb = !awb.isNull(r);
    f.awb = std::string(awb.text(r));
    f.roundedAmount = numberAt(query_.column(rounded_), r);
    const db::Column& receiptAwb = query_.column(receiptAwb_);
    if (!receiptAwb.isNull(r)) f.receiptAwb = std::string(receiptAwb.text(r));
    f.allocated = numberAt(query_.column(allocated_), r);
    return f;
}

double StatusReader::amount(size_t r) const {
    const db::Column& c = query_.column(amount_);
    return c.isNull(r) ? 0.0 : c.number(r);
}

}  // namespace collections
