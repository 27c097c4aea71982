#pragma once

#include <QModelIndex>

#include <functional>

class QAbstractItemView;

namespace quarrylume {

// Runs `act` for a click on one of the view's rows and for Return or Enter on its current row,
// so the sidebar lists work from the keyboard as well as with the mouse.
void actOnClickOrReturn(QAbstractItemView *view, std::function<void(const QModelIndex &)> act);

} // namespace quarrylume
