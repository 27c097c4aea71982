#include "model/ApplicationSettings.h"

#include <QString>

namespace quarrylume {

std::unique_ptr<QSettings> applicationSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QString(),
                                       QStringLiteral("Quarrylume"));
}

} // namespace quarrylume
