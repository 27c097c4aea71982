#pragma once

#include <QToolButton>

namespace quarrylume {

class LibraryViewModel;

// "Remove Tag": a menu of the user tags of the papers currently visible that
// takes the chosen one off all of them; disabled when they carry none.
class RemoveTagMenuButton final : public QToolButton {
    Q_OBJECT
public:
    explicit RemoveTagMenuButton(LibraryViewModel &vm, QWidget *parent = nullptr);

private:
    void rebuildMenu();

    LibraryViewModel &m_vm;
};

} // namespace quarrylume
