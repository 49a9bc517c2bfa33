#pragma once

#include <QCheckBox>

// A check box at the small control size with the small system font, whatever font the window's
// layout gives it. Everything else is the plain check box.
class SmallCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit SmallCheckBox(QWidget* parent = nullptr);
    SmallCheckBox(const QString& text, QWidget* parent = nullptr);

signals:
    // Raised once at the end of the control's own opening (its first showing).
    void Open();

protected:
    void showEvent(QShowEvent* event) override;

private:
    virtual void Event_Open();
    bool opened_ = false;
};
