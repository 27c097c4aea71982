/*
 * Formats each error once, while constructing it, so what() only hands out stored text.
 */
#include "model/Error.h"

namespace quarrylume {

// m_what is declared last, so fullDescription() reads members already set.
Error::Error(QString domain, qint64 code, QString message)
    : m_domain(std::move(domain)), m_code(code), m_message(std::move(message)),
      m_what(fullDescription().toStdString())
{
}

QString Error::fullDescription() const
{
    // One arg() call fills all places at once, so a %1 inside the message stays as it is.
    return QStringLiteral("Error Domain=%1 Code=%2 \"%3\"")
        .arg(m_domain, QString::number(m_code), m_message);
}

Cancelled::Cancelled()
    : Error(QStringLiteral("Quarrylume.Cancelled"), 1, QStringLiteral("The operation was cancelled."))
{
}

} // namespace quarrylume
