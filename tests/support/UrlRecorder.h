#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace quarrylume::testing {

// Records the URLs handed to its `open` slot: install it as the desktop's URL
// handler of a scheme (QDesktopServices::setUrlHandler) to see what the
// program asks the desktop to open.
class UrlRecorder final : public QObject {
    Q_OBJECT
public:
    const QList<QUrl> &urls() const { return m_urls; }

public Q_SLOTS:
    void open(const QUrl &url) { m_urls.append(url); }

private:
    QList<QUrl> m_urls;
};

} // namespace quarrylume::testing
