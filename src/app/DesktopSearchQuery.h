#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quarrylume {

// Answers the desktop's search from the mirror's item store (DesktopSearchIndex),
// opened read-only for each question. Blocking: call it off the GUI thread. A
// store that is missing or cannot be read answers nothing.
class DesktopSearchQuery {
public:
    struct Item {
        QString identifier; // the paper id
        QString title;
        QStringList authorNames;
        QStringList keywords;
    };

    static constexpr int MAX_RESULTS = 50;

    // `filePath` is the store's file; `domain` the mirror's domain identifier.
    DesktopSearchQuery(QString filePath, QString domain);

    // The items in which every term occurs, ignoring case, in the title, an
    // author or a keyword; ordered by title, at most MAX_RESULTS. No terms: none.
    QStringList find(const QStringList &terms) const;
    // Those of `previous` that still match the terms, in their order.
    QStringList refine(const QStringList &previous, const QStringList &terms) const;
    // The stored items with these identifiers, in their order; unknown ones left out.
    QList<Item> items(const QStringList &identifiers) const;

    static bool matches(const Item &item, const QStringList &terms);

private:
    QList<Item> allItems() const;

    QString m_filePath;
    QString m_domain;
};

} // namespace quarrylume
