// The toolbar of the main window: buttons, separators, tooltips and their commands.
#include "shell/mainwindow.h"

#include <QToolBar>
#include <QToolButton>

namespace quenlor {

void main::buildToolbar() {
    ctrl_toolbar = new QToolBar(this);
    ctrl_toolbar->setObjectName(QStringLiteral("ctrl_toolbar"));
    ctrl_toolbar->setMovable(false);
    ctrl_toolbar->setFloatable(false);
    ctrl_toolbar->setIconSize(QSize(32, 32));
    ctrl_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    auto add = [this](const QString& label, const QString& tip, auto command) {
        auto* b = new QToolButton(ctrl_toolbar);
        b->setText(label);
        b->setObjectName(label);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(b, &QToolButton::clicked, this, command);
        ctrl_toolbar->addWidget(b);
        buttons_[label] = b;
        if (!tip.isEmpty()) createToolTip(b, tip);
    };

    ctrl_toolbar->addSeparator();
    add(QStringLiteral("新建"), QStringLiteral("创建新的捕获任务\n将@2清除@2捕获到的@2数据@2"),
        [this] { newCapture(); });
    add(QStringLiteral("捕获"), QStringLiteral("@1捕获@1当前剪切板中数据"), [this] { capture(); });
    add(QStringLiteral("开始"),
        QStringLiteral("开始进入剪切板@1监听模式@1\n当剪切板内容@2发生变化@2时自动@2捕获@2数据"), [this] { start(1); });
    add(QStringLiteral("停止"), QStringLiteral("@1停止监听@1剪切板内容"), [this] { stop(1); });
    ctrl_toolbar->addSeparator();
    add(QStringLiteral("筛选"), QStringLiteral("打开@1链接筛选管理@1窗口\n允许修改、添加、删除@2筛选规则@2"),
        [this] { screenManager(); });
    add(QStringLiteral("设置"), QStringLiteral("打开@1软件设置@1窗口"), [this] { openSetupWindow(); });
    ctrl_toolbar->addSeparator();
    add(QStringLiteral("关于"), QString(), [this] { openAbout(); });
}

} // namespace quenlor
