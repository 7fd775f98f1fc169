#pragma once
// The text tab: capture options and the collecting text box with its commands.
#include "settings/settingkeys.h"
#include "textcapture/textclean.h"
#include "transform/stage.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace quenlor {

class Host;
class TextBox;

class TextPanel : public QWidget {
    Q_OBJECT
public:
    TextPanel(Host& host, QWidget* parent = nullptr);

    // The text branch of the capture dispatch: the capture road of one text
    // (textcapture::captureText) with the tab's options, then the append and its message.
    // The text is the clipboard text as read; the road runs the before-capture steps.
    // formatted: the text is the fragment of the clipboard's HTML entry, cleaned as markup.
    // False when the capture ran out of its time budget and was given up (nothing appended).
    bool captureText(const std::u32string& text, const transform::StageOptions& stage, transform::StageReport* report,
                     bool formatted = false);
    bool isEmpty() const;
    // Clears text, counter and undo history without asking (new capture task).
    void clearAll();
    int textCounter() const;
    std::u32string collectedText() const;
    // Marks an undo boundary and makes the box read-only unless editable.
    void setEditable(bool editable);
    void applyOptions(const settings::Options& o);
    void collectOptions(settings::Options& o) const;

    // The capture options as the controls show them now (counter included).
    textcapture::TextOptions textOptions() const;
    // Appends one prepared piece in the chosen connect mode; false for empty text.
    bool insertTextContent(const std::u32string& text);
    TextBox* textBox() const { return textDatas_; }

    // The four commands of the group "捕获内容".
    void undoTextBox();
    void copyTextBox();
    void cleanTextBox();
    void exportTextBox();

    // Handlers of the option controls.
    void onSetState_Connect();
    void onSetState_Index();
    void onCheckIndexFomat();
    void onSetState_Intercept();
    void onCheckeyFormat(QLineEdit* entry);

signals:
    // "撤消" took a capture back (the auto-save follows it).
    void undone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildRows(QWidget* box);
    void buildGroup(QWidget* box);
    // Enables the controls the interception mode uses.
    void applyInterceptState(int mode);
    void applyNumberingAndInterception(const settings::Options& o);

    Host& host_;
    QCheckBox* chkBlankLink_ = nullptr;
    QCheckBox* chkBlankIndent_ = nullptr;
    QComboBox* comConnectModel_ = nullptr;
    QLineEdit* textSeparator_ = nullptr;
    QComboBox* comIndexModel_ = nullptr;
    QCheckBox* chkIndexEnter_ = nullptr;
    QSpinBox* spbStartIndex_ = nullptr;
    QCheckBox* chkHtml_ = nullptr;
    QComboBox* comInterceptModel_ = nullptr;
    QComboBox* comInterceptHandle_ = nullptr;
    QComboBox* comIncludeHandle_ = nullptr;
    QLineEdit* textInterceptKey1_ = nullptr;
    QLineEdit* textInterceptKey2_ = nullptr;
    QSpinBox* spbLenght1_ = nullptr;
    QSpinBox* spbLenght2_ = nullptr;
    QPushButton* butUndo_ = nullptr;
    QPushButton* butCopy_ = nullptr;
    QPushButton* butClean_ = nullptr;
    QPushButton* butExport_ = nullptr;
    TextBox* textDatas_ = nullptr;
};

} // namespace quenlor
