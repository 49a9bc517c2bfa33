#pragma once

// Documents read with open(2)/read(2), non-blocking from the open to the last read: a FIFO or
// device put in a document's place cannot hang the open, only a regular file is kept, and a
// regular file that has no data yet (tracefs's trace_pipe) answers "try again" instead of holding
// read(2) for ever. Disk files ignore the flag.

#include "platform/DocumentSource.h"

namespace platform {

class LinuxDocumentSource : public DocumentSource {
public:
    OpenedDocument open(const QByteArray& path) override;
    QByteArray documentPath(const QByteArray& path) override;
};

} // namespace platform
