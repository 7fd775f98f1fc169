#pragma once
// The rule editor's preview: a sample text and the links, codes and passwords that the rule
// as typed captures from it, with the rule's problems named.
#include "linkcapture/engine.h"

#include <QObject>
#include <functional>

class QGridLayout;
class QLabel;
class QWidget;
class QPlainTextEdit;
class QTimer;
class QTreeWidget;

namespace quenlor {

class RulePreview : public QObject {
    Q_OBJECT
public:
    // The fields are made as children of the dialog; tip attaches a tooltip the way the
    // dialog does.
    RulePreview(QWidget* dialog, const std::function<void(QWidget*, const QString&)>& tip);

    // Puts the labels in the grid's first column and the fields over columns 1 to last,
    // from row on; gives the row after them.
    int addTo(QGridLayout* grid, int row, int last);
    // The rule to try; the list follows shortly after the last change.
    void setRule(const linkcapture::LinkRule& rule);
    // Runs the capture now (the tests do not wait for the timer).
    void refresh();

    QPlainTextEdit* ctrl_textSample = nullptr;
    QTreeWidget* ctrl_treeResult = nullptr;
    QLabel* ctrl_labelResult = nullptr;

private:
    QWidget* dialog_;
    linkcapture::LinkRule rule_;
    QTimer* timer_ = nullptr;
};

} // namespace quenlor
