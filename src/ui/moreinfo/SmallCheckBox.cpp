#include "ui/moreinfo/SmallCheckBox.h"

#include "ui/moreinfo/MoreInfoUi.h"

SmallCheckBox::SmallCheckBox(QWidget* parent) : SmallCheckBox(QString(), parent)
{
}

SmallCheckBox::SmallCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    // The small control size on macOS; elsewhere the small font is what makes it small.
    setAttribute(Qt::WA_MacSmallSize);
    setFont(MoreInfoUi::smallSystemFont());
}

void SmallCheckBox::showEvent(QShowEvent* event)
{
    if (!opened_) {
        opened_ = true;
        Event_Open();
    }
    QCheckBox::showEvent(event);
}

void SmallCheckBox::Event_Open()
{
    // The layout may have given the box a font of its own after it was made: the small one wins.
    setAttribute(Qt::WA_MacSmallSize);
    setFont(MoreInfoUi::smallSystemFont());
    emit Open();
}
