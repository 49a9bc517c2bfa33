#pragma once

#include <QByteArray>
#include <QString>

class FileRef;

// Two files copied together: the in-process stand-in for the bundle script that copied the
// document icons. Answers the empty text when both copies were made, else what went wrong.
QString copyFile(const FileRef& source1, const FileRef& destination1, const FileRef& source2,
                 const FileRef& destination2);

// The picture of the settings button (an SVG in the resources), read once; empty when missing.
QByteArray Setting();
