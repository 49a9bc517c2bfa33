/*
 * Picks the bubble for a document. A defect version's text in red comes first; otherwise the info
 * window mode picks a grey reason text.
 */
#include "catalogue/BubbleMessage.h"

#include "catalogue/DefectVersions.h"
#include "foundation/Localized.h"

std::optional<BubbleMessage> bubbleMessageFor(const QString& created, qint64 mode, const QString& language)
{
    if (const DefectVersions::Entry* defect = DefectVersions::find(created))
        return BubbleMessage{DefectVersions::bubbleText(*defect, language), kBubbleDefectRed};

    // Points to the catalogue text for the mode. Modes without a case here, such as 0, 1, 7 to 9
    // or 12, give no bubble at all.
    QString (*text)(const QString&) = nullptr;
    switch (mode) {
    case 2: text = Localized::kBubble_NoMinorVersionMatch; break;
    case 3: text = Localized::kBubble_NoMajorVersionMatch; break;
    case 4: text = Localized::kBubble_OtherVersionRunning; break;
    case 5: text = Localized::kBubble_NoAccurateVersion; break;
    case 6: text = Localized::kBubble_SavedDown; break;
    case 10: text = Localized::kBubble_NotIllustratorFile; break;
    case 11: text = Localized::kBubble_NotDetectedWithinReadSize; break;
    default: return std::nullopt;
    }
    return BubbleMessage{text(language), kBubbleReasonGrey};
}
