#pragma once

#include <QRadioButton>
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QSlider;

// The preferences window: the opening rule and the read-size limit. One at a time, not modal;
// every change is stored in the preference values at once.
class PreferencesWindow : public QWidget {
    Q_OBJECT

public:
    // One element of the opening-rule radio buttons; its index is the rule it stands for.
    class ConditionsRadioButton : public QRadioButton {
    public:
        ConditionsRadioButton(int index, QWidget* parent);
        int index() const { return index_; }

    private:
        int index_;
    };

    // The open preferences window, or a new one when none is open (also after the user closed the
    // last one); a new window is visible at once, loaded with the values in force. Never null.
    static PreferencesWindow* instance();

    // Shows the window and brings it in front of the application's other windows; returns at once.
    void Show();

    // The controls, by the names the tests and the window use.
    QLabel* Label1() const { return label1_; }
    ConditionsRadioButton* conditionsRadioButton(int index) const;
    QFrame* Separator1() const { return separator1_; }
    QCheckBox* CheckBoxSizeLimit() const { return checkBoxSizeLimit_; }
    QSlider* Slider1() const { return slider1_; }

    // Shows the limit n on the slider and in the check box caption.
    void setSlider(int n);

private:
    explicit PreferencesWindow(QWidget* parent = nullptr);

    void Layout();
    void CreateControls();
    void Event_Open();
    void ConditionsRadioButton_Action(ConditionsRadioButton* element);
    void CheckBoxSizeLimit_Action();
    void Slider1_ValueChanged();

    QLabel* label1_ = nullptr;
    ConditionsRadioButton* radio_[3] = {nullptr, nullptr, nullptr};
    QFrame* separator1_ = nullptr;
    QCheckBox* checkBoxSizeLimit_ = nullptr;
    QSlider* slider1_ = nullptr;
};
