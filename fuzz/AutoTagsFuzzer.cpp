// autoTags on any title, body and subjects: categories of the keyword table
// only, each once, in table order.
//
// Input layout (UTF-8): the first line is the title, the second the subjects
// separated by '|', the rest the body.
#include "FuzzSupport.h"

#include "indexing/PDFIndexer.h"

namespace {

using namespace quarrylume;

struct TagInput {
    QString title;
    QString body;
    QStringList subjects;
};

TagInput split(const QString &text)
{
    const qsizetype titleEnd = text.indexOf(u'\n');
    if (titleEnd < 0)
        return {text, QString(), {}};
    const qsizetype subjectsEnd = text.indexOf(u'\n', titleEnd + 1);
    const QString subjects = text.mid(titleEnd + 1, subjectsEnd < 0 ? -1 : subjectsEnd - titleEnd - 1);
    return {text.left(titleEnd), subjectsEnd < 0 ? QString() : text.mid(subjectsEnd + 1),
            subjects.isEmpty() ? QStringList() : subjects.split(u'|')};
}

void checkTags(const TagInput &input)
{
    const QStringList tags = PDFIndexer::autoTags(input.title, input.body, input.subjects);
    const QList<PDFIndexer::KeywordRule> &table = PDFIndexer::keywordRuleTable();
    qsizetype row = 0;
    for (const QString &tag : tags) {
        while (row < table.size() && table[row].tagName != tag)
            ++row;
        fuzzing::check(row < table.size(), "a tag outside the table, repeated or out of table order",
                       QStringLiteral("title: %1\ntags: %2").arg(input.title, tags.join(u',')));
        ++row;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkTags(split(fuzzing::utf8Text(data, size)));
    return 0;
}
