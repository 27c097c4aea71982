#pragma once

#include "library/SidebarItem.h"
#include "model/Paper.h"

#include <QListView>
#include <QPersistentModelIndex>

#include <optional>

namespace quarrylume {

class SidebarModel;

// The list of the sidebar. A dragged paper can be dropped on the rows that take
// papers; the row under the drag is outlined meanwhile. Drags that carry no
// paper are refused as they enter.
class SidebarListView final : public QListView {
    Q_OBJECT
public:
    SidebarListView(SidebarModel &model, QWidget *parent = nullptr);

    // The row a drag is over and would drop on; invalid when none.
    QModelIndex dropTarget() const { return m_dropTarget; }

Q_SIGNALS:
    void paperDropped(const quarrylume::Paper &paper, const quarrylume::SidebarItem &item);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The item of the row at `pos` when it takes papers.
    std::optional<SidebarItem> dropItemAt(const QPoint &pos) const;
    void setDropTarget(const QModelIndex &index);
    void scrollNear(const QPoint &pos);

    SidebarModel &m_model;
    std::optional<Paper> m_dragged; // decoded once per drag
    QPersistentModelIndex m_dropTarget;
};

} // namespace quarrylume
