#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// What the info window's bubble says for a document, and on which colour: red for a document
// created by a defect version, grey for the reason the run left it to the user (InfoWindowMode),
// nothing for every other case. The two lines are joined by a CR.
struct BubbleMessage {
    QString text;
    quint32 rgb = 0; // 0xRRGGBB
};

inline constexpr quint32 kBubbleDefectRed = 0xB20002;
inline constexpr quint32 kBubbleReasonGrey = 0x414141;

// The text is in the language asked for (empty: the current one).
std::optional<BubbleMessage> bubbleMessageFor(const QString& createdVersion, qint64 infoWindowMode,
                                              const QString& language = QString());
