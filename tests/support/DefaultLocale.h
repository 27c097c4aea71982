#pragma once

#include <QLocale>
#include <QString>

namespace quarrylume::testing {

// Makes `name` the default locale, the one the text rules collate with, for
// the life of the object.
class DefaultLocale {
public:
    explicit DefaultLocale(const QString &name) { QLocale::setDefault(QLocale(name)); }
    ~DefaultLocale() { QLocale::setDefault(m_previous); }
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

private:
    QLocale m_previous;
};

} // namespace quarrylume::testing
