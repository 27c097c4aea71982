#pragma once

#include "library/LibraryFixture.h"
#include "ui/PaperMimeData.h"

#include "PoolSettling.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quarrylume::testing {

// The dialog of type T that is up over `window`, once it is; null after 5 s.
template <typename T = QDialog>
T *waitForDialog(QWidget &window)
{
    T *found = nullptr;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            for (T *dialog : window.findChildren<T *>()) {
                if (dialog->isVisible())
                    found = dialog;
            }
            return found != nullptr;
        },
        5000));
    return found;
}

// The dialog of type T that is up over `window`, checked to carry `title`.
template <typename T = QDialog>
T *dialogTitled(QWidget &window, const QString &title)
{
    T *dialog = waitForDialog<T>(window);
    EXPECT_NE(dialog, nullptr) << "no dialog " << title.toStdString();
    if (dialog) {
        EXPECT_EQ(dialog->windowTitle(), title);
    }
    return dialog;
}

// Whether no dialog of type T is up over `window`.
template <typename T = QDialog>
bool noDialogUp(QWidget &window)
{
    for (T *dialog : window.findChildren<T *>()) {
        if (dialog->isVisible())
            return false;
    }
    return true;
}

// The visible button of `dialog` labelled `text`; null when there is none.
inline QAbstractButton *buttonLabelled(QWidget &dialog, const QString &text)
{
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
        if (button->text() == text && button->isVisible())
            return button;
    }
    return nullptr;
}

// Whether `dialog` shows `text` in a label, as plain text.
inline bool showsLabel(QWidget &dialog, const QString &text)
{
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->text() == text && label->isVisible())
            return label->textFormat() == Qt::PlainText;
    }
    return false;
}

inline bool clickButton(QWidget &dialog, const QString &text)
{
    QAbstractButton *button = buttonLabelled(dialog, text);
    EXPECT_NE(button, nullptr) << "no button " << text.toStdString();
    if (!button)
        return false;
    button->click();
    return true;
}

// Replaces the field's text as typing would (tabs included).
inline void typeInto(QLineEdit &field, const QString &text)
{
    field.selectAll();
    field.del();
    field.insert(text);
}

// A drag that enters `target` at `pos` and moves there; tells whether the
// move was accepted.
inline bool dragOver(QWidget &target, QPoint pos, const QMimeData &data)
{
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // As on screen, a move after an accepted enter is accepted unless the target refuses it.
    move.setDropAction(enter.dropAction());
    move.accept();
    QApplication::sendEvent(&target, &move);
    return move.isAccepted();
}

inline void dragLeave(QWidget &target)
{
    QDragLeaveEvent leave;
    QApplication::sendEvent(&target, &leave);
}

// Drops `data` on `target` at `pos`; tells whether the drop was accepted.
inline bool drop(QWidget &target, QPoint pos, const QMimeData &data)
{
    QDropEvent dropped(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &dropped);
    return dropped.isAccepted();
}

inline std::unique_ptr<QMimeData> undecodablePaperData()
{
    auto data = std::make_unique<QMimeData>();
    data->setData(PAPER_MIME_TYPE, QByteArrayLiteral("{\"id\": 7}"));
    return data;
}

// A library of three papers loaded into a view model, with a window to host views.
class UiLibraryTest : public LibraryFixture {
protected:
    UiLibraryTest()
    {
        store({.id = "alpha", .title = "Alpha", .year = 2020, .filepath = "/p/alpha.pdf", .tags = {"Physics", "50% & %1"}});
        store({.id = "beta", .title = "Beta", .year = 2021, .filepath = "/p/beta.pdf", .tags = {"Untagged"}});
        store({.id = "gamma", .title = "Gamma", .year = 2020, .filepath = "/p/gamma.pdf", .tags = {"Biology"}});
        vm = makeViewModel();
        finish(vm->loadPapers());
        EXPECT_TRUE(QTest::qWaitFor([&] { return vm->allTags().size() == 4; }, 5000));
        settle();
        window.resize(800, 600);
    }

    // Lets queued continuations run, and the work they start in turn, until
    // the pools stay idle: a fixed pause is too short on a loaded machine.
    void settle() { settlePools(pools, 20); }

    // The stored paper, as the list shows it.
    Paper stored(const QString &id)
    {
        const std::optional<Paper> paper = library.fetchPaper(id);
        EXPECT_TRUE(paper) << "not stored: " << id.toStdString();
        return paper.value_or(Paper{});
    }

    std::unique_ptr<LibraryViewModel> vm;
    QWidget window;
};

} // namespace quarrylume::testing
