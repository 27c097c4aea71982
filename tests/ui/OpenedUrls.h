#pragma once

#include "support/UrlRecorder.h"

#include <QDesktopServices>
#include <QList>
#include <QUrl>

namespace quarrylume::testing {

// While it lives, file URLs the program asks the desktop to open are
// recorded instead of opened.
class OpenedUrls {
public:
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_recorder, "open"); }
    ~OpenedUrls() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    OpenedUrls(const OpenedUrls &) = delete;
    OpenedUrls &operator=(const OpenedUrls &) = delete;

    const QList<QUrl> &urls() const { return m_recorder.urls(); }

private:
    UrlRecorder m_recorder;
};

} // namespace quarrylume::testing
