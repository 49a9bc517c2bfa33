#pragma once

#include <QByteArray>
#include <optional>

namespace platform {

// The top-level string values of an application's Info.plist (XML or binary) that this program
// reads, one accessor each. Only a regular file of sane size is read, and only a property list
// that the parser can take quickly and without running out of stack or memory is parsed
// (InfoPlistGuards.h): anything else reads as no property list at all.
//
// Each file is parsed once per run, however many bundles are installed: the catalogue, the launcher,
// the running test and the icon all ask for the same bundles, and a later read of the same unchanged
// file answers from memory (a file changed in the last seconds is read again and compared by
// content, never parsed twice). Safe to call from any thread.
class InfoPlist {
public:
    // Real ones are a few tens of kilobytes with a few thousand elements and a handful of entities;
    // the parser's time grows with elements and with the square of the entities.
    static constexpr qint64 kMaxBytes = 256 * 1024;
    static constexpr qint64 kMaxXmlMarkup = 16 * 1024;  // "<" in an XML one
    static constexpr qint64 kMaxXmlEntities = 4 * 1024; // "&" in an XML one
    // Arrays and dictionaries in one another, the top dictionary counting as one; real ones nest
    // a handful deep.
    static constexpr int kMaxDepth = 64;
    // What the parser's tree of a binary one may take: its strings, keys and data, and kNodeBytes
    // for each value (the parser's records of it, as measured), all counted again for every
    // reference to a shared one. Real ones take a few hundred kilobytes at most.
    static constexpr quint64 kMaxTreeBytes = 1024 * 1024;
    static constexpr quint64 kNodeBytes = 96;

    static std::optional<InfoPlist> read(const QByteArray& path);

    // The string under each key read (UTF-8); nothing when the key is missing or holds something
    // else. "Adobe Product Version", "CFBundleVersion", "CFBundleExecutable", "CFBundleIconFile":
    const std::optional<QByteArray>& productVersion() const { return productVersion_; }
    const std::optional<QByteArray>& bundleVersion() const { return bundleVersion_; }
    const std::optional<QByteArray>& bundleExecutable() const { return bundleExecutable_; }
    const std::optional<QByteArray>& bundleIconFile() const { return bundleIconFile_; }

private:
    friend struct InfoPlistAccess;
    std::optional<QByteArray> productVersion_;
    std::optional<QByteArray> bundleVersion_;
    std::optional<QByteArray> bundleExecutable_;
    std::optional<QByteArray> bundleIconFile_;
};

// BUNDLE/Contents/MacOS/<CFBundleExecutable of its Info.plist>: the program the bundle starts with.
// Empty when the Info.plist names none, or names something that is not one file name of that
// folder (then invalid is set).
QByteArray mainExecutablePath(const QByteArray& bundlePath, bool* invalid = nullptr);

} // namespace platform
