#include "foundation/Globals.h"

#include "foundation/AlertRouting.h"
#include "foundation/FileRef.h"
#include "platform/AppControl.h"
#include "platform/Services.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace Globals {

namespace {

platform::AppControl& appControl()
{
    platform::AppControl* app = platform::services().app;
    if (!app)
        throw std::logic_error("no application control is installed");
    return *app;
}

fs::path toPath(const FileRef& ref)
{
    return fs::path(ref.nativePath().toStdString());
}

bool copyItem(const fs::path& source, const fs::path& destination, bool followLink);

// A folder's items in name order, so that a copy that stops halfway stops at the same place every time.
bool listItems(const fs::path& folder, std::vector<fs::path>* items)
{
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return false;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return false;
        items->push_back(it->path());
    }
    if (ec)
        return false;
    std::sort(items->begin(), items->end());
    return true;
}

bool copyFolder(const fs::path& source, const fs::path& destination)
{
    std::error_code ec;
    const fs::path target = destination / source.filename();
    fs::create_directory(target, ec);
    if (!fs::is_directory(fs::symlink_status(target, ec)))
        return false;

    std::vector<fs::path> items;
    if (!listItems(source, &items))
        return false;
    for (const fs::path& item : items) {
        if (!copyItem(item, target, false))
            return false;
    }
    return true;
}

// followLink: the item named by the caller is taken for what it points to; items found inside a
// folder are copied as they are, a link as a link.
bool copyItem(const fs::path& source, const fs::path& destination, bool followLink)
{
    std::error_code ec;
    const fs::file_status status = followLink ? fs::status(source, ec) : fs::symlink_status(source, ec);
    if (ec)
        return false; // the item cannot be had

    if (fs::is_directory(status))
        return copyFolder(source, destination);

    fs::path target = destination;
    if (fs::is_directory(fs::status(destination, ec)))
        target /= source.filename();

    if (fs::is_symlink(status)) {
        fs::copy_symlink(source, target, ec);
        return !ec;
    }
    // Only plain files have contents to copy; reading a FIFO or a device would hang or never end.
    if (!fs::is_regular_file(status))
        return false;
    fs::copy_file(source, target, fs::copy_options::none, ec);
    return !ec;
}

// True when b is a or lies inside it (both made absolute with links resolved).
bool isSameOrInside(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    const fs::path outer = fs::weakly_canonical(a, ec);
    if (ec)
        return false;
    const fs::path inner = fs::weakly_canonical(b, ec);
    if (ec)
        return false;
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty())
            continue; // a trailing separator
        if (i == inner.end() || *o != *i)
            return false;
    }
    return true;
}

} // namespace

void ShowAlertModalOK(const QString& message, const QString& explanation, QWidget* parent)
{
    if (!platform::services().alerts)
        throw std::logic_error("no alert sink is installed");
    AlertRouting::Showing showing;
    showing.parent = parent;
    AlertRouting::tell({message, explanation}, showing);
}

void AppQuit()
{
    platform::AppControl& app = appControl();
    try {
        app.requestQuit(0);
    } catch (...) {
        app.requestQuit(0); // asked once more; a second failure is the caller's
    }
    app.quitRequested = true;
}

bool quitRequested()
{
    const platform::AppControl* app = platform::services().app;
    return app && app->quitRequested;
}

void SetFrontMyself()
{
    appControl().bringToFront();
}

bool CopyFileOrFolder(const FileRef& source, const FileRef& destination)
{
    if (source.isNull() || destination.isNull())
        return false;
    const fs::path from = toPath(source);
    const fs::path to = toPath(destination);
    // Counting the items anew on every pass, a folder copied into itself would never end.
    if (source.isDirectory() && isSameOrInside(from, to))
        return false;
    return copyItem(from, to, true);
}

} // namespace Globals
