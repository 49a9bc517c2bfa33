#include "ui/infowindow/NotificationBubble.h"

#include "foundation/gui/forNSColor.h"
#include "ui/widgets/WidgetHelpers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

std::optional<BubbleMessage> bubbleMessageFor(const QString& created, qint64 mode, bool ja)
{
    const QColor red = forNSColor::ColorToNSColor(0xB20002);   // 178, 0, 2
    const QColor grey = forNSColor::ColorToNSColor(0x414141);  // 65, 65, 65
    const auto same = [&](const char* version) {
        return created.compare(QLatin1String(version), Qt::CaseInsensitive) == 0;
    };
    const auto message = [](const QString& first, const QString& second, const QColor& colour) {
        return BubbleMessage{first + QChar(13) + second, colour};
    };

    if (same("22.0.0")) {
        return ja ? message(QStringLiteral("このファイルは CC 2018（22.0.0）で保存されています。"),
                            QStringLiteral("慎重な取り扱いが必要です。"), red)
                  : message(QStringLiteral("This file is saved in CC 2018 (22.0.0)."),
                            QStringLiteral("Please handle this carefully."), red);
    }
    if (same("25.3.1")) {
        return ja ? message(QStringLiteral("このファイルは 2021（25.3.1）で保存されています。"),
                            QStringLiteral("慎重な取り扱いが必要です。"), red)
                  : message(QStringLiteral("This file is saved in 2021 (25.3.1)."),
                            QStringLiteral("Please handle this carefully."), red);
    }
    if (same("21.0.0") || same("21.0.1") || same("21.0.2")) {
        return ja ? message(QStringLiteral("このファイルは CC 2017（") + created +
                                QStringLiteral("）で保存されています。"),
                            QStringLiteral("特色名の文字化けに注意が必要です。"), red)
                  : message(QStringLiteral("This file is saved in CC 2017 (") + created + QStringLiteral(")."),
                            QStringLiteral("Beware the garbled of spot color name."), red);
    }
    switch (mode) {
    case 2:
        return ja ? message(QStringLiteral("マイナーバージョンが一致している"),
                            QStringLiteral("Illustrator.app がありません"), grey)
                  : message(QStringLiteral("There is no Illustrator.app"),
                            QStringLiteral("with minor version matches"), grey);
    case 3:
        return ja ? message(QStringLiteral("同じメジャーバージョンの"),
                            QStringLiteral("Illustrator.app がありません"), grey)
                  : message(QStringLiteral("There is no Illustrator.app"),
                            QStringLiteral("with major version matches"), grey);
    case 4:
        return ja ? message(QStringLiteral("別バージョンの Illustrator.app が"),
                            QStringLiteral("起動しています"), grey)
                  : message(QStringLiteral("Another version of Illustrator.app"),
                            QStringLiteral("is already running"), grey);
    case 5:
        return ja ? message(QStringLiteral("正確なバージョン情報を"), QStringLiteral("検出できません"), grey)
                  : message(QStringLiteral("No accurate version info"), QStringLiteral("was detected"), grey);
    case 6:
        return ja ? message(QStringLiteral("バージョンダウン保存"), QStringLiteral("されています"), grey)
                  : message(QStringLiteral("This file has been saved"),
                            QStringLiteral("with the version down"), grey);
    case 10:
        return ja ? message(QStringLiteral("Illustrator ファイル"), QStringLiteral("ではありません"), grey)
                  : message(QStringLiteral("This file is"), QStringLiteral("NOT an Illustrator file"), grey);
    case 11:
        return ja ? message(QStringLiteral("読込サイズ制限により"),
                            QStringLiteral("検出できなかった情報があります"), grey)
                  : message(QStringLiteral("There is info that was not detected"),
                            QStringLiteral("due to limiting read size"), grey);
    default:
        return std::nullopt;
    }
}

NotificationBubble::NotificationBubble(QWidget* window, const QString& text, const QColor& colour,
                                       int textWidth, const QPoint& anchor)
    : QWidget(window, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::NoDropShadowWindowHint),
      window_(window),
      text_(text),
      colour_(colour),
      contentWidth_(textWidth),
      anchor_(anchor)
{
    setObjectName(QStringLiteral("InfoBubble"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setWindowOpacity(0.9);
    setFixedSize(contentWidth_ + 2 * kMargin, kViewHeight + 2 * kMargin + kArrowHeight);
    // Without a compositor the translucent corners would show black: the mask keeps them out.
    // Headless platforms have no window masks.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        setMask(QRegion(shape().toFillPolygon().toPolygon()));
    place();
}

QFont NotificationBubble::textFont()
{
    return WidgetHelpers::pixelFont(12, true);
}

QPoint NotificationBubble::tipGlobal() const
{
    return window_->mapToGlobal(anchor_) - QPoint(0, kDistance);
}

void NotificationBubble::place()
{
    const QPoint tip = tipGlobal();
    move(tip.x() - width() / 2, tip.y() - height());
}

QPainterPath NotificationBubble::shape() const
{
    const qreal w = width();
    const qreal bodyHeight = kViewHeight + 2 * kMargin;
    QPainterPath body;
    body.addRoundedRect(QRectF(0, 0, w, bodyHeight), kCornerRadius, kCornerRadius);
    QPainterPath arrow;
    const qreal centre = w / 2.0;
    arrow.moveTo(centre - kArrowBase / 2.0, bodyHeight - 1);
    arrow.lineTo(centre, bodyHeight + kArrowHeight);
    arrow.lineTo(centre + kArrowBase / 2.0, bodyHeight - 1);
    arrow.closeSubpath();
    return body.united(arrow);
}

void NotificationBubble::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape(), colour_);
    p.setPen(Qt::white);
    p.setFont(textFont());
    // The text box lies in the lower 36 of the 38 pixels inside the margin.
    const QRect textBox(kMargin, kMargin + (kViewHeight - kLabelHeight), contentWidth_, kLabelHeight);
    QString shown = text_;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QChar(13), QChar(10));
    p.drawText(textBox, Qt::AlignHCenter | Qt::AlignVCenter, shown);
}
