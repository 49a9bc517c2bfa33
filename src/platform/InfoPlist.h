#pragma once

#include <QByteArray>
#include <QHash>
#include <optional>

namespace platform {

// The top-level string values of an application's Info.plist (XML or binary). Only a regular file
// of sane size is read, and only a property list that the parser can take without running out of
// stack or memory is parsed: anything else reads as no property list at all.
class InfoPlist {
public:
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;  // real ones are a few kilobytes

    static std::optional<InfoPlist> read(const QByteArray& path);

    // The string under key (UTF-8); nothing when the key is missing or holds something else.
    std::optional<QByteArray> string(const QByteArray& key) const;

private:
    QHash<QByteArray, QByteArray> strings_;
};

} // namespace platform
