#pragma once
// The rule editor dialog: one link rule created or changed, validated and written.
#include "settings/settingkeys.h"
#include "linkcapture/rulefields.h"

#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quenlor {

class Host;
class RulePreview;
class screenManager;

class screenEditer : public QDialog {
    Q_OBJECT
public:
    static constexpr int INT_SUB_WINDOW_WIDTH = 350;
    static constexpr int INT_SUB_WINDOW_HEIGHT = 250;
    // The preview below the fields widens and heightens the dialog by this much.
    static constexpr int INT_PREVIEW_WIDTH = 130;
    static constexpr int INT_PREVIEW_HEIGHT = 200;

    // id 0: a new rule. The manager receives the new or changed row.
    screenEditer(Host& host, screenManager* manager, int tipTime = settings::Options{}.tipTime, std::int64_t id = 0);

    void initUI();
    void initDatas();
    // The domain check; shows the error box and returns false for an unusable domain.
    bool onCheckDomain();
    // Validates, writes the rule, updates the manager and closes; stays open on refusal.
    void OK();
    // Closes without writing.
    void close();

    std::int64_t id() const { return id_; }
    bool confirmed() const { return confirmed_; }
    // The values shown in the manager's columns (name, expression, code keywords,
    // password keywords, domain, note).
    QStringList rowValues() const;

    int intTipTime = settings::Options{}.tipTime;

    QLineEdit* ctrl_entryName = nullptr;
    QLineEdit* ctrl_entryDomain = nullptr;
    QLineEdit* ctrl_entryExpression = nullptr;
    QComboBox* ctrl_comboExtraction = nullptr;
    QComboBox* ctrl_comboExcLocat = nullptr;
    QComboBox* ctrl_comboPassword = nullptr;
    QComboBox* ctrl_comboPwLocat = nullptr;
    QComboBox* ctrl_comboRemarks = nullptr;
    QPlainTextEdit* ctrl_textNote = nullptr;
    RulePreview* ctrl_preview = nullptr;
    QPushButton* ctrl_btnOK = nullptr;
    QPushButton* ctrl_btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tip(QWidget* w, const QString& text);
    // The preview follows the fields as typed.
    void updatePreview();
    void refuse(const QString& title, const QString& text);

    Host& host_;
    screenManager* manager_;
    std::int64_t id_;
    bool confirmed_ = false;
    bool checking_ = false;
    // The stored rule's fields too long to be read (shown empty).
    std::vector<OversizedField> oversized_;
};

} // namespace quenlor
