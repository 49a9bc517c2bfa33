#pragma once

// The guards an Info.plist passes before libplist sees it. libplist aborts on a NUL byte in a
// string or key, decodes entities in quadratic time, recurses once per level of nesting and copies
// a binary one's shared objects for every reference to them: a small file can crash it, keep it
// busy for minutes or make it build gigabytes. So the file is measured first, within the bounds of
// InfoPlist (kMaxXmlMarkup, kMaxXmlEntities, kMaxDepth, kMaxTreeBytes).

#include <QByteArray>

namespace platform {

// Whether libplist can take the file quickly, in little memory and without aborting. The XML
// depth is counted so that it may come out deeper than libplist reads it, never shallower.
bool infoPlistSafeToParse(const QByteArray& bytes);

} // namespace platform
