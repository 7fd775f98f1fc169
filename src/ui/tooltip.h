#pragma once
// The program's tooltip window: a frameless, always-on-top tip directly above its widget,
// sized from the text (width W × 6 + 4 + M × 2 + 1, height L × 12 + 4 + 1 for the widest
// line's display width W, L lines and M markers), "宋体" 9 on #ffffe0 with the emphasis
// markup (a span never crosses a line break).
#include "settings/settingkeys.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>

class QTimer;
class QWidget;

namespace quenlor {

class ToolTip {
public:
    explicit ToolTip(QWidget* widget, int timeMs = settings::Options{}.tipTime * 1000);
    ~ToolTip();
    ToolTip(const ToolTip&) = delete;
    ToolTip& operator=(const ToolTip&) = delete;

    // Opens the tip for the text; nothing while a tip is open, for empty text or for a
    // display time of 0 (or less).
    void showtip(const QString& text);
    // Closes the open tip and cancels its hide timer.
    void hidetip();
    // Display time of the next tip, in milliseconds.
    void setTime(int ms) { time_ = ms; }
    int time() const { return time_; }

    // Display width of one line without its markers.
    static int getRealLen(const QString& line);
    // Number of lines and the display width of the widest one.
    static std::pair<int, int> getTextInfo(const QString& text);
    // The tip's size for a text.
    static std::pair<int, int> tipSize(const QString& text);

    // The open tip window (null while none is open), its text area and the last text.
    QWidget* tipWindow() const { return tip_; }
    QWidget* textArea() const;
    const QString& text() const { return text_; }
    QWidget* widget() const { return widget_; }

private:
    void insertTipText(const QString& text);

    QWidget* widget_;
    QPointer<QWidget> tip_;
    QPointer<QTimer> timer_;
    int time_;
    QString text_;
};

// Attaches a tooltip to a widget; the display time (seconds, 0 = no tip) is read from
// tipTime at every pointer entry. A second call for the same widget replaces the first
// tooltip. Handlers the widget already has for entering and leaving keep working.
void createToolTip(QWidget* widget, const QString& text, std::function<int()> tipTime);
// The tooltip attached to a widget by createToolTip, or null.
ToolTip* toolTipOf(QWidget* widget);

} // namespace quenlor
