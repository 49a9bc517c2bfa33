#pragma once

namespace platform {

// Past the file-size limit (ulimit -f) the system stops a process with SIGXFSZ: a save at quit, or
// the copy of the document icons at start, would end the run there and leave its files half made.
// With the signal caught by a handler that does nothing, the write fails with EFBIG ("File too
// large") instead, and is told like any failed write. A caught signal is back to its default in the
// programs this one starts (an ignored one would stay ignored), so they are left as they were.
void failWritesPastTheFileSizeLimit();

} // namespace platform
