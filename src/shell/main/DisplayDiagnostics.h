#pragma once

#include <QByteArray>

// Watches what the toolkit says while it sets up its window system. Once its plugin says that the
// display cannot be reached, the toolkit's own account of the failure, which blames its plugin, is
// held back, and the fatal error that ends such a start is replaced by our advice: how to run without
// a display, or how to give a display that refuses this process its key. Any other failure keeps the
// toolkit's own words; either way the start ends with 1, not with a crash. Everything else the
// toolkit says goes on to the message handler installed before.
class DisplayDiagnostics {
public:
    // Watches from here on. programName: the program as it was started, for the advice.
    explicit DisplayDiagnostics(const QByteArray& programName);
    ~DisplayDiagnostics();
    DisplayDiagnostics(const DisplayDiagnostics&) = delete;
    DisplayDiagnostics& operator=(const DisplayDiagnostics&) = delete;

    // The toolkit is set up: watching ends, and what was held back is said after all.
    void end();

private:
    bool watching_ = true;
};
