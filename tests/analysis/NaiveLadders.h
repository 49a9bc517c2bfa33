#pragma once

#include "analysis/ScanSession.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <utility>
#include <vector>

// The scanners and read-size ladders written down the plain way: every scanner call opens the
// file, reads its whole block from offset 0 into memory and scans it; the ladders follow their
// description step by step. Only for comparing the real reader against, on small documents.
namespace naive {

struct Env {
    QByteArray path;
    FileInfo::ScanConfig config;
    qint64 limitMB = 300;
    QString marker;
    std::function<QString()> toolkit;
    // Every scanner call ("kind", "both", "creator2", "tool") with its block size, and "toolkit".
    std::vector<std::pair<QByteArray, qint64>>* log = nullptr;
};

QByteArray cleaned(const QByteArray& window);
QByteArray firstLine(const QByteArray& text);

QByteArray FileKind(const Env& env, qint64 n);
std::array<QByteArray, 2> BothVersion(const Env& env, qint64 n);
QByteArray Creator2(const Env& env, qint64 n);
QByteArray CreatorTool(const Env& env, qint64 n);

QString KindLadder(const Env& env);
std::array<QString, 2> GetBothVersion(const Env& env, bool limitReadSize);
QString GetCreator2(const Env& env, bool limitReadSize);
QString GetCreatorTool(const Env& env, bool limitReadSize);

} // namespace naive
