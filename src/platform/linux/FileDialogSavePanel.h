#pragma once

// The save panel as the toolkit's own file dialog, the same on every desktop; the toolkit asks
// before an existing file is replaced. Needs a QApplication.

#include "platform/SavePanel.h"

namespace platform {

class FileDialogSavePanel : public SavePanel {
public:
    QString chooseSavePath(const SaveRequest& request) override;
};

} // namespace platform
