/*
 * Gives mouse and keyboard one shared action on an item view: a signal connection handles clicks,
 * and an event filter handles the keys.
 */
#include "reader/RowActivation.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>

namespace quarrylume {

namespace {

class ReturnKeyFilter : public QObject {
public:
    ReturnKeyFilter(QAbstractItemView *view, std::function<void(const QModelIndex &)> act)
        : QObject(view), m_view(view), m_act(std::move(act))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_view || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad's Enter carries KeypadModifier, so it is dropped before requiring no
        // modifiers.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const QModelIndex current = m_view->currentIndex();
        if (!returnKey || modifiers != Qt::NoModifier || !current.isValid())
            return false;
        m_act(current);
        // Consumes the key, so the view does not handle it too.
        return true;
    }

private:
    QAbstractItemView *m_view;
    std::function<void(const QModelIndex &)> m_act;
};

} // namespace

void actOnClickOrReturn(QAbstractItemView *view, std::function<void(const QModelIndex &)> act)
{
    // Copies the callback here before the next line moves it.
    QObject::connect(view, &QAbstractItemView::clicked, view, act);
    view->installEventFilter(new ReturnKeyFilter(view, std::move(act)));
}

} // namespace quarrylume
