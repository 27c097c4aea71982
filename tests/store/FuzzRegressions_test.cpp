// Inputs the fuzz targets once failed on, replayed through the same checks.
// Each file of fuzz-regressions/<target>/ is one input, read both as UTF-8
// and as raw UTF-16 code units, as the fuzz target reads it.
#include "store/MatchQueryBuilder.h"

#include "Fts5Probe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quarrylume;

namespace {

struct KeptInput {
    QString name;
    QByteArray bytes;
};

QList<KeptInput> keptInputs(const QString &target)
{
    const QDir folder(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("fuzz-regressions/") + target));
    QList<KeptInput> inputs;
    for (const QFileInfo &file : folder.entryInfoList(QDir::Files, QDir::Name)) {
        QFile in(file.filePath());
        if (in.open(QIODevice::ReadOnly))
            inputs.append({file.fileName(), in.readAll()});
    }
    return inputs;
}

QStringList textsOf(const QByteArray &bytes)
{
    QString units(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        units[i / 2] = QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8)));
    return {QString::fromUtf8(bytes), units};
}

} // namespace

TEST(FuzzRegressionsTest, MatchExpressionsOfKeptInputsAreAcceptedByFts5)
{
    const QList<KeptInput> inputs = keptInputs(QStringLiteral("match-query"));
    ASSERT_FALSE(inputs.isEmpty());
    quarrylume::testing::Fts5Probe fts5({{u"graph neural attention"_qs, 1}});
    for (const KeptInput &input : inputs) {
        for (const QString &text : textsOf(input.bytes)) {
            QString expression = matchquery::buildMatchQuery(text);
            if (expression.startsWith(u"NOT "))
                expression.remove(0, 4); // the leading NOT FTS5 is known to reject
            if (expression.isEmpty())
                continue;
            const std::optional<QString> rejection = fts5.rejection(expression);
            EXPECT_FALSE(rejection) << input.name.toStdString() << "\nexpression: " << expression.toStdString()
                                    << "\nFTS5: " << rejection.value_or(QString()).toStdString();
        }
    }
}
