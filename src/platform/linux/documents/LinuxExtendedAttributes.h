#pragma once

// Extended attributes with getxattr(2)/setxattr(2). Linux file systems take only names with a
// namespace: what macOS calls "com.apple.X" is kept as "user.com.apple.X".

#include "platform/ExtendedAttributes.h"

namespace platform {

class LinuxExtendedAttributes : public ExtendedAttributes {
public:
    std::optional<QByteArray> read(const QByteArray& path, const char* name, qsizetype maxBytes) override;
    bool write(const QByteArray& path, const char* name, const QByteArray& value) override;
};

} // namespace platform
