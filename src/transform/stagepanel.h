#pragma once
// The "公共设置" group of the main window.
#include "settings/settingkeys.h"
#include "transform/stage.h"

#include <QGroupBox>
#include <atomic>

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

private:
    Host& host_;
    std::atomic<bool> formatFlag_{false};
};

} // namespace quenlor
