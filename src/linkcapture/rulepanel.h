#pragma once
// The inner notebook of the link tab: " 单一筛选 " (one rule, shown field by field and
// editable on the spot) and " 复合筛选 " (a check box per stored rule).
#include "linkcapture/engine.h"
#include "linkcapture/ruledb.h"
#include "settings/settingkeys.h"

#include <QTabWidget>
#include <cstdint>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QWidget;

namespace quenlor {

class Host;

class RulePanel : public QTabWidget {
    Q_OBJECT
public:
    explicit RulePanel(Host& host, QWidget* parent = nullptr);

    // Creates the rule table when missing, fills the selector (by `sort`, the custom rule
    // last) and the multi-rule list. The first call selects the remembered rule (by its id;
    // by its position when only that is stored), a later one keeps the chosen rule. When
    // that rule no longer exists the first entry is selected and the returned notice says
    // so (empty otherwise).
    QString loadRules(bool readDatabase = true);
    // After the rules changed in the rule manager: the selector and the list again, the
    // chosen rule kept (its fields shown again when the rule itself was changed); the
    // status line says when the chosen rule is gone.
    void reloadRules();
    // Fills the single-rule fields from the selected entry.
    void onChangeScreen();
    // Keeps the ticked ids: appended when ticked, removed when unticked.
    void modifyScreenSelecte(int place, std::int64_t id, bool ticked);

    int intScreenModel() const { return currentIndex(); }
    // The rule a single-rule capture applies: the fields as they stand, named after the
    // selector's entry ("自定义" for the custom rule).
    linkcapture::LinkRule currentRule() const;
    const std::vector<std::int64_t>& listChkValue() const { return listChkValue_; }
    const std::vector<std::int64_t>& listIds() const { return listIds_; }

    void applyOptions(const settings::Options& o);
    void collectOptions(settings::Options& o) const;

    // Field checks run when an entry loses focus; they only write the status line.
    void onCheckExpression();
    void onCheckDomain();
    void onCheckCode(QLineEdit* entry);

    // Widgets, for the tests.
    QComboBox* ctrl_comboScreen = nullptr;
    QLineEdit* ctrl_entryExpression = nullptr;
    QLineEdit* ctrl_entryDomain = nullptr;
    QComboBox* ctrl_comboRemarks = nullptr;
    QLabel* ctrl_labelNote = nullptr;
    QScrollArea* ctrl_scrollNote = nullptr; // holds the note label
    QLineEdit* ctrl_entryCode = nullptr;
    QComboBox* ctrl_comboCodeLocat = nullptr;
    QLineEdit* ctrl_entryPassword = nullptr;
    QComboBox* ctrl_comboPwLocat = nullptr;
    std::vector<QCheckBox*> listChkBoxes;
    QScrollArea* ctrl_scrollMulti() const { return multiArea_; }
    QToolButton* ctrl_butTickAll = nullptr;  // 全选
    QToolButton* ctrl_butTickNone = nullptr; // 全不选
    // Ticks or unticks every box of the multi-rule list (as clicks on each would).
    void tickAll(bool on);
    // The height of one line of the multi-rule list with the gap below it.
    int linePitch() const { return linePitch_; }

signals:
    // A box of 复合筛选 was ticked or unticked.
    void ticksChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSingleTab();
    QWidget* buildMultiTab();
    void buildMultiList(const std::vector<std::int64_t>& ids, const std::vector<std::u32string>& names);
    void clearFields();
    void fitWholeLines();
    void onChangedScreenModel(int index);

    Host& host_;
    std::vector<std::int64_t> listIds_;
    std::vector<std::int64_t> listChkValue_;
    int savedScreen_ = 0;
    std::int64_t savedScreenId_ = -1;
    // The stored rule the single-rule fields were last filled from.
    std::optional<linkcapture::StoredRule> shownRule_;
    bool loaded_ = false;
    QScrollArea* multiArea_ = nullptr;
    QWidget* multiHolder_ = nullptr;
    int linePitch_ = 1;
    QGridLayout* multiGrid_ = nullptr;
};

} // namespace quenlor
