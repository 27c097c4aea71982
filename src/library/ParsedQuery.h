#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quarrylume {

// The search field's text split into free text for the full-text search and the
// field filters (title:, author:/authors:, filename:/file:, year:) that narrow
// the listed papers. Parsing is pure and never fails.
struct ParsedQuery {
    QString fullText{}; // unrecognised terms joined by one space; may be empty
    std::optional<QString> title{};
    std::optional<QString> author{};
    std::optional<QString> filename{};
    std::optional<qint64> year{}; // absent when the last year: value is not an integer

    static ParsedQuery parse(const QString &text);
    // Whitespace-separated tokens; quoted runs (", “ or ”) stay one token, with
    // every quote written as a plain ".
    static QStringList tokenize(const QString &text);

    bool hasFilters() const { return title || author || filename || year; }

    friend bool operator==(const ParsedQuery &a, const ParsedQuery &b);
};

} // namespace quarrylume
