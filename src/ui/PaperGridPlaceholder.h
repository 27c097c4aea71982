#pragma once

#include <QWidget>

class QLabel;

namespace quarrylume {

class BusyIndicator;
class PlaceholderSymbol;

// What a grid shows instead of cards: a busy indicator with a label, or a
// symbol with a title and a description ("nothing here"). Centred
// horizontally, 80 pixels below the top.
class PaperGridPlaceholder final : public QWidget {
    Q_OBJECT
public:
    static constexpr int TOP_SPACE = 80;

    explicit PaperGridPlaceholder(QWidget *parent = nullptr);

    void showProgress(const QString &label);
    // Texts are shown as plain text.
    void showUnavailable(const QString &title, const QString &description);

    bool showsProgress() const;
    QString title() const;
    QString description() const;

private:
    BusyIndicator *m_progress;
    PlaceholderSymbol *m_symbol;
    QLabel *m_title;
    QLabel *m_description;
};

} // namespace quarrylume
