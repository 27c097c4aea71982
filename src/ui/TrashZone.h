#pragma once

#include <QWidget>

namespace quarrylume {

class LibraryViewModel;

// "Remove from Library" at the foot of the sidebar: dropping a paper here asks
// to remove it (the window's "Remove from Library?" alert does the removal).
// A drag of a paper over the zone sets the view model's trashTargeted, which
// outlines the zone in red.
class TrashZone final : public QWidget {
    Q_OBJECT
public:
    explicit TrashZone(LibraryViewModel &vm, QWidget *parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    LibraryViewModel &m_vm;
};

} // namespace quarrylume
