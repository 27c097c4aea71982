#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace quarrylume {

// What an empty sidebar tab shows at its top: an icon, a title and an optional description.
class ReaderPlaceholder : public QWidget {
    Q_OBJECT
public:
    ReaderPlaceholder(const QStringList &iconNames, const QString &title, const std::optional<QString> &description,
                      QWidget *parent = nullptr);

    QString title() const { return m_title; }
    std::optional<QString> description() const { return m_description; }

private:
    QString m_title;
    std::optional<QString> m_description;
};

} // namespace quarrylume
