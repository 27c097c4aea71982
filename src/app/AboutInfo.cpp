/*
 * Fills an AboutInfo from compile-time texts: current() passes on the version and build macros
 * that are defined, and fromBuild() puts a default in place of each missing one through textOr().
 */
#include "app/AboutInfo.h"

#include <QCoreApplication>

namespace quarrylume {

namespace {

QString textOr(const char *text, const char *fallback)
{
    // fromUtf8 turns a null pointer into a null QString, which counts as empty, so null and ""
    // both take the fallback.
    const QString value = QString::fromUtf8(text);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

AboutInfo AboutInfo::fromBuild(const char *version, const char *build)
{
    return AboutInfo{
        .name = QStringLiteral("Quarrylume"),
        .version = textOr(version, "1.0"),
        .build = textOr(build, "1"),
        .credits = QCoreApplication::translate("quarrylume::AboutInfo",
                                               "A fast, native PDF library and reader for researchers."),
    };
}

AboutInfo AboutInfo::current()
{
#if defined(QUARRYLUME_VERSION) && defined(QUARRYLUME_BUILD)
    return fromBuild(QUARRYLUME_VERSION, QUARRYLUME_BUILD);
#elif defined(QUARRYLUME_VERSION)
    return fromBuild(QUARRYLUME_VERSION, nullptr);
#else
    return fromBuild(nullptr, nullptr);
#endif
}

} // namespace quarrylume
