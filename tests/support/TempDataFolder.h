#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace quarrylume::testing {

// A fresh application data folder for one test, removed afterwards.
class TempDataFolder {
public:
    TempDataFolder() : m_path(m_dir.path() + QStringLiteral("/Quarrylume")) {}
    // The application's data folder (where library.db and covers/ go).
    const QString &path() const { return m_path; }
    // A scratch folder beside it, for input files.
    QString scratch() const { return m_dir.path(); }

    // Puts a file where the data folder should be, so that nothing can be
    // opened or created in it.
    bool blockWithAFile() const
    {
        QFile blocker(m_path);
        return QDir().mkpath(scratch()) && blocker.open(QIODevice::WriteOnly);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace quarrylume::testing
