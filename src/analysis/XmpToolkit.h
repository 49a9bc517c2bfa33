#pragma once

#include "foundation/FileRef.h"

#include <QString>

#include <functional>

namespace FileInfo {

// What the XMP toolkit made of a document.
struct XmpReading {
    enum class Status { Value, NoValue, ToolkitError };
    Status status = Status::NoValue;
    QString value; // the CreatorTool text when status is Value
};

using XmpReader = std::function<XmpReading(const FileRef&)>;

// The toolkit behind CreatorTool_mbs: Exempi, unless a test puts a reader of its own in its place
// (an empty reader restores Exempi).
void setXmpReader(XmpReader reader);
XmpReading readXmpWithToolkit(const FileRef& file);

} // namespace FileInfo
