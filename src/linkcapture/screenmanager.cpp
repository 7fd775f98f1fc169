#include "linkcapture/screenmanager.h"

#include "linkcapture/linktable.h"
#include "linkcapture/ruledb.h"
#include "linkcapture/screeneditor.h"
#include "settings/database.h"
#include "ui/asker.h"
#include "base/constant.h"
#include "ui/host.h"
#include "ui/images.h"
#include "base/diagnostics.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quenlor {

namespace {

int charsWide(const QWidget* w, int chars) { return w->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars; }

struct ToolEntry {
    const char* caption;
    const char* image;
    void (screenManager::*command)();
};

const ToolEntry kTools[] = {
    {"添加", "newS.png", &screenManager::onAddScreen},
    {"修改", "edit.png", &screenManager::editScreenInfo},
    {"删除", "delete.png", &screenManager::deleteScreenInfo},
    {"置顶", "top.png", &screenManager::moveTopScreenInfo},
    {"上移", "up.png", &screenManager::moveUpScreenInfo},
    {"下移", "down.png", &screenManager::moveDownScreenInfo},
    {"置底", "bottom.png", &screenManager::moveBottomScreenInfo},
};

} // namespace

screenManager::screenManager(Host& host, QWidget* owner, QSize screenSize) : QDialog(owner), host_(host) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("链接筛选规则管理窗口"));
    setFixedSize(INT_WINDOW_WIDTH, INT_WINDOW_HEIGHT);
    setModal(true);
    QIcon icon = publicMethods::loadIcon(host_.folders(), QStringLiteral("screen.ico"));
    if (!icon.isNull()) setWindowIcon(icon);
    if (!screenSize.isValid()) {
        QScreen* s = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
        if (s) screenSize = s->geometry().size();
    }
    if (screenSize.isValid()) move(centredPosition(screenSize, size()));
    initUI();
    initDatas();
}

QPoint screenManager::centredPosition(QSize screen, QSize window) {
    return {(screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2};
}

void screenManager::initUI() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(4);

    auto* bar = new QToolBar(this);
    bar->setMovable(false);
    for (const ToolEntry& t : kTools) {
        auto* b = new QToolButton(bar);
        b->setText(QString::fromUtf8(t.caption));
        b->setAutoRaise(true);
        publicMethods::loadImage(host_.folders(), QString::fromUtf8(t.image), b);
        auto command = t.command;
        connect(b, &QToolButton::clicked, this, [this, command] { (this->*command)(); });
        bar->addWidget(b);
        buttons_[b->text()] = b;
    }
    layout->addWidget(bar);

    ctrl_treeDatas = new QTreeWidget(this);
    ctrl_treeDatas->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ctrl_treeDatas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ctrl_treeDatas->verticalScrollBar()->setFixedWidth(16);
    ctrl_treeDatas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The five visible columns and the scroll bar fill the window's width exactly.
    ctrl_treeDatas->setFrameShape(QFrame::NoFrame);
    publicMethods::setColumns(ctrl_treeDatas,
                              {QStringLiteral("筛选名称"), QStringLiteral("匹配表达式"), QStringLiteral("提取码匹配"),
                               QStringLiteral("解压密码匹配"), QStringLiteral("可忽略的域名"), QStringLiteral("说明")},
                              {90, 230, 80, 80, 150, 0}, 17, 1);
    // The expression column takes what the others leave, so that headings widened to their
    // captions never push the last one past the edge.
    ctrl_treeDatas->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    connect(ctrl_treeDatas, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { onDoubleItem(item); });
    layout->addWidget(ctrl_treeDatas, 1);

    auto* buttons = new QHBoxLayout;
    ctrl_btnSort = new QPushButton(QStringLiteral("更新排序"), this);
    ctrl_btnClose = new QPushButton(QStringLiteral("关闭窗口"), this);
    for (QPushButton* b : {ctrl_btnSort, ctrl_btnClose}) {
        b->setFixedWidth(charsWide(b, 12) + 8);
        b->setAutoDefault(false);
    }
    buttons->addStretch();
    buttons->addWidget(ctrl_btnSort);
    buttons->addWidget(ctrl_btnClose);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(ctrl_btnSort, &QPushButton::clicked, this, [this] { sortScreen(); });
    connect(ctrl_btnClose, &QPushButton::clicked, this, [this] { close(); });
}

QToolButton* screenManager::toolButton(const QString& caption) const {
    auto it = buttons_.find(caption);
    return it == buttons_.end() ? nullptr : it->second;
}

std::int64_t screenManager::rowId(const QTreeWidgetItem* item) {
    return item ? item->data(0, INT_ID_ROLE).toLongLong() : 0;
}

void screenManager::initDatas() {
    ctrl_treeDatas->clear();
    publicMethods::setDatabFromSQL(host_.folders().database(), constant::STR_DATADASS_CREATE_TABLE_SCREEN);
    QList<QTreeWidgetItem*> items;
    for (const auto& rule : linkcapture::listRulesForManager(host_.folders().database())) {
        auto* item = new QTreeWidgetItem;
        item->setData(0, INT_ID_ROLE, QVariant::fromValue<qlonglong>(rule.id));
        QStringList values;
        for (const auto& f : rule.fields) values << QString::fromStdU32String(f);
        setRow(item, values);
        items.append(item);
    }
    ctrl_treeDatas->addTopLevelItems(items);
    publicMethods::showInterlacedStyle(ctrl_treeDatas);
}

void screenManager::setRow(QTreeWidgetItem* item, const QStringList& values) {
    for (int c = 0; c < values.size() && c < 6; ++c) item->setText(c, values[c]);
}

void screenManager::insertScreen(const QStringList& values, std::int64_t id) {
    auto* item = new QTreeWidgetItem;
    item->setData(0, INT_ID_ROLE, QVariant::fromValue<qlonglong>(id));
    setRow(item, values);
    ctrl_treeDatas->addTopLevelItem(item);
    publicMethods::showInterlacedStyle(ctrl_treeDatas);
}

void screenManager::updateScreen(const QStringList& values, std::int64_t id) {
    for (int i = 0; i < ctrl_treeDatas->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ctrl_treeDatas->topLevelItem(i);
        if (rowId(item) == id) setRow(item, values);
    }
}

void screenManager::openEditor(std::int64_t id) {
    screenEditer editor(host_, this, host_.tipTime(), id);
    if (editorDriver)
        editorDriver(editor);
    else
        editor.exec();
    if (editor.confirmed()) markRulesChanged();
}

void screenManager::onAddScreen() { openEditor(0); }

void screenManager::editScreenInfo() {
    auto sel = publicMethods::selectedRows(ctrl_treeDatas);
    if (sel.empty()) return;
    openEditor(rowId(ctrl_treeDatas->topLevelItem(static_cast<int>(sel.front()))));
}

void screenManager::onDoubleItem(QTreeWidgetItem* item) {
    if (!item) return;
    openEditor(rowId(item));
}

void screenManager::deleteScreenInfo() {
    auto sel = publicMethods::selectedRows(ctrl_treeDatas);
    if (sel.empty()) return;
    Answer a = host_.asker().askYesNoCancel(this, QStringLiteral("删除筛选信息"),
                                            QStringLiteral("当前已选中%1条筛选信息，是否确定要删除？").arg(sel.size()));
    if (a != Answer::Yes) return;
    for (std::size_t place : sel) {
        std::int64_t id = rowId(ctrl_treeDatas->topLevelItem(static_cast<int>(place)));
        publicMethods::setDatabFromSQL(host_.folders().database(), "DELETE FROM screen WHERE id = ?", {id});
    }
    publicMethods::deleteTableItem(ctrl_treeDatas);
    markRulesChanged();
}

void screenManager::moveTopScreenInfo() {
    publicMethods::moveTop(ctrl_treeDatas);
    isSortRequired = true;
}

void screenManager::moveUpScreenInfo() {
    publicMethods::moveUp(ctrl_treeDatas);
    isSortRequired = true;
}

void screenManager::moveDownScreenInfo() {
    publicMethods::moveDown(ctrl_treeDatas);
    isSortRequired = true;
}

void screenManager::moveBottomScreenInfo() {
    publicMethods::moveBottom(ctrl_treeDatas);
    isSortRequired = true;
}

void screenManager::sortScreen() {
    const int n = ctrl_treeDatas->topLevelItemCount();
    if (n > 0) {
        // One connection and one transaction for all positions: a long rule list is
        // written at once, and a failure leaves the previous positions whole.
        try {
            publicMethods::DbConnection conn(host_.folders().database());
            conn.query("BEGIN");
            try {
                for (int k = 0; k < n; ++k)
                    conn.query("UPDATE screen SET sort = ? WHERE id = ?",
                               {std::int64_t(k + 1), rowId(ctrl_treeDatas->topLevelItem(k))});
                conn.query("COMMIT");
            } catch (...) {
                try {
                    conn.query("ROLLBACK");
                } catch (...) {
                }
                throw;
            }
            markRulesChanged();
        } catch (const std::exception& e) {
            diagnostics::Line() << "sortScreen:" << e.what();
        }
    }
    isSortRequired = false;
}

void screenManager::close() {
    if (isSortRequired) {
        Answer a = host_.asker().askYesNoCancel(
            this, QStringLiteral("筛选信息排序"),
            QStringLiteral(
                "筛选信息顺序已有改变，需要保存当前顺序吗？\n【是】 排序后关闭窗口\n【否】不排序直接关闭窗口\n取消操作"));
        if (a == Answer::Cancel) return;
        if (a == Answer::Yes) sortScreen();
    }
    done(QDialog::Rejected);
}

void screenManager::closeEvent(QCloseEvent* event) {
    event->ignore();
    close();
}

void screenManager::reject() { close(); }

bool openScreenManager(Host& host, QWidget* owner, std::function<void()> onChange) {
    screenManager manager(host, owner);
    manager.onRulesChanged = std::move(onChange);
    manager.exec();
    return manager.rulesChanged();
}

} // namespace quenlor
