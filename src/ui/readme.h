#pragma once
// The start-up notice window: readme.txt of the program folder, read as lenient HTML,
// shown before the main window until the user asks not to see it again (the file is
// then renamed meread.txt, replacing an older meread.txt).
#include <QDialog>
#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QPushButton;
class QTextEdit;

namespace quenlor {

// Shows the notice when readme.txt exists in the folder; returns after it was closed.
void showReadmeIfPresent(const std::filesystem::path& programFolder);

// The look of one top-level element of the notice.
struct NoticeStyle {
    QString family = QStringLiteral("宋体");
    int size = 12; // points, 4 to 50
    QString color = QStringLiteral("black");
    bool bold = false;
};

// One piece of the notice in document order: a top-level text (no style), or the whole
// text of a top-level element with its style "TAG"n (n counts the top-level nodes from
// 1). An element with a bad size or colour keeps its name but has no style.
struct NoticePiece {
    QString text;
    QString styleName;
    std::optional<NoticeStyle> style;
};

// Parses the notice; prints "颜色设置出错：" and the colour value for every element whose
// size is not a whole number or whose colour is not valid.
std::vector<NoticePiece> parseNotice(const std::u32string& notice);

class readme : public QDialog {
public:
    explicit readme(std::filesystem::path programFolder, QWidget* parent = nullptr);

    // Reads and formats the notice; false when readme.txt is gone or unreadable.
    bool loadNotice();
    // Reads and formats the notice, then waits until the window is closed.
    void showWindow();
    // Renames the notice file when "不再显示本窗口" is ticked, then closes the window.
    void closeNotice();

    QTextEdit* textArea() const { return ctrl_textContent; }
    QCheckBox* checkBox() const { return ctrl_chkNoShow; }
    QPushButton* closeButton() const { return ctrl_butClose; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    std::filesystem::path folder_;
    QTextEdit* ctrl_textContent = nullptr;
    QCheckBox* ctrl_chkNoShow = nullptr;
    QPushButton* ctrl_butClose = nullptr;
    bool closing_ = false;
};

} // namespace quenlor
