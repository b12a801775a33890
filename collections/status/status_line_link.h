// The take-over's status line under the grid as a way to the rows it noted:
// while the last take-over's rows drew notes (the window's takeoverNoted()),
// a click on the line chooses "Cu nota" in the line of counts, so the grid
// shows the noted rows, those without a readable AWB date among them.
#pragma once

class TfImportIncasariSameday;

namespace collections {

class StatusSummary;

// Links the window's LabelPreluare to the counts line; both live as long as
// the window.
void linkStatusLineToNotes(TfImportIncasariSameday& window, StatusSummary& counts);

}  // namespace collections
