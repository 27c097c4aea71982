#pragma once

#include "app/AboutInfo.h"

#include <QDialog>
#include <QIcon>

class QLabel;

namespace quarrylume {

// The About window: the application icon at 256 by 256, the name, version and
// build, and the credits line. Modeless, like the desktop's About windows.
class AboutDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int ICON_SIZE = 256;

    // An empty icon leaves the icon area blank.
    AboutDialog(const AboutInfo &info, const QIcon &icon, QWidget *parent = nullptr);

    QLabel *iconLabel() const { return m_icon; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *versionLabel() const { return m_version; }
    QLabel *creditsLabel() const { return m_credits; }

private:
    QLabel *m_icon;
    QLabel *m_name;
    QLabel *m_version;
    QLabel *m_credits;
};

} // namespace quarrylume
