#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace quarrylume {

// Process-wide signal that a bookmark was added; readers reload the bookmarks
// of the paper it names. Main thread only.
class BookmarkEvents : public QObject {
    Q_OBJECT
public:
    struct Change {
        QString paperId;
        QUuid id; // fresh per addition, so two additions differ

        friend bool operator==(const Change &a, const Change &b);
    };

    static BookmarkEvents &shared();

    const std::optional<Change> &lastChange() const { return m_lastChange; }
    // Notifies only when the value differs from the stored one.
    void setLastChange(const std::optional<Change> &change);

Q_SIGNALS:
    void lastChangeChanged();

private:
    std::optional<Change> m_lastChange;
};

} // namespace quarrylume
