// Subject tags from the built-in keyword table.
#include "indexing/PDFIndexer.h"

#include "indexing/CompiledKeywordRule.h"
#include "model/TextRules.h"

namespace quarrylume {

namespace {

constexpr qsizetype BODY_CHARACTER_LIMIT = 8000;

// The characters ICU's pattern syntax gives a meaning outside brackets.
QString escapedForPattern(const QString &keyword)
{
    // The hyphen is absent because it is special only inside brackets: "gpt-4" stays as it is,
    // while "c++" would become "c\+\+".
    static const QString metacharacters = QStringLiteral("\\*?+[](){}^$|.");
    QString escaped;
    for (const QChar c : keyword) {
        if (metacharacters.contains(c))
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    return escaped;
}

// Recovers the keyword from its pattern: every "\b", then every backslash, removed.
QString plainKeyword(const icu::RegexPattern &pattern)
{
    // Undoes what buildKeywordRules put together, so "\bgpt-4\b" gives "gpt-4" again. This holds
    // only for keywords without a backslash of their own, since that would be removed too.
    const icu::UnicodeString source = pattern.pattern();
    QString keyword(reinterpret_cast<const QChar *>(source.getBuffer()), source.length());
    keyword.remove(QStringLiteral("\\b"));
    keyword.remove(QLatin1Char('\\'));
    return keyword;
}

// One keyword is enough here; autoTags uses this for the title, where a single mention says more
// than it does in running text.
bool matchesAny(const CompiledKeywordRule &rule, const QString &text)
{
    for (const regex::Pattern &expression : rule.expressions) {
        if (regex::finds(*expression, text))
            return true;
    }
    return false;
}

// Two different keywords of the row must occur; repeats of one do not count.
bool matchesTwo(const CompiledKeywordRule &rule, const QString &text)
{
    int matched = 0;
    for (const regex::Pattern &expression : rule.expressions) {
        if (regex::finds(*expression, text) && ++matched == 2)
            return true;
    }
    return false;
}

// A plain, case-sensitive substring test: the subjects must arrive in lower case, as autoTags
// passes them, and the table's keywords must be written in lower case. Unlike the compiled
// patterns it ignores word boundaries, so the subject "manifolds" matches the keyword "manifold".
bool subjectsContainKeyword(const QStringList &subjects, const QStringList &keywords)
{
    for (const QString &subject : subjects) {
        for (const QString &keyword : keywords) {
            if (subject.contains(keyword))
                return true;
        }
    }
    return false;
}

// Catches subjects that equal a tag's name without containing one of its keywords: "Geometry" is
// no keyword of its own row, yet as a subject it earns that tag. The whole subject must be equal,
// so "geometry of numbers" does not count here.
bool subjectsNameTag(const QStringList &subjects, const QString &tagName)
{
    const QString name = text::lowercased(tagName);
    for (const QString &subject : subjects) {
        if (text::canonicallyEqual(subject, name))
            return true;
    }
    return false;
}

} // namespace

// The row order is also the order of the tags autoTags returns. The names matter beyond this
// table: retagTags drops stored tags found among them before adding new ones, so after renaming a
// row, papers keep the old name as if it were an ordinary tag. Keywords must be in lower case,
// because they are compared with lowered subjects as plain text.
const QList<PDFIndexer::KeywordRule> &PDFIndexer::keywordRuleTable()
{
    static const QList<KeywordRule> table{
        {QStringLiteral("Logic & Foundations"),
         {QStringLiteral("mathematical logic"), QStringLiteral("set theory"), QStringLiteral("model theory"),
          QStringLiteral("recursion theory"), QStringLiteral("proof theory")}},
        {QStringLiteral("Combinatorics"),
         {QStringLiteral("combinatorics"), QStringLiteral("graph theory"), QStringLiteral("enumerative combinatorics"),
          QStringLiteral("poset"), QStringLiteral("generating function")}},
        {QStringLiteral("Number Theory"),
         {QStringLiteral("number theory"), QStringLiteral("diophantine"), QStringLiteral("modular form"),
          QStringLiteral("prime number"), QStringLiteral("zeta function"), QStringLiteral("arithmetic geometry")}},
        {QStringLiteral("Commutative Algebra"),
         {QStringLiteral("commutative algebra"), QStringLiteral("noetherian ring"), QStringLiteral("groebner basis"),
          QStringLiteral("homological algebra")}},
        {QStringLiteral("Algebraic Geometry"),
         {QStringLiteral("algebraic geometry"), QStringLiteral("algebraic variety"), QStringLiteral("scheme theory"),
          QStringLiteral("sheaf theory"), QStringLiteral("cohomology")}},
        {QStringLiteral("Linear Algebra"),
         {QStringLiteral("linear algebra"), QStringLiteral("eigenvalue"), QStringLiteral("vector space"),
          QStringLiteral("matrix theory"), QStringLiteral("inner product")}},
        {QStringLiteral("Group Theory"),
         {QStringLiteral("group theory"), QStringLiteral("sylow theorem"), QStringLiteral("lie group"),
          QStringLiteral("abelian group"), QStringLiteral("representation theory")}},
        {QStringLiteral("Analysis"),
         {QStringLiteral("real analysis"), QStringLiteral("complex analysis"), QStringLiteral("measure theory"),
          QStringLiteral("holomorphic"), QStringLiteral("functional analysis"), QStringLiteral("banach space")}},
        {QStringLiteral("Differential Equations"),
         {QStringLiteral("differential equation"), QStringLiteral("pde"), QStringLiteral("ode"),
          QStringLiteral("boundary value problem"), QStringLiteral("laplacian")}},
        {QStringLiteral("Geometry"),
         {QStringLiteral("differential geometry"), QStringLiteral("riemannian"), QStringLiteral("manifold"),
          QStringLiteral("symplectic"), QStringLiteral("convex geometry")}},
        {QStringLiteral("Topology"),
         {QStringLiteral("topology"), QStringLiteral("homeomorphism"), QStringLiteral("homotopy"),
          QStringLiteral("fundamental group"), QStringLiteral("knot theory"), QStringLiteral("compactness")}},
        {QStringLiteral("Probability & Statistics"),
         {QStringLiteral("probability theory"), QStringLiteral("stochastic"), QStringLiteral("statistics"),
          QStringLiteral("bayesian"), QStringLiteral("markov chain"), QStringLiteral("random variable")}},
        {QStringLiteral("Computer Science"),
         {QStringLiteral("computer science"), QStringLiteral("algorithms"), QStringLiteral("computational complexity"),
          QStringLiteral("data structures"), QStringLiteral("cryptography")}},
        {QStringLiteral("AI & Machine Learning"),
         {QStringLiteral("machine learning"), QStringLiteral("neural network"), QStringLiteral("artificial intelligence"),
          QStringLiteral("deep learning"), QStringLiteral("reinforcement learning")}},
        {QStringLiteral("Transformer Models"),
         {QStringLiteral("transformer model"), QStringLiteral("attention mechanism"), QStringLiteral("self-attention"),
          QStringLiteral("bert"), QStringLiteral("gpt-4"), QStringLiteral("llama")}},
        {QStringLiteral("Large Language Models"),
         {QStringLiteral("large language model"), QStringLiteral("llm"), QStringLiteral("rlhf"),
          QStringLiteral("prompt engineering"), QStringLiteral("chain-of-thought")}},
    };
    return table;
}

std::vector<CompiledKeywordRule> PDFIndexer::buildKeywordRules()
{
    std::vector<CompiledKeywordRule> rules;
    for (const KeywordRule &row : keywordRuleTable()) {
        CompiledKeywordRule rule{row.tagName, {}};
        // The "\b" on both sides makes a keyword match as whole words only, which short ones
        // depend on: "ode" is found in "an ode solver" but not in "model".
        for (const QString &keyword : row.keywords) {
            // A keyword whose pattern does not compile is left out of its row.
            if (regex::Pattern expression = regex::compileCaseInsensitive(
                    QStringLiteral("\\b") + escapedForPattern(keyword) + QStringLiteral("\\b")))
                rule.expressions.push_back(std::move(expression));
        }
        // The row is added even if no pattern compiled, so its tag can still be given through a
        // subject that equals its name.
        rules.push_back(std::move(rule));
    }
    return rules;
}

const std::vector<CompiledKeywordRule> &PDFIndexer::compiledKeywordRules()
{
    // Compiled on the first call and kept until the program ends. The language guarantees that
    // concurrent first calls initialise a local static just once, and the returned reference stays
    // valid.
    static const std::vector<CompiledKeywordRule> rules = buildKeywordRules();
    return rules;
}

const QSet<QString> &PDFIndexer::keywordRuleNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> result;
        for (const KeywordRule &row : keywordRuleTable())
            result.insert(row.tagName);
        return result;
    }();
    return names;
}

// Built from the compiled rules and not from the table, so a keyword left out there is missing
// here as well. Both lists also have the same rows in the same positions, which autoTags needs
// because it uses one row number for both.
const QList<PDFIndexer::KeywordRule> &PDFIndexer::keywordRuleKeywords()
{
    static const QList<KeywordRule> keywords = [] {
        QList<KeywordRule> result;
        for (const CompiledKeywordRule &rule : compiledKeywordRules()) {
            KeywordRule row{rule.tagName, {}};
            for (const regex::Pattern &expression : rule.expressions)
                row.keywords.append(plainKeyword(*expression));
            result.append(row);
        }
        return result;
    }();
    return keywords;
}

// Gives a row its tag as soon as one of three tests succeeds: a subject matches, the title holds
// one keyword, or the start of the body holds two different ones. A title "Graph Theory Notes" is
// enough for Combinatorics, while a body that mentions only "eigenvalue" does not earn Linear
// Algebra until, say, "inner product" occurs too.
QStringList PDFIndexer::autoTags(const QString &title, const QString &body, const QStringList &subjects)
{
    const std::vector<CompiledKeywordRule> &rules = compiledKeywordRules();
    const QList<KeywordRule> &plainRules = keywordRuleKeywords();
    // One mark per row, shared by the three passes: a row that is already marked is not searched
    // again, and no pass clears a mark.
    std::vector<bool> tagged(rules.size(), false);

    // Without subjects, as when retagTags finds no ISBN or no book for it, the title and body
    // decide alone.
    if (!subjects.isEmpty()) {
        QStringList lowered;
        for (const QString &subject : subjects)
            lowered.append(text::lowercased(subject));
        for (size_t row = 0; row < rules.size(); ++row) {
            tagged[row] = subjectsContainKeyword(lowered, plainRules[qsizetype(row)].keywords)
                || subjectsNameTag(lowered, rules[row].tagName);
        }
    }

    const QString loweredTitle = text::lowercased(title);
    for (size_t row = 0; row < rules.size(); ++row) {
        if (!tagged[row])
            tagged[row] = matchesAny(rules[row], loweredTitle);
    }

    // The body is cut before it is lowered, so the limit applies to the original text and the rest
    // of a long body costs no lowering or matching.
    const QString loweredBody = text::lowercased(text::leadingCharacters(body, BODY_CHARACTER_LIMIT));
    for (size_t row = 0; row < rules.size(); ++row) {
        if (!tagged[row])
            tagged[row] = matchesTwo(rules[row], loweredBody);
    }

    // Collected in a separate pass so the tags follow the table's order, whichever test marked
    // them, and each name appears once. The list is empty when no row matched; retagTags handles
    // that case by adding its own tag.
    QStringList tags;
    for (size_t row = 0; row < rules.size(); ++row) {
        if (tagged[row])
            tags.append(rules[row].tagName);
    }
    return tags;
}

} // namespace quarrylume
