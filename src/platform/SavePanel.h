#pragma once

// The system's save panel: where the user wants a new file written. The panel only answers with a
// path; writing the file is the caller's business.

#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

struct SaveRequest {
    QString suggestedName; // the file name the panel proposes
    QString startFolder;   // where it opens; empty: where the system chooses
    // The file types offered, each a label and its patterns ("Text (*.txt *.TXT)"); the first is
    // chosen at the start.
    QStringList typeFilters;
    QString defaultSuffix; // added to a name typed without one
    // The window the panel belongs to: the panel stands over it, and the window has the keyboard
    // again when the panel closes. None: the panel belongs to no window.
    QWidget* parent = nullptr;
};

class SavePanel {
public:
    virtual ~SavePanel() = default;
    // Runs the panel application-modally until the user answers. The chosen path, with replacing an
    // existing file already confirmed; empty when cancelled.
    virtual QString chooseSavePath(const SaveRequest& request) = 0;
};

} // namespace platform
