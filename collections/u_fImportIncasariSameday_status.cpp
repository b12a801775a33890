// The state of each collection, in the window's grid: the column "stare"
// after the designed columns, the colour of each row's indicator, the note as
// the row's tooltip and the line of counts above the rows, which filters the
// grid by state. What they show, and how, is collections::installCollectionStatus's
// (status/collection_status_view.h). The take-over's status line leads to the
// noted rows (status/status_line_link.h).
#include "collections/u_fImportIncasariSameday.h"

#include "collections/status/collection_status_view.h"
#include "collections/status/status_line_link.h"
#include "grid/data_grid.h"

void TfImportIncasariSameday::createCollectionStatus() { collections::installCollectionStatus(*cxGrid1); }

void TfImportIncasariSameday::linkStatusLineToNotes() {
    auto* counts = cxGrid1->findChild<collections::StatusSummary*>(QStringLiteral("statusSummary"));
    if (counts) collections::linkStatusLineToNotes(*this, *counts);
}
