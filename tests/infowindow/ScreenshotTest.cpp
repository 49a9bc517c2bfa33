// Pictures of the window with its bubble for every mode it can show, in English and Japanese, for
// review (written to the build's screenshots folder, not compared).
#include "support/world/TestWorld.h"

#include "catalogue/IllustratorApp.h"
#include "foundation/Localized.h"
#include "foundation/forPlefs.h"
#include "ui/infowindow/NotificationBubble.h"
#include "ui/widgets/myListBox.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The window's contents under a plain title bar, with the bubble where it stands.
QImage picture(InfoWindow* window)
{
    // The picture draws its own title bar of this height above the grabbed contents, so every
    // coordinate taken from the window's contents, the bubble's included, is shifted down by the
    // same amount.
    const int titleHeight = 28;
    const QImage content = window->grab().toImage();
    // The frame starts at the origin and covers the title bar plus the contents; it anchors the
    // coordinate system that the bubble and the margins are measured in.
    const QRect frame(0, 0, content.width(), content.height() + titleHeight);
    QRect whole = frame;
    QImage bubbleImage;
    QRect bubbleRect;
    if (NotificationBubble* bubble = window->attachedWindow()) {
        bubbleImage = bubble->grab().toImage();
        // The bubble's geometry is global, so the window's global top-left is subtracted and the
        // title height added; a window at (100, 200) with its bubble at (400, 210) puts the bubble
        // at (300, 38).
        bubbleRect = bubble->geometry().translated(-window->mapToGlobal(QPoint(0, 0)) + QPoint(0, titleHeight));
        // The union lets the canvas grow to take in a bubble that sticks out past any side of the
        // window, which can give the rectangle a negative top-left.
        whole = whole.united(bubbleRect);
    }
    // Sixteen pixels of background are left on every side so that shadows and edges are not cut
    // off.
    whole.adjust(-16, -16, 16, 16);

    QImage canvas(whole.size(), QImage::Format_ARGB32);
    canvas.fill(QColor(0xD8, 0xDC, 0xE2));
    QPainter p(&canvas);
    // Shifting by the union's top-left maps frame coordinates into the canvas even when the union
    // starts at negative values; for example, a top-left of (-16, -16) draws the window's origin
    // at (16, 16).
    p.translate(-whole.topLeft());
    // Filling one pixel beyond the frame leaves a one-pixel grey border around the window.
    p.fillRect(frame.adjusted(-1, -1, 1, 1), QColor(0xA0, 0xA4, 0xAA));
    QLinearGradient bar(0, 0, 0, titleHeight);
    bar.setColorAt(0, QColor(0xEC, 0xEC, 0xEC));
    bar.setColorAt(1, QColor(0xD6, 0xD6, 0xD6));
    p.fillRect(QRect(0, 0, frame.width(), titleHeight), bar);
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawText(QRect(0, 0, frame.width(), titleHeight), Qt::AlignCenter, window->windowTitle());
    p.drawImage(0, titleHeight, content);
    if (!bubbleImage.isNull()) {
        // The bubble is painted last, over the window, and partly see-through so the content under
        // it stays visible.
        p.setOpacity(0.9);
        p.drawImage(bubbleRect.topLeft(), bubbleImage);
    }
    return canvas;
}

// Each entry describes one picture. The two version strings go to the Illustrator document
// factory, kind chooses which document factory is used, savedDown sets the record's
// IsSavedLowerVersion flag, panel sets the show-option preference, and installed decides whether
// any applications are registered.
struct Shot {
    const char* name;
    const char* created;
    const char* saved;
    qint64 mode;
    enum Kind { Illustrator, Photoshop, Other } kind;
    bool savedDown;
    bool panel;
    bool installed;
};

TEST(Screenshots, EveryModeInEnglishAndJapanese)
{
    const Shot shots[] = {
        {"mode0", "24.4.1", "24.4.1", 0, Shot::Illustrator, false, false, true},
        {"mode0_defect_22.0.0", "22.0.0", "22.0.0", 0, Shot::Illustrator, false, false, true},
        {"mode0_defect_21.0.1", "21.0.1", "21.0.1", 0, Shot::Illustrator, false, false, true},
        {"mode1", "24.4.1", "24.4.1", 1, Shot::Illustrator, false, false, false},
        {"mode2", "24.1.0", "24.1.0", 2, Shot::Illustrator, false, false, true},
        {"mode3", "23.0.1", "23.0.1", 3, Shot::Illustrator, false, false, true},
        {"mode4", "24.4.1", "24.4.1", 4, Shot::Illustrator, false, true, true},
        {"mode5", "", "", 5, Shot::Illustrator, false, false, true},
        {"mode6", "24.4.1", "17.0.0", 6, Shot::Illustrator, true, false, true},
        {"mode10", "", "", 10, Shot::Other, false, false, true},
        {"mode10_photoshop", "", "", 10, Shot::Photoshop, false, false, true},
        {"mode11", "-", "", 11, Shot::Illustrator, false, false, true},
    };
    // Every shot is taken once per language, and each one builds its own TestWorld.
    for (const char* lang : {"en", "ja"}) {
        for (const Shot& shot : shots) {
            SCOPED_TRACE(std::string(shot.name) + " " + lang);
            TestWorld env;
            LocalizedCatalogue::setCurrentLanguage(QString::fromUtf8(lang));
            if (shot.installed) {
                // The shots that need installed applications get five Illustrator versions and two
                // Photoshop versions, with one of each marked running.
                env.addIllustrator(QStringLiteral("CC"), QStringLiteral("17.0.0"));
                env.addIllustrator(QStringLiteral("CC 2018"), QStringLiteral("22.0.0"));
                env.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.4.1"));
                const QByteArray running = env.addIllustrator(QStringLiteral("2021"), QStringLiteral("25.3.1"));
                // Only the 21.0.1 defect shot swaps the 2022 (26.0.1) install for a CC 2017
                // (21.0.1) one, so that its document's created version has a matching installed
                // version.
                if (QByteArray(shot.name) != "mode0_defect_21.0.1")
                    env.addIllustrator(QStringLiteral("2022"), QStringLiteral("26.0.1"));
                else
                    env.addIllustrator(QStringLiteral("CC 2017"), QStringLiteral("21.0.1"));
                env.setRunning(running, true);
                const QByteArray ps =
                    env.addPhotoshop(QStringLiteral("Adobe Photoshop 2021"), QStringLiteral("22.4.0"));
                env.addPhotoshop(QStringLiteral("Adobe Photoshop 2022"), QStringLiteral("23.2.0"));
                env.setRunning(ps, true);
                // The rescan comes after all the additions and running flags are set.
                env.rescan();
            }
            forPlefs::pIsShowOption = shot.panel;
            FileClassPtr record;
            switch (shot.kind) {
            case Shot::Illustrator:
                record = env.illustratorDocument(QString::fromUtf8(shot.created), QString::fromUtf8(shot.saved),
                                                 shot.mode, QStringLiteral("Spring Poster 2021 final.ai"));
                break;
            case Shot::Photoshop: record = env.photoshopDocument(QStringLiteral("Product shot.eps")); break;
            case Shot::Other: record = env.otherDocument(shot.mode, QStringLiteral("Logo.eps")); break;
            }
            // For mode 11 the created version is cleared and the creator-version text is replaced
            // with the read-limit message.
            if (shot.mode == 11) {
                record->Determine_Created = QString();
                record->AI8_CreatorVersion = QStringLiteral("-- Not detected due to limiting read size --");
            }
            record->IsSavedLowerVersion = shot.savedDown;
            // Mode 4 also marks the second registered Illustrator to be started, provided any
            // Illustrator is registered.
            if (shot.mode == 4 && !IllustratorApp::AppClassALL.isEmpty())
                IllustratorApp::willBootAppClass.append(IllustratorApp::AppClassALL.at(1));
            auto window = env.open(record, shot.mode != 11);
            // Waiting for exposure before grabbing makes the window paint its contents first.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            // Pending events are handled before the grab so the picture shows the window's
            // finished state.
            QApplication::processEvents();
            const QString file =
                screenshotDir()
                + QStringLiteral("/infowindow_%1_%2.png").arg(QString::fromUtf8(shot.name), QString::fromUtf8(lang));
            // If saving fails, the path of the file that could not be written is reported.
            EXPECT_TRUE(picture(window.get()).save(file)) << file.toStdString();
            // The dialog is closed before the next shot opens its own.
            window->reject();
        }
    }
}

} // namespace
