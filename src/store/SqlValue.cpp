/*
 * Reads typed values out of a result row and turns optional values back into statement parameters.
 * The readers share one rule: a column the row lacks, which is how NULL arrives, and a column of
 * another kind both come back as nothing, so a caller cannot tell the two apart.
 */
#include "store/SqlValue.h"

namespace quarrylume {

std::optional<QString> rowText(const SqlRow &row, const QString &column)
{
    const auto it = row.constFind(column);
    if (it == row.constEnd())
        return std::nullopt;
    if (const auto *text = std::get_if<QString>(&*it))
        return *text;
    return std::nullopt;
}

std::optional<qint64> rowInteger(const SqlRow &row, const QString &column)
{
    const auto it = row.constFind(column);
    if (it == row.constEnd())
        return std::nullopt;
    if (const auto *number = std::get_if<qint64>(&*it))
        return *number;
    return std::nullopt;
}

std::optional<double> rowDouble(const SqlRow &row, const QString &column)
{
    const auto it = row.constFind(column);
    if (it == row.constEnd())
        return std::nullopt;
    if (const auto *number = std::get_if<double>(&*it))
        return *number;
    // A whole number may be stored as an integer, so a 3 read here becomes 3.0; rowInteger makes
    // no such conversion from a double.
    if (const auto *number = std::get_if<qint64>(&*it))
        return double(*number);
    return std::nullopt;
}

SqlValue optionalValue(const std::optional<QString> &text)
{
    return text ? SqlValue(*text) : SqlValue();
}

SqlValue optionalValue(const std::optional<qint64> &number)
{
    return number ? SqlValue(*number) : SqlValue();
}

} // namespace quarrylume
