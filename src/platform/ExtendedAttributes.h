#pragma once

// Named extended attributes of files, as raw bytes. Names are given as macOS knows them
// ("com.apple.ResourceFork"); an implementation stores them where its file systems take them.

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace platform {

class ExtendedAttributes {
public:
    virtual ~ExtendedAttributes() = default;
    // The attribute's bytes; nothing when the file has none, it cannot be read, or it is longer
    // than maxBytes.
    virtual std::optional<QByteArray> read(const QByteArray& path, const char* name, qsizetype maxBytes) = 0;
    // False when the file system refuses it.
    virtual bool write(const QByteArray& path, const char* name, const QByteArray& value) = 0;
};

// The operating system's attributes (src/platform/linux on Linux). Usable from any thread.
ExtendedAttributes& systemAttributes();

} // namespace platform
