/*
 * Gives the fake process table and quitter their bundle-aware behaviour, and puts every catalogue
 * fake into a platform::Services. An executable belongs to a bundle when its path starts with the
 * bundle path plus a slash, so run, stop and quitBundle agree on which processes a bundle owns.
 */
#include "FakeCatalogue.h"

#include "platform/InfoPlist.h"

namespace {

bool inside(const QByteArray& path, const QByteArray& bundle)
{
    QByteArray prefix = bundle;
    // The added slash keeps /A/Foo.app from claiming /A/Foo.app2/x; a bundle path that already
    // ends in a slash is used as it is.
    if (!prefix.endsWith('/'))
        prefix += '/';
    return path.startsWith(prefix);
}

} // namespace

void FakeProcessTable::run(const QByteArray& bundlePath, const QByteArray& name)
{
    const QByteArray main = platform::mainExecutablePath(bundlePath);
    // A given name wins; with no name and no main executable found, the path ends in
    // Contents/MacOS/ with no file name.
    running.append(name.isEmpty() && !main.isEmpty() ? main : bundlePath + "/Contents/MacOS/" + name);
}

void FakeProcessTable::stop(const QByteArray& bundlePath)
{
    running.removeIf([&](const QByteArray& exe) { return inside(exe, bundlePath); });
}

int FakeBundleQuitter::quitBundle(const QByteArray& bundlePath)
{
    calls.append(bundlePath);
    if (!table)
        return 0;
    int asked = 0;
    // Counted before any stopping, so the answer is how many were running when the quit was asked.
    for (const QByteArray& exe : std::as_const(table->running))
        asked += inside(exe, bundlePath) ? 1 : 0;
    if (stops)
        table->stop(bundlePath);
    return asked;
}

platform::Services FakeCatalogue::fill(platform::Services services)
{
    services.paths = &paths;
    services.processTable = &processes;
    services.launcher = &launcher;
    services.bundleQuitter = &quitter;
    services.icons = &icons;
    return services;
}
