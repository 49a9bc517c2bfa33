#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// One line of this program's own words on standard error, "vornai: <line>", written at once.
void sayOnStandardError(const QString& line);

// The name those lines begin with: "vornai" unless a program of ours that is not vornai speaks
// (vornai-fileinfo). Set once, before anything is said.
void setStandardErrorSpeaker(const QByteArray& name);

} // namespace platform
