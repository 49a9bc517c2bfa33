#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <sys/types.h>

// Fake installed application bundles in a temporary applications root, for the catalogue and for
// every window that lists installed versions.
namespace CatalogueFixtures {

enum class PlistFormat { Xml, Binary };

// Top-level string keys of an Info.plist, in order.
using PlistKeys = QList<QPair<QString, QString>>;

// An Info.plist with these keys (all values strings).
QByteArray makePlist(const PlistKeys& keys, PlistFormat format = PlistFormat::Xml);

// Info.plists that are harmful to parse naively: the string keys at the top level, and under the key
// "Nest" a chain of `levels` arrays nested in one another. In the binary form each array refers
// `refs` times to the next one, so a parser that copies what it meets builds refs^levels arrays.
QByteArray makeNestedXmlPlist(const PlistKeys& keys, int levels);
QByteArray makeNestedBinaryPlist(const PlistKeys& keys, int levels, int refs = 1);

// A binary Info.plist written byte by byte (no library in between, so that it may hold what a
// library would refuse, such as a NUL inside a key): the top-level keys with string values, every
// string stored as UTF-16 or, without utf16, as one byte per character (Latin-1).
QByteArray makeRawBinaryPlist(const PlistKeys& keys, bool utf16);

// An .icns file holding one PNG picture of each size (16, 32, ...) filled with colour.
QByteArray makeIcns(const QColor& colour, const QList<int>& sizes = {16, 32});
// A PNG of size by size pixels filled with colour.
QByteArray makePng(const QColor& colour, int size);

// A temporary applications root (removed with the object).
class AppRoot {
public:
    AppRoot();
    bool isValid() const { return dir_.isValid(); }
    QByteArray path() const; // native bytes, no trailing slash

    // ROOT/folder/bundleName/Contents/Info.plist with keys; returns the bundle path. An empty
    // folder puts the bundle directly into the root.
    QByteArray addBundle(const QString& folder, const QString& bundleName, const PlistKeys& keys,
                         PlistFormat format = PlistFormat::Xml);
    // ROOT/folder/"Adobe Illustrator.app" whose Info.plist holds "Adobe Product Version" = version
    // (left out when version is empty) and CFBundleExecutable "Adobe Illustrator".
    QByteArray addIllustrator(const QString& folder, const QString& version, PlistFormat format = PlistFormat::Xml);
    // ROOT/folder/bundleName with CFBundleVersion = version (left out when empty) and
    // CFBundleExecutable "Adobe Photoshop".
    QByteArray addPhotoshop(const QString& folder, const QString& bundleName, const QString& version,
                            PlistFormat format = PlistFormat::Xml);

private:
    QTemporaryDir dir_;
};

// Writes bytes to BUNDLE/Contents/Info.plist, replacing what is there.
void writeInfoPlist(const QByteArray& bundlePath, const QByteArray& bytes);
// Writes bytes to BUNDLE/Contents/Resources/name.
void writeResource(const QByteArray& bundlePath, const QString& name, const QByteArray& bytes);

// Copies source (a real binary such as /bin/sleep, not a link) to BUNDLE/Contents/MacOS/name and
// makes it executable; returns its path.
QByteArray installExecutable(const QByteArray& bundlePath, const QByteArray& name,
                             const QByteArray& source = "/bin/sleep");
// Writes an executable /bin/sh script to BUNDLE/Contents/MacOS/name; returns its path.
QByteArray installScript(const QByteArray& bundlePath, const QByteArray& name, const QByteArray& script);

// A process started from an executable; killed and reaped when the object goes.
class RunningProcess {
public:
    // Starts exe with the arguments ("1000" for a sleep) and waits until /proc shows it running.
    static std::unique_ptr<RunningProcess> start(const QByteArray& exe, const QList<QByteArray>& args = {"1000"});
    // The same as another user (needs root). The program is executed from an open descriptor, so
    // that user needs no access to the folders it lies in.
    static std::unique_ptr<RunningProcess> startAs(const QByteArray& exe, uid_t uid, gid_t gid,
                                                   const QList<QByteArray>& args = {"1000"});
    // True while it has not ended.
    bool alive() const;
    ~RunningProcess();
    pid_t pid() const { return pid_; }
    // Kills it and waits for it; true when it ended.
    bool stop();
    // Waits up to timeoutMs for it to end by itself (reaping it); true when it ended.
    bool waitForExit(int timeoutMs);

private:
    explicit RunningProcess(pid_t pid) : pid_(pid) {}
    pid_t pid_ = -1;
};

} // namespace CatalogueFixtures
