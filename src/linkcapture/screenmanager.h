#pragma once
// The rule manager window.
#include <QDialog>
#include <QSize>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>

class QCloseEvent;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quenlor {

class Host;
class screenEditer;

// Opens the rule manager modally; true when the rules may have changed. onChange runs
// after every write to the rule table, so the link tab can follow at once.
bool openScreenManager(Host& host, QWidget* owner, std::function<void()> onChange = {});

class screenManager : public QDialog {
    Q_OBJECT
public:
    static constexpr int INT_WINDOW_WIDTH = 650;
    static constexpr int INT_WINDOW_HEIGHT = 455;
    // Item data role of column 0 holding a row's rule id.
    static constexpr int INT_ID_ROLE = 0x0100 + 1; // Qt::UserRole + 1

    // screenSize: the screen the window is centred on (default: the owner's screen).
    screenManager(Host& host, QWidget* owner, QSize screenSize = {});

    void initUI();
    void initDatas();

    // Toolbar commands.
    void onAddScreen();
    void editScreenInfo();
    void deleteScreenInfo();
    void moveTopScreenInfo();
    void moveUpScreenInfo();
    void moveDownScreenInfo();
    void moveBottomScreenInfo();
    // Writes the positions 1, 2, 3 ... in table order and clears the order flag.
    void sortScreen();
    // Closes, asking first when the order changed; stays open on cancel.
    void close();
    void onDoubleItem(QTreeWidgetItem* item);

    // Rows of the table, written by the editor: values in column order (the sixth, the
    // note, is optional).
    void insertScreen(const QStringList& values, std::int64_t id);
    void updateScreen(const QStringList& values, std::int64_t id);

    // Opens the rule editor for a rule (0: a new one).
    void openEditor(std::int64_t id);

    bool isSortRequired = false;
    // True once anything was written to the rule table.
    bool rulesChanged() const { return rulesChanged_; }
    void markRulesChanged() {
        rulesChanged_ = true;
        if (onRulesChanged) onRulesChanged();
    }
    // Runs after every write to the rule table.
    std::function<void()> onRulesChanged;

    // Test seam: when set, it drives the editor instead of its modal loop.
    std::function<void(screenEditer&)> editorDriver;

    QTreeWidget* table() const { return ctrl_treeDatas; }
    QToolButton* toolButton(const QString& caption) const;
    QPushButton* ctrl_btnSort = nullptr;
    QPushButton* ctrl_btnClose = nullptr;
    // Id of a row.
    static std::int64_t rowId(const QTreeWidgetItem* item);
    // Where the window goes on a screen of the given size.
    static QPoint centredPosition(QSize screen, QSize window);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void setRow(QTreeWidgetItem* item, const QStringList& values);

    Host& host_;
    QTreeWidget* ctrl_treeDatas = nullptr;
    std::map<QString, QToolButton*> buttons_;
    bool rulesChanged_ = false;
};

} // namespace quenlor
