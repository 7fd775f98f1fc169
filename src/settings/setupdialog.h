#pragma once
// The settings dialog.
#include "settings/settingkeys.h"

#include <QDialog>
#include <QSpinBox>

class QCheckBox;
class QComboBox;
class QPushButton;
class QWidget;

namespace quenlor {

class Host;

// Opens the settings dialog modally over owner. On OK the values are stored and written
// into options (tooltip time, the four flags, encoding); true then.
bool openSetupWindow(Host& host, QWidget* owner, settings::Options& options);

// A spin box that lets any text be typed; the dialog normalises it on leaving.
class TipTimeSpinBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;
    // Shows exactly the number (also when it equals the current value).
    void setNumber(int value);
    void setEditText(const QString& text);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
};

// The dialog "软件设置".
class setup : public QDialog {
    Q_OBJECT
public:
    static constexpr int INT_SETUP_WINDOW_WIDTH = 230;
    static constexpr int INT_SETUP_WINDOW_HEIGHT = 225;
    // The spin box starts at 1: no tooltips (a stored 0) is the check box's business.
    static constexpr int INT_TIPTIME_MIN = 1;
    static constexpr int INT_TIPTIME_MAX = static_cast<int>(settings::key("TipTime").range.max);
    static constexpr int INT_TIPTIME_DEFAULT = settings::Options{}.tipTime;

    setup(Host& host, QWidget* owner, int tipTime = INT_TIPTIME_DEFAULT);

    void initUI();
    void initUI_datas();
    // Stores the options, hands them over (values()) and closes.
    void OK();
    // Closes without storing.
    void close();
    void onClickTipTime();
    void onLegalizeTime();

    // The dialog's own tooltip time in seconds.
    int intTipTime = INT_TIPTIME_DEFAULT;
    // What OK handed over: tipTime, the four flags and textCode are set.
    const settings::Options& values() const { return values_; }
    bool confirmed() const { return confirmed_; }

    // Where the dialog of the given size goes over an owner with this geometry (frame
    // position and size).
    static QPoint centredOver(const QRect& owner, QSize size = QSize(INT_SETUP_WINDOW_WIDTH, INT_SETUP_WINDOW_HEIGHT));

    QCheckBox* ctrl_chkTip = nullptr;
    TipTimeSpinBox* ctrl_spinTime = nullptr;
    QCheckBox* ctrl_chkAutoRun = nullptr;
    QCheckBox* ctrl_chkCapture = nullptr;
    QCheckBox* ctrl_chkEditable = nullptr;
    QCheckBox* ctrl_chkAutoSave = nullptr;
    QComboBox* ctrl_comboCode = nullptr;
    QPushButton* ctrl_btnOK = nullptr;
    QPushButton* ctrl_btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tip(QWidget* w, const QString& text);

    Host& host_;
    settings::Options values_;
    bool confirmed_ = false;
};

} // namespace quenlor
