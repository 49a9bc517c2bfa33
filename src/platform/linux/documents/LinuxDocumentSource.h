#pragma once

// Documents read with open(2)/read(2): the open does not block (a FIFO or device put in a
// document's place cannot hang it) and only a regular file is kept, which is then read blocking,
// so that a file system that honours the flag cannot answer "try again" for ever.

#include "platform/DocumentSource.h"

namespace platform {

class LinuxDocumentSource : public DocumentSource {
public:
    OpenedDocument open(const QByteArray& path) override;
    QByteArray documentPath(const QByteArray& path) override;
};

} // namespace platform
