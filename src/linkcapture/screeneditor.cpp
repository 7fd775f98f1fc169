#include "linkcapture/screeneditor.h"
#include "linkcapture/rulefields.h"

#include "linkcapture/engine.h"
#include "linkcapture/locationtips.h"
#include "linkcapture/ruledb.h"

#include <algorithm>
#include "linkcapture/rulepreview.h"
#include "linkcapture/screenmanager.h"
#include "settings/database.h"
#include "ui/asker.h"
#include "base/constant.h"
#include "ui/host.h"
#include "ui/tooltip.h"
#include "ui/widgetfit.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <iostream>

namespace quenlor {

namespace {

std::u32string toU32(const QString& s) {
    auto v = s.toUcs4();
    return std::u32string(v.begin(), v.end());
}

QString fromView(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// A stored index into a value list; anything else (NULL, text, out of range) gives 0.
int storedIndex(int n, int count) { return n >= 0 && n < count ? n : 0; }

template <std::size_t N> void fill(QComboBox* box, const std::array<std::string_view, N>& values) {
    for (std::string_view v : values) box->addItem(fromView(v));
}

} // namespace

screenEditer::screenEditer(Host& host, screenManager* manager, int tipTime, std::int64_t id)
    : QDialog(manager), intTipTime(tipTime), host_(host), manager_(manager), id_(id) {
    // A fixed-size tool window: title and close button, no minimise or maximise.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(id_ == 0 ? QStringLiteral("添加链接筛选规则") : QStringLiteral("编辑链接筛选规则"));
    setModal(true);
    initUI();
    // Larger only when the font's rows need it.
    const QSize size = publicMethods::fixSizeAtLeast(
        this, QSize(INT_SUB_WINDOW_WIDTH + INT_PREVIEW_WIDTH, INT_SUB_WINDOW_HEIGHT + INT_PREVIEW_HEIGHT));
    QScreen* s = manager && manager->screen() ? manager->screen() : QGuiApplication::primaryScreen();
    if (s) {
        QSize screen = s->geometry().size();
        move((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
    }
    initDatas();
    updatePreview();
}

void screenEditer::tip(QWidget* w, const QString& text) {
    createToolTip(w, text, [this] { return intTipTime; });
}

void screenEditer::initUI() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };

    ctrl_entryName = new QLineEdit(this);
    ctrl_entryDomain = new QLineEdit(this);
    ctrl_entryExpression = new QLineEdit(this);
    for (QLineEdit* e : {ctrl_entryName, ctrl_entryDomain, ctrl_entryExpression}) publicMethods::showStartOfSetText(e);
    for (QLineEdit* e : {ctrl_entryName, ctrl_entryDomain, ctrl_entryExpression}) allowLongText(e);
    grid->addWidget(label("链接筛选名称"), 0, 0);
    grid->addWidget(ctrl_entryName, 0, 1, 1, 3);
    grid->addWidget(label("允许忽略的域名"), 1, 0);
    grid->addWidget(ctrl_entryDomain, 1, 1, 1, 3);
    grid->addWidget(label("筛选表达式"), 2, 0);
    grid->addWidget(ctrl_entryExpression, 2, 1, 1, 3);
    tip(ctrl_entryName, QStringLiteral("筛选链接的名称\n不建议超过12个汉字"));
    tip(ctrl_entryDomain,
        QStringLiteral("捕获中的链接允许省略域名\n用此域名来@2补充@2不完整的@2链接@2\n或不允许省略域名时此处设@1空@1"));
    tip(ctrl_entryExpression, QStringLiteral("筛选的@1主要@1设定，参考@2正则表达@2格式\n可用 @1*@1 "
                                             "号匹配任意多个链接中的合法字符\n建议先查看工具中预设筛选模式的格式"));

    auto makeLocat = [this] {
        auto* box = new QComboBox(this);
        box->setEditable(false);
        fill(box, constant::LIST_STR_COMBOBOX_LOCAT);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        publicMethods::setMinimumChars(box, 10);
        return box;
    };
    ctrl_comboExtraction = new QComboBox(this);
    ctrl_comboExtraction->setEditable(true);
    ctrl_comboExcLocat = makeLocat();
    ctrl_comboPassword = new QComboBox(this);
    ctrl_comboPassword->setEditable(true);
    ctrl_comboPwLocat = makeLocat();
    for (QComboBox* box : {ctrl_comboExtraction, ctrl_comboPassword}) {
        allowLongText(box->lineEdit());
        // The suggestions are the drop-down list; typing is never completed to one of them
        // (typing 提取码 must not become 提取码|密码), so the box holds what was typed.
        box->setCompleter(nullptr);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumContentsLength(4);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        publicMethods::showStartOfSetText(box->lineEdit());
    }
    grid->addWidget(label("匹配提取码"), 3, 0);
    grid->addWidget(ctrl_comboExtraction, 3, 1);
    grid->addWidget(label("位置"), 3, 2);
    grid->addWidget(ctrl_comboExcLocat, 3, 3);
    grid->addWidget(label("匹配解压密码"), 4, 0);
    grid->addWidget(ctrl_comboPassword, 4, 1);
    grid->addWidget(label("位置"), 4, 2);
    grid->addWidget(ctrl_comboPwLocat, 4, 3);
    tip(ctrl_comboExtraction, QStringLiteral("从数据中辨别@2提取码@2的@1关键字@1设定\n主要针对一些网盘链接用，"
                                             "无提取码的可置@2空@2\n多组关键字的用 @1|@1 并列：@2xxx|xxx|xxx@2"));
    tip(ctrl_comboExcLocat, codeLocationTip());
    tip(ctrl_comboPassword, QStringLiteral("从数据中辨别@2解压密码@2的@1关键字@1设定\n捕获无密码的资源时可置@2空@2\n"
                                           "多组关键字的用 @1|@1 并列：@2xxx|xxx|xxx@2"));
    tip(ctrl_comboPwLocat, passwordLocationTip());

    ctrl_comboRemarks = new QComboBox(this);
    ctrl_comboRemarks->setEditable(false);
    fill(ctrl_comboRemarks, constant::LIST_STR_COMBOBOX_REMARKS);
    grid->addWidget(label("备注提取方式"), 5, 0);
    grid->addWidget(ctrl_comboRemarks, 5, 1, 1, 3);
    tip(ctrl_comboRemarks, QStringLiteral("捕获时自动提取相应信息作为@2链接备注@2"));

    ctrl_textNote = new QPlainTextEdit(this);
    ctrl_textNote->setFixedHeight(ctrl_textNote->fontMetrics().lineSpacing() * 3 + 10);
    ctrl_textNote->setTabChangesFocus(true);
    grid->addWidget(label("说明"), 6, 0, Qt::AlignTop);
    grid->addWidget(ctrl_textNote, 6, 1, 1, 3);
    tip(ctrl_textNote, QStringLiteral("链接筛选的简单说明，建议写一些注意事项\n内容不宜太多，否则可能导致界面凌乱"));

    ctrl_preview = new RulePreview(this, [this](QWidget* w, const QString& t) { tip(w, t); });
    const int buttonRow = ctrl_preview->addTo(grid, 7, 3);

    auto* buttons = new QHBoxLayout;
    ctrl_btnOK = new QPushButton(QStringLiteral(" 确 定 "), this);
    ctrl_btnCancel = new QPushButton(QStringLiteral(" 取 消 "), this);
    for (QPushButton* b : {ctrl_btnOK, ctrl_btnCancel}) {
        publicMethods::setMinimumChars(b, 8);
        b->setAutoDefault(false);
        // A click on a button keeps the focus where it is, so confirming or cancelling
        // does not first run the domain check of a focus change.
        b->setFocusPolicy(Qt::TabFocus);
    }
    buttons->addStretch();
    buttons->addWidget(ctrl_btnOK);
    buttons->addWidget(ctrl_btnCancel);
    buttons->addStretch();
    grid->addLayout(buttons, buttonRow, 0, 1, 4);
    grid->setColumnStretch(1, 1);

    for (QLineEdit* e : {ctrl_entryDomain, ctrl_entryExpression})
        connect(e, &QLineEdit::textChanged, this, &screenEditer::updatePreview);
    for (QComboBox* box : {ctrl_comboExtraction, ctrl_comboPassword})
        connect(box, &QComboBox::editTextChanged, this, &screenEditer::updatePreview);
    for (QComboBox* box : {ctrl_comboExcLocat, ctrl_comboPwLocat, ctrl_comboRemarks})
        connect(box, &QComboBox::currentIndexChanged, this, &screenEditer::updatePreview);
    connect(ctrl_btnOK, &QPushButton::clicked, this, [this] { OK(); });
    connect(ctrl_btnCancel, &QPushButton::clicked, this, [this] { close(); });
    ctrl_entryDomain->installEventFilter(this);
}

void screenEditer::initDatas() {
    QString extraction, password;
    if (id_ != 0) {
        if (auto stored = linkcapture::readRule(host_.folders().database(), id_)) {
            const auto& r = stored->rule;
            auto text = [](const std::u32string& t) { return QString::fromStdU32String(t); };
            ctrl_entryName->setText(text(r.name));
            ctrl_entryExpression->setText(text(r.expression));
            extraction = text(r.extraction);
            password = text(r.password);
            ctrl_comboExcLocat->setCurrentIndex(storedIndex(r.excLocat, int(constant::LIST_STR_COMBOBOX_LOCAT.size())));
            ctrl_comboPwLocat->setCurrentIndex(storedIndex(r.pwLocat, int(constant::LIST_STR_COMBOBOX_LOCAT.size())));
            ctrl_entryDomain->setText(text(r.domain));
            ctrl_comboRemarks->setCurrentIndex(storedIndex(r.remarks, int(constant::LIST_STR_COMBOBOX_REMARKS.size())));
            ctrl_textNote->setPlainText(text(stored->note));
            ctrl_comboExtraction->addItem(extraction);
            ctrl_comboPassword->addItem(password);
        }
        // A field too long to be read shows empty; left empty, it keeps its stored value.
        oversized_ = oversizedFields(host_.folders().database(), id_);
        if (!oversized_.empty()) host_.setStatusContent(oversizedMessage(ctrl_entryName->text(), oversized_));
    }
    fill(ctrl_comboExtraction, constant::LIST_STR_COMBOBOX_EXTRACTION_CODE);
    fill(ctrl_comboPassword, constant::LIST_STR_COMBOBOX_PASSWORD);
    ctrl_comboExtraction->setCurrentIndex(0);
    ctrl_comboPassword->setCurrentIndex(0);
    ctrl_comboExtraction->setEditText(extraction);
    ctrl_comboPassword->setEditText(password);
}

void screenEditer::updatePreview() {
    linkcapture::LinkRule r;
    r.name = toU32(ctrl_entryName->text());
    r.expression = toU32(ctrl_entryExpression->text());
    r.domain = toU32(ctrl_entryDomain->text());
    r.extraction = toU32(ctrl_comboExtraction->currentText());
    r.password = toU32(ctrl_comboPassword->currentText());
    r.excLocat = std::max(0, ctrl_comboExcLocat->currentIndex());
    r.pwLocat = std::max(0, ctrl_comboPwLocat->currentIndex());
    r.remarks = std::max(0, ctrl_comboRemarks->currentIndex());
    ctrl_preview->setRule(r);
}

void screenEditer::refuse(const QString& title, const QString& text) { host_.asker().showError(this, title, text); }

bool screenEditer::onCheckDomain() {
    const QString domain = ctrl_entryDomain->text();
    if (domain.isEmpty()) return true;
    if (!linkcapture::rectifyDomain(toU32(domain)).empty()) return true;
    refuse(QStringLiteral("域名填写"), QStringLiteral("域名填写格式不正确！\n例：https://xxx.xxx.xxx"));
    return false;
}

bool screenEditer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ctrl_entryDomain && event->type() == QEvent::FocusOut && !checking_) {
        // Only a focus change inside the dialog counts; a box or another window taking
        // the focus would otherwise bring the check up again and again.
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            checking_ = true;
            onCheckDomain();
            checking_ = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QStringList screenEditer::rowValues() const {
    return {ctrl_entryName->text(),
            ctrl_entryExpression->text(),
            ctrl_comboExtraction->currentText(),
            ctrl_comboPassword->currentText(),
            ctrl_entryDomain->text(),
            ctrl_textNote->toPlainText()};
}

void screenEditer::OK() {
    const QString name = ctrl_entryName->text();
    if (name.toUcs4().size() < 2) {
        refuse(QStringLiteral("筛选名称"), QStringLiteral("请指定正确的筛选名称"));
        return;
    }
    // An expression too long to be shown and left empty is kept as stored (checked when it
    // was stored).
    const bool keepsExpression = ctrl_entryExpression->text().isEmpty() &&
                                 std::any_of(oversized_.begin(), oversized_.end(), [](const OversizedField& f) {
                                     return f.column == QLatin1String("expression");
                                 });
    if (!keepsExpression && ctrl_entryExpression->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("筛选表达式"),
               QStringLiteral("请填写筛选表达式！\n用 * 代表链接中变化的部分，例如：https://pan.baidu.com/s/*"));
        return;
    }
    const std::u32string expr = linkcapture::convertExpression(toU32(ctrl_entryExpression->text()));
    if (!keepsExpression && (expr.size() < 3 || !linkcapture::isCorrectRegular(expr))) {
        refuse(QStringLiteral("筛选表达式"),
               QStringLiteral("筛选表达式编写出错，尽量不要使用【\\、(、)、[、]】等字符！"));
        return;
    }
    if (!onCheckDomain()) return;

    const QStringList v = rowValues();
    // What the database could not give back is refused here, not stored to vanish.
    static const char* const kLabels[] = {"筛选名称",     "筛选表达式",     "匹配提取码",
                                          "匹配解压密码", "允许忽略的域名", "说明"};
    for (int i = 0; i < v.size(); ++i) {
        if (fitsTheDatabase(v[i])) continue;
        refuse(QString::fromUtf8(kLabels[i]), tooLongToStore(QString::fromUtf8(kLabels[i]), v[i]));
        return;
    }
    // Every value bound, whatever quotes or line breaks it holds.
    std::vector<publicMethods::DbValue> values;
    values.reserve(10);
    auto text = [&values](const QString& t) { values.emplace_back(std::in_place_type<std::string>, t.toStdString()); };
    auto number = [&values](int n) { values.emplace_back(std::in_place_type<std::int64_t>, n); };
    text(v[0]);
    text(v[1]);
    text(v[2]);
    text(v[3]);
    number(ctrl_comboExcLocat->currentIndex());
    number(ctrl_comboPwLocat->currentIndex());
    text(v[4]);
    number(ctrl_comboRemarks->currentIndex());
    text(v[5]);
    // A stored value too long to be shown, whose field was left empty, stays as stored.
    auto kept = [&](const char* column, int field) {
        for (const auto& f : oversized_)
            if (f.column == QLatin1String(column) && v[field].isEmpty()) return true;
        return false;
    };
    auto assign = [&](const char* column, int field) {
        return kept(column, field) ? QStringLiteral("%1 = %1").arg(QLatin1String(column))
                                   : QStringLiteral("%1 = ?").arg(QLatin1String(column));
    };
    if (id_ != 0) {
        // The values of kept columns are not bound.
        const std::pair<const char*, int> columns[] = {{"name", 0},     {"expression", 1}, {"extraction", 2},
                                                       {"password", 3}, {"domain", 4},     {"note", 5}};
        const int at[] = {0, 1, 2, 3, 6, 8}; // their places among the values
        for (int k = 5; k >= 0; --k)
            if (kept(columns[k].first, columns[k].second)) values.erase(values.begin() + at[k]);
    }
    if (id_ == 0) {
        if (!publicMethods::setDatabFromSQL(host_.folders().database(),
                                            "INSERT INTO screen (name, expression, extraction, password, excLocat, "
                                            "pwLocat, domain, remarks, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                            values)) {
            refuse(QStringLiteral("添加筛选信息"), QStringLiteral("筛选信息添加失败！"));
            return;
        }
        auto newId = publicMethods::getDataTableLastId(host_.folders().database(), constant::STR_SCREEN_TABLE);
        id_ = newId.value_or(0);
        if (manager_) {
            if (id_ != 0) manager_->insertScreen(v, id_);
            manager_->isSortRequired = true;
            manager_->markRulesChanged();
        }
    } else {
        values.emplace_back(std::in_place_type<std::int64_t>, id_);
        const QString sql = QStringLiteral("UPDATE screen SET %1, %2, %3, %4, excLocat = ?, pwLocat = ?, %5, "
                                           "remarks = ?, %6 WHERE id = ?")
                                .arg(assign("name", 0), assign("expression", 1), assign("extraction", 2),
                                     assign("password", 3), assign("domain", 4), assign("note", 5));
        if (!publicMethods::setDatabFromSQL(host_.folders().database(), sql.toStdString(), values)) {
            refuse(QStringLiteral("修改筛选信息"), QStringLiteral("筛选信息修改失败！"));
            return;
        }
        if (manager_) {
            manager_->updateScreen(v, id_);
            manager_->markRulesChanged();
        }
    }
    confirmed_ = true;
    accept();
}

void screenEditer::close() { reject(); }

} // namespace quenlor
