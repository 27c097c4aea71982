#pragma once

#include "library/ImportPicker.h"

#include <QPointer>
#include <QWidget>

namespace quarrylume {

// Asks through an ImportPickerDialog, window-modal over `parent`, without
// blocking the event loop while it is open.
class DialogImportPicker final : public ImportPicker {
public:
    explicit DialogImportPicker(QWidget *parent);

    QCoro::Task<std::optional<QStringList>> choose() override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace quarrylume
