#pragma once
// The link tab: rule selection (single / several rules), the link table and its buttons.
#include "linkcapture/capture.h"
#include "linkcapture/linkrecord.h"
#include "settings/settingkeys.h"
#include "transform/stage.h"

#include <QWidget>
#include <optional>
#include <vector>

class QModelIndex;
class QTreeWidget;
class QToolButton;

namespace quenlor {

class Host;
class RulePanel;

class LinkPanel : public QWidget {
    Q_OBJECT
public:
    LinkPanel(Host& host, QWidget* parent = nullptr);

    int rowCount() const;
    std::vector<linkcapture::LinkRow> rows() const;
    // The rules a capture applies, as the tab's fields stand.
    linkcapture::RuleChoice ruleChoice() const;
    // Shows a capture: its rows appended and the count on the status line, or its failure
    // message. The stage problems join report (each once). False when the dispatch ends
    // here (invalid expression, no ticked rule): no auto-save, no history.
    bool showCapture(const linkcapture::LinkCapture& result, transform::StageReport* report);
    // The link branch of the capture dispatch: the capture of the text with the tab's
    // rules, shown. formatted: the text was read as formatted text ("支持格式文本").
    bool captureLinks(const std::u32string& text, const transform::StageOptions& stage, transform::StageReport* report,
                      bool formatted = false);
    // Deletes every row (new capture task).
    void clearAll();
    // Creates the rule table when missing, fills the selector and the multi-rule list.
    // Fills the rule selector and the multi-rule list from the rule table; without
    // readDatabase only with 【自定义规则】.
    // Returns the notice that the remembered rule is gone (empty when it is not).
    QString loadRules(bool readDatabase = true);
    void showSelectedRule();
    void applyOptions(const settings::Options& o);
    void collectOptions(settings::Options& o) const;

    // Commands of the link table.
    // The first selected row; without a selection the status line asks for one.
    std::optional<linkcapture::LinkRow> getTableDatas();
    // Opens the first selected link in the browser; gives its extraction code, or nothing
    // when no row is selected or the link is not a web address. The status line says
    // whether it opened once the launcher has answered.
    std::optional<std::u32string> openUrl();
    void copyCode2Clipboard();
    void openAndCopy();
    void cleanRepeat();
    void deleteHyperlink();
    void cleanAllHyperlinks();
    void moveTopHyperlink();
    void moveUpHyperlink();
    void moveDownHyperlink();
    void moveBottomHyperlink();
    void UpdateItemIndex();
    void onSeletionAllItems();

    RulePanel* rulePanel() const { return rulePanel_; }
    QTreeWidget* table() const { return ctrl_treeDatas; }
    // The command buttons, by caption ("打开" twice: open-and-copy first, open last).
    const std::vector<QToolButton*>& buttons() const { return buttons_; }
    // The whole value of a cell that its column cuts off (empty for one shown whole): the
    // cell's tooltip.
    QString cutCellText(const QModelIndex& index) const;
    // The tooltip of a cell: its whole value in lines of at most 80 characters when the cell
    // is cut off and tooltips are on, else empty (no tooltip).
    QString cellToolTipText(const QModelIndex& index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTableFrame();
    // The first selected row when its link is a web address; the status line says why not.
    std::optional<linkcapture::LinkRow> webRow();
    // Hands the row's link to the browser; the outcome goes to the status line (with the
    // code when withCode), a failure puts the link on the clipboard.
    void openInBrowser(const linkcapture::LinkRow& row, bool withCode);
    void appendRows(const std::vector<linkcapture::LinkRecord>& records);

    Host& host_;
    RulePanel* rulePanel_ = nullptr;
    QTreeWidget* ctrl_treeDatas = nullptr;
    std::vector<QToolButton*> buttons_;
};

} // namespace quenlor
