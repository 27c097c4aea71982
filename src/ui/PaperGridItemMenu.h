#pragma once

#include "model/Paper.h"

class QMenu;
class QMessageBox;
class QWidget;

namespace quarrylume {

class LibraryViewModel;

// The context menu of a paper card, built for the paper and the sidebar item
// of this moment: the reading toggle, "Remove from <tag>" while a user tag is
// shown, a separator and "Remove from Library" (which asks first). Each choice
// starts its view-model operation and returns; failures are the view model's
// to report. The menu deletes itself when it closes.
QMenu *makePaperCardMenu(LibraryViewModel &vm, const Paper &paper, QWidget *parent);

// Asks, window-modal over `parent`'s window, whether to remove the paper from
// the library; "Remove" removes it, "Cancel" or Escape does nothing.
QMessageBox *confirmPaperRemoval(LibraryViewModel &vm, const Paper &paper, QWidget *parent);

} // namespace quarrylume
