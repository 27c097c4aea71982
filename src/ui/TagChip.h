#pragma once

#include <QString>
#include <QWidget>

class QAbstractButton;

namespace quarrylume {

// A capsule showing one tag name with a small remove button. It changes
// nothing itself: pressing the button only emits removeRequested.
class TagChip final : public QWidget {
    Q_OBJECT
public:
    explicit TagChip(const QString &label, QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    QAbstractButton *removeButton() const { return m_removeButton; }

Q_SIGNALS:
    void removeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QAbstractButton *m_removeButton;
};

} // namespace quarrylume
