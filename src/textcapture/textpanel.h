#pragma once
// The text tab: capture options and the collecting text box with its commands.
#include "settings/settingkeys.h"
#include "transform/stage.h"

#include <QWidget>

namespace quenlor {

class Host;

class TextPanel : public QWidget {
    Q_OBJECT
public:
    TextPanel(Host& host, QWidget* parent = nullptr);

    // The text branch of the capture dispatch (clean, intercept, number, after-capture
    // stage, append; status message when something was appended).
    void captureText(const std::u32string& text, const transform::StageOptions& stage,
                     transform::StageReport* report);
    bool isEmpty() const;
    // Clears text, counter and undo history without asking (new capture task).
    void clearAll();
    int textCounter() const;
    std::u32string collectedText() const;
    // Marks an undo boundary and makes the box read-only unless editable.
    void setEditable(bool editable);
    void applyOptions(const settings::Options& o);
    void collectOptions(settings::Options& o) const;

private:
    Host& host_;
};

} // namespace quenlor
