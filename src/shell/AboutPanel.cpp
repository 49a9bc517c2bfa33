#include "shell/AboutPanel.h"

#include "platform/TitleBar.h"
#include "shell/ShellTexts.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "vornai_version.h"

namespace {
QPointer<AboutPanel> openPanel;
} // namespace

AboutPanel* AboutPanel::showPanel(const QString& title, const QString& version, qint64 buildNumber,
                                  const QString& longVersion)
{
    if (!openPanel)
        openPanel = new AboutPanel(version, buildNumber, longVersion);
    openPanel->setWindowTitle(title);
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
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(8);

    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignHCenter);
    layout->addWidget(icon);

    auto* name = new QLabel(QStringLiteral(VORNAI_APP_NAME), this);
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    name->setFont(bold);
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
    small.setPointSizeF(small.pointSizeF() * 0.85);
    rights_->setFont(small);
    layout->addWidget(rights_);

    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString AboutPanel::versionText() const
{
    return version_->text();
}

QString AboutPanel::rightsText() const
{
    return rights_->text();
}
