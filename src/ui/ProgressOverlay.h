#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QPropertyAnimation;

namespace quarrylume {

class LibraryViewModel;

// The floating box of a running import or re-tag: 320 wide, rounded, with a
// soft shadow, kept at the bottom centre of its parent and sliding in from the
// bottom edge while its flag is on.
class ProgressOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int WIDTH = 320;
    static constexpr int BOTTOM_GAP = 40;

    // Shows the box while it is wanted; slides it in or out.
    void setWanted(bool wanted);
    bool isWanted() const { return m_wanted; }
    // Keeps the box at the bottom centre of its parent.
    void place();

protected:
    explicit ProgressOverlay(QWidget *parent);
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Secondary text in `font`.
    static QLabel *captionLabel(QWidget *parent, const QFont &font);
    static QLabel *headlineLabel(const QString &text, QWidget *parent);
    static QProgressBar *progressBar(QWidget *parent);

private:
    QPoint restingPlace() const;

    bool m_wanted = false;
    QPropertyAnimation *m_slide;
};

// "Indexing Library..." with counts, estimate, progress, status and Cancel.
class ImportProgressPanel final : public ProgressOverlay {
    Q_OBJECT
public:
    ImportProgressPanel(LibraryViewModel &vm, QWidget *parent);

    QLabel *countLabel() const { return m_count; }
    QLabel *estimateLabel() const { return m_estimate; }
    QLabel *statusLabel() const { return m_status; }
    QPushButton *cancelButton() const { return m_cancel; }
    QProgressBar *bar() const { return m_bar; }

private:
    void showState();

    QPointer<LibraryViewModel> m_vm;
    QLabel *m_count;
    QLabel *m_estimate;
    QProgressBar *m_bar;
    QLabel *m_status;
    QPushButton *m_cancel;
};

// "Retagging Library..." with counts and progress.
class RetagProgressPanel final : public ProgressOverlay {
    Q_OBJECT
public:
    RetagProgressPanel(LibraryViewModel &vm, QWidget *parent);

    QLabel *countLabel() const { return m_count; }
    QProgressBar *bar() const { return m_bar; }

private:
    void showState();

    QPointer<LibraryViewModel> m_vm;
    QLabel *m_count;
    QProgressBar *m_bar;
};

} // namespace quarrylume
