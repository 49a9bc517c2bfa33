/*
 * Builds a non-modal About dialog holding the application's icon, name, version line and long
 * version text. showPanel creates it on first use and reuses it while it is open, tracked through
 * a QPointer that goes null once the closed dialog deletes itself. Each call sets the title and
 * then widens the name label, so that the fixed-size panel is wide enough for its title bar.
 */
#include "shell/AboutPanel.h"

#include "platform/WindowSystem.h"
#include "shell/ShellTexts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "vornai_version.h"

namespace {

// Cleared automatically when WA_DeleteOnClose deletes the panel, so the next showPanel builds a
// fresh one.
QPointer<AboutPanel> openPanel;

constexpr int kMargin = 32;
// Beside its title a window manager draws the window's icon and up to three buttons.
constexpr int kTitleBarRoom = 112;

} // namespace

AboutPanel* AboutPanel::showPanel(const QString& title, const QString& version, qint64 buildNumber,
                                  const QString& longVersion)
{
    if (!openPanel)
        openPanel = new AboutPanel(version, buildNumber, longVersion);
    openPanel->setWindowTitle(title);
    // Must follow setWindowTitle, because the width is measured from the title text.
    openPanel->fitTitle();
    openPanel->show();
    openPanel->raise();
    openPanel->activateWindow();
    return openPanel;
}

AboutPanel* AboutPanel::current()
{
    return openPanel;
}

AboutPanel::AboutPanel(const QString& version, qint64 buildNumber, const QString& longVersion)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutPanel"));
    setAttribute(Qt::WA_DeleteOnClose);
    platform::requestTitleBar(this, platform::TitleButton::Close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, 24, kMargin, 24);
    layout->setSpacing(8);

    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignHCenter);
    layout->addWidget(icon);

    auto* name = name_ = new QLabel(QStringLiteral(VORNAI_APP_NAME), this);
    name->setFont(titleFont());
    name->setAlignment(Qt::AlignHCenter);
    layout->addWidget(name);

    version_ = new QLabel(ShellTexts::aboutVersionLine(version, buildNumber), this);
    version_->setObjectName(QStringLiteral("AboutVersion"));
    version_->setAlignment(Qt::AlignHCenter);
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(version_);

    rights_ = new QLabel(longVersion, this);
    rights_->setObjectName(QStringLiteral("AboutRights"));
    rights_->setAlignment(Qt::AlignHCenter);
    QFont small = rights_->font();
    // The rights line is 85% of the label's default size.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    rights_->setFont(small);
    layout->addWidget(rights_);

    // The dialog takes its size from the layout, so the name label's minimum width sets the
    // panel's width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutPanel::fitTitle()
{
    // The panel is only as wide as its contents: wide enough for the title as well, which window
    // managers draw bold, at about the size of the panel's own heading.
    const int title = QFontMetrics(titleFont()).horizontalAdvance(windowTitle());
    // Example: a title 200 pixels wide gives 200 + 112 − 64 = 248; with the two 32-pixel margins
    // the panel is 312 pixels wide. qMax keeps a short title from giving a negative width.
    name_->setMinimumWidth(qMax(0, title + kTitleBarRoom - 2 * kMargin));
}

QFont AboutPanel::titleFont()
{
    QFont font = QApplication::font();
    font.setBold(true);
    // Bold at 1.25 times the application font: used both for the heading and for measuring the
    // title.
    font.setPointSizeF(font.pointSizeF() * 1.25);
    return font;
}

QString AboutPanel::versionText() const
{
    return version_->text();
}

QString AboutPanel::rightsText() const
{
    return rights_->text();
}
