#pragma once

class QLayout;

namespace quarrylume {

// Takes every item out of `layout`; its widgets are hidden at once and deleted
// on the next turn of the event loop, since the click of one of them may be
// what is being handled.
void clearLayoutLater(QLayout &layout);

} // namespace quarrylume
