#pragma once
// The "公共设置" group of the main window.
#include "settings/settingkeys.h"
#include "transform/stage.h"

#include <QGroupBox>
#include <atomic>

class QCheckBox;
class QComboBox;

namespace quenlor {

class Host;

class StagePanel : public QGroupBox {
    Q_OBJECT
public:
    StagePanel(Host& host, QWidget* parent = nullptr);
    // The current widget values.
    transform::StageOptions snapshot() const;
    // "支持格式文本": the listener reads this atomic copy.
    std::atomic<bool>& formatFlag() { return formatFlag_; }
    // Records the current filter and find/replace entries in their histories.
    void recordLogs();
    // Histories restored at start-up and written at close.
    void applyOptions(const settings::Options& o);
    void collectOptions(settings::Options& o) const;

    const transform::FilterHistory& filterHistory() const { return filters_; }
    const transform::FindHistory& findHistory() const { return finds_; }
    // The conversion message for a conversion index and order (1 before capture).
    static QString conversionMessage(int conversion, int order);

signals:
    // "支持格式文本" was ticked or cleared (after the atomic copy was written).
    void formatFlagChanged(bool on);

public slots:
    void onSetState_Filter(int index);
    void onSetState_Convert(int index);
    void onSetState_Replace(int index);
    void onSeletedConvert(int index);
    void onChooseFind(int index);
    void onChooseFilter(int index);
    void recordFilterLog();
    void recordReplaceLog();

private:
    // Lets onChooseFind and onChooseFilter tell a pick from the end of typing.
    void markTypingEnds(QComboBox* box);

    Host& host_;
    bool typingEnds_ = false;
    std::atomic<bool> formatFlag_{false};
    transform::FilterHistory filters_;
    transform::FindHistory finds_;

    QComboBox* ctrl_comboFilterOrder = nullptr;
    QComboBox* ctrl_comboFilterCode = nullptr;
    QComboBox* ctrl_comboFilterModel = nullptr;
    QComboBox* ctrl_comboConvertOrder = nullptr;
    QComboBox* ctrl_comboConvert = nullptr;
    QCheckBox* ctrl_chkFormatText = nullptr;
    QComboBox* ctrl_comboReplaceOrder = nullptr;
    QComboBox* ctrl_comboFind = nullptr;
    QComboBox* ctrl_comboReplace = nullptr;
    QCheckBox* ctrl_chkReg = nullptr;
    QCheckBox* ctrl_chkCase = nullptr;
};

} // namespace quenlor
