#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace quarrylume {

// A statement parameter or result value. std::monostate is SQL NULL (absent).
using SqlValue = std::variant<std::monostate, QString, qint64, double, QByteArray>;
// Parameter i is bound to the (i + 1)-th "?" of the statement.
using SqlParams = std::vector<SqlValue>;
// A result row by column name; a NULL column has no entry.
using SqlRow = QHash<QString, SqlValue>;
using SqlRows = std::vector<SqlRow>;

// The value of `column` when it has that kind, else nothing.
std::optional<QString> rowText(const SqlRow &row, const QString &column);
std::optional<qint64> rowInteger(const SqlRow &row, const QString &column);
std::optional<double> rowDouble(const SqlRow &row, const QString &column);

// Text parameter that binds as NULL when absent.
SqlValue optionalValue(const std::optional<QString> &text);
SqlValue optionalValue(const std::optional<qint64> &number);

} // namespace quarrylume
