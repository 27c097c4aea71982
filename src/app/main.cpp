// Until the library window exists, the application opens (or creates and
// migrates) the library and reports what it holds.
#include "model/Console.h"
#include "store/DatabaseManager.h"
#include "store/SqlValue.h"

#include <QCoreApplication>

using namespace quarrylume;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quarrylume"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUARRYLUME_VERSION));

    DatabaseManager &db = DatabaseManager::shared();
    if (!db.isOpen())
        return 1;
    const SqlRows rows = db.query(QStringLiteral("SELECT COUNT(*) AS n FROM papers"));
    const qint64 papers = rows.empty() ? 0 : rowInteger(rows.front(), QStringLiteral("n")).value_or(0);
    printLine(QStringLiteral("Quarrylume %1: library %2 holds %3 papers.")
                  .arg(QCoreApplication::applicationVersion(), db.dbPath(), QString::number(papers)));
    return 0;
}
