#pragma once

#include <QCoroTask>
#include <QStringList>

#include <optional>

namespace quarrylume {

// Lets the user choose files and folders to import, several at once. The
// widgets layer provides the dialog; the view model only awaits the choice.
class ImportPicker {
public:
    virtual ~ImportPicker() = default;
    // The chosen paths in the dialog's order, or none when the user cancelled.
    virtual QCoro::Task<std::optional<QStringList>> choose() = 0;
};

} // namespace quarrylume
