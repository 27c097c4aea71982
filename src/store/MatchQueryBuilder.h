#pragma once

#include <QString>

#include <optional>

// Turns what a user types into an FTS5 MATCH expression for fts_papers.
//
// Words become prefix terms ("attention" -> attention*), quoted text stays an
// exact phrase, AND/OR/NOT in any case are operators, and "NEAR(terms[, n])"
// is a proximity group in which AND/OR/NOT are ordinary words. Punctuation at
// the ends of a word is dropped; a word with inner punctuation is quoted.
namespace quarrylume::matchquery {

// The whole expression; empty when there is nothing to search.
QString buildMatchQuery(const QString &userText);

// "NEAR(" terms [", " distance] ")" from the text between a group's
// parentheses; nothing when no term is left.
std::optional<QString> buildNearGroup(const QString &inner);

// One term of a NEAR group: a non-empty phrase unchanged, else a word.
std::optional<QString> buildNearToken(const QString &match);

// The word rule: a prefix term, or nothing when no letter, mark or number is left.
std::optional<QString> buildWordTerm(const QString &word);

} // namespace quarrylume::matchquery
