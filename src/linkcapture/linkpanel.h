#pragma once
// The link tab: rule selection (single / several rules), the link table and its buttons.
#include "linkcapture/linkrecord.h"
#include "settings/settingkeys.h"
#include "transform/stage.h"

#include <QWidget>
#include <vector>

namespace quenlor {

class Host;

class LinkPanel : public QWidget {
    Q_OBJECT
public:
    LinkPanel(Host& host, QWidget* parent = nullptr);

    int rowCount() const;
    std::vector<linkcapture::LinkRow> rows() const;
    // The link branch of the capture dispatch. False when the dispatch ends here
    // (invalid single-rule expression, no ticked rule): no auto-save, no history.
    bool captureLinks(const std::u32string& text, const transform::StageOptions& stage,
                      transform::StageReport* report);
    // Deletes every row (new capture task).
    void clearAll();
    // Creates the rule table when missing, fills the selector and the multi-rule list.
    void loadRules();
    void showSelectedRule();
    void applyOptions(const settings::Options& o);
    void collectOptions(settings::Options& o) const;

private:
    Host& host_;
};

} // namespace quenlor
