#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace quarrylume {

// One item of the system search index: a paper as the desktop search sees it.
struct SearchIndexItem {
    QString uniqueIdentifier; // the paper id
    QString domainIdentifier;
    QString contentType; // "application/pdf"
    QString title;
    QStringList authorNames;
    QStringList keywords;
    std::optional<QString> contentDescription;
    std::optional<QDateTime> contentCreationDate;

    friend bool operator==(const SearchIndexItem &, const SearchIndexItem &) = default;
};

} // namespace quarrylume
