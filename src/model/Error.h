#pragma once

#include <QString>

#include <exception>
#include <string>

namespace quarrylume {

// The one error type of the program: a domain, a numeric code and a message,
// thrown as an exception.
class Error : public std::exception {
public:
    Error(QString domain, qint64 code, QString message);

    const QString &domain() const { return m_domain; }
    qint64 code() const { return m_code; }
    // The user-facing text (the message).
    const QString &description() const { return m_message; }
    // The complete printed form of the error value, for log lines.
    QString fullDescription() const;

    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_domain;
    qint64 m_code;
    QString m_message;
    std::string m_what;
};

// Thrown by cooperative work that saw its stop token requested.
class Cancelled : public Error {
public:
    Cancelled();
};

} // namespace quarrylume
