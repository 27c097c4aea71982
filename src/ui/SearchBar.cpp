/*
 * Ties a line edit to the view model's query text in both directions. An edit goes to
 * setQueryText, and queryTextChanged comes back to showQueryText, which updates the field and the
 * clear button. Clearing takes the same way round, so the view model stays the one source of the
 * text.
 */
#include "ui/SearchBar.h"

#include "library/LibraryViewModel.h"
#include "reader/ThemeIcon.h"
#include "ui/ViewStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace quarrylume {

namespace {

constexpr int PADDING = 8;
constexpr qreal CORNER_RADIUS = 8;

} // namespace

SearchBar::SearchBar(LibraryViewModel &vm, QWidget *parent)
    : QWidget(parent), m_vm(vm), m_field(new QLineEdit(this)), m_clear(new QToolButton(this))
{
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    auto *glass = new QLabel(this);
    glass->setPixmap(themeIcon({QStringLiteral("edit-find")}, QStyle::SP_FileDialogContentsView).pixmap(iconSize));

    m_field->setPlaceholderText(tr("Search text, or filter with author: title: filename: year:"));
    m_field->setFrame(false);
    // A transparent base lets the rounded background from paintEvent show through the field.
    QPalette plain = m_field->palette();
    plain.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(plain);
    m_field->installEventFilter(this);

    m_clear->setIcon(themeIcon({QStringLiteral("edit-clear")}, QStyle::SP_LineEditClearButton));
    m_clear->setAutoRaise(true);
    // Clicking the button leaves the keyboard focus where it is, so typing can go on after
    // clearing.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setAccessibleName(tr("Clear"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(PADDING, PADDING, PADDING, PADDING);
    layout->addWidget(glass);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_clear);
    setFocusProxy(m_field);

    // textEdited reports only the user's edits, not setText, so showing the view model's text does
    // not write it back.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { m_vm.setQueryText(text); });
    connect(m_clear, &QToolButton::clicked, this, &SearchBar::clearQuery);
    connect(&m_vm, &LibraryViewModel::queryTextChanged, this, &SearchBar::showQueryText);
    connect(&m_vm, &LibraryViewModel::searchFocusRequestChanged, this, [this] { setFocused(true); });
    showQueryText();
}

void SearchBar::showQueryText()
{
    const QString &query = m_vm.queryText();
    // setText moves the cursor to the end. Without this check, typing a letter in the middle of a
    // word would make the cursor jump when the change comes back.
    if (m_field->text() != query)
        m_field->setText(query);
    m_clear->setVisible(!query.isEmpty()); // spaces count as text
}

bool SearchBar::isFocused() const
{
    return m_field->hasFocus();
}

void SearchBar::setFocused(bool focused)
{
    if (focused)
        m_field->setFocus(Qt::OtherFocusReason);
    else
        m_field->clearFocus();
}

void SearchBar::clearQuery()
{
    m_vm.setQueryText(QString());
}

bool SearchBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        Q_EMIT focusedChanged(event->type() == QEvent::FocusIn);
    // The focus event is only observed; the base class lets it go on to the field, which needs it
    // for its cursor.
    return QWidget::eventFilter(watched, event);
}

void SearchBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), CORNER_RADIUS, CORNER_RADIUS);
    painter.fillPath(shape, viewstyle::secondary(*this, 0.1));
}

} // namespace quarrylume
