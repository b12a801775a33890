/*
 * Implements the collection state rules. collectionStatus picks the state of the first rule that
 * holds; the text and colour functions map a state, plus the note mark, to what the window shows.
 * StatusReader looks up its five fields by name once, in its constructor, and reads the facts of
 * one record from the query.
 */
#include "collections/rules/collection_status.h"

#include <cmath>

#include "db/db.h"

namespace collections {

namespace {

// Compares amounts as whole cents: 10.004 and 10.001 both give 1000 and count as equal, while
// 10.00 and 10.01 differ.
bool sameCents(double a, double b) { return std::llround(a * 100.0) == std::llround(b * 100.0); }

size_t fieldOf(const db::Query& q, std::string_view name) {
    const int i = q.fieldIndex(name);
    // A missing field fails the constructor, with the query's name and the field's name in the
    // message.
    if (i < 0)
        throw db::Error(q.name() + ": Field '" + std::string(name) + "' not found");
    return static_cast<size_t>(i);
}

std::optional<double> numberAt(const db::Column& c, size_t r) {
    // NULL becomes nullopt rather than 0, so collectionStatus can tell a missing amount from a
    // zero one.
    if (c.isNull(r)) return std::nullopt;
    return c.number(r);
}

}  // namespace

CollectionStatus collectionStatus(const CollectionFacts& f) {
    CollectionStatus s;
    s.noted = f.hasNote;
    // The tests run in rule order. Both amounts NULL counts as equal and passes on to the invoice
    // test; a NULL on one side only gives AmountDiffers.
    if (!f.hasReceipt)
        s.state = CollectionState::NotPosted;
    else if (f.amount.has_value() != f.receiptAmount.has_value() ||
             (f.amount && !sameCents(*f.amount, *f.receiptAmount)))
        s.state = CollectionState::AmountDiffers;
    else if (!f.hasInvoice)
        s.state = CollectionState::WithoutInvoice;
    else
        s.state = CollectionState::OnInvoice;
    return s;
}

std::string_view stateText(CollectionState state) {
    switch (state) {
    case CollectionState::NotPosted: return "De importat";
    case CollectionState::AmountDiffers: return "Suma diferita";
    case CollectionState::WithoutInvoice: return "Importata fara factura";
    case CollectionState::OnInvoice: return "Importata pe factura";
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

std::string statusText(CollectionStatus status) {
    std::string out(stateText(status.state));
    if (status.noted) out += kNoteSuffix;
    return out;
}

uint32_t stateColor(CollectionState state) {
    switch (state) {
    case CollectionState::NotPosted: return 0xF0B400;
    case CollectionState::AmountDiffers: return 0x9A3CC8;
    case CollectionState::WithoutInvoice: return 0x2F7FD8;
    case CollectionState::OnInvoice: return 0x2E9E45;
    }
    // Reached only for a value outside the four enumerators.
    return 0;
}

uint32_t statusColor(CollectionStatus status) { return status.noted ? kNoteColor : stateColor(status.state); }

StatusReader::StatusReader(const db::Query& query)
    : query_(query),
      receipt_(fieldOf(query, "nr_ch")),
      invoice_(fieldOf(query, "nr_fact")),
      amount_(fieldOf(query, "suma_ramburs")),
      receiptAmount_(fieldOf(query, "val_mon_ch")),
      note_(fieldOf(query, "err_ins_vek")) {}

CollectionFacts StatusReader::facts(size_t r) const {
    CollectionFacts f;
    f.hasReceipt = !query_.column(receipt_).isNull(r);
    f.hasInvoice = !query_.column(invoice_).isNull(r);
    f.amount = numberAt(query_.column(amount_), r);
    f.receiptAmount = numberAt(query_.column(receiptAmount_), r);
    const db::Column& note = query_.column(note_);
    // A note made of empty text does not mark the row.
    f.hasNote = !note.isNull(r) && !note.text(r).empty();
    return f;
}

double StatusReader::amount(size_t r) const {
    const db::Column& c = query_.column(amount_);
    // NULL reads as 0, so the amount can be added up without a test.
    return c.isNull(r) ? 0.0 : c.number(r);
}

}  // namespace collections
