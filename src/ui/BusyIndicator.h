#pragma once

#include <QTimer>
#include <QWidget>

namespace quarrylume {

// A small spinning arc: work of unknown length is running. Spins only while shown.
class BusyIndicator final : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(int side = 16, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_side;
    int m_angle = 0;
    QTimer m_timer;
};

} // namespace quarrylume
