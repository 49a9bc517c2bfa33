#pragma once

#include <QWidget>

class QSvgRenderer;

// The picture button of the more-info sheet: shows the settings picture and reports a press (not
// a release) as Action, or as CommandkeyAction while the Command key (Ctrl) is held.
class SettingButton : public QWidget {
    Q_OBJECT

public:
    // The picture is the application's settings picture.
    explicit SettingButton(QWidget* parent = nullptr);
    // The picture from these SVG bytes; empty or unreadable bytes show the drawn fallback.
    explicit SettingButton(const QByteArray& picture, QWidget* parent = nullptr);
    ~SettingButton() override;

    // True when the settings picture could be read; otherwise a drawn fallback shows.
    bool hasPicture() const;

signals:
    void Action(int x, int y);
    void CommandkeyAction(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Event_Open(const QByteArray& picture);
    QSvgRenderer* backdrop_ = nullptr;
};
