#include "linkcapture/exportactions.h"

#include "linkcapture/export.h"
#include "ui/asker.h"
#include "base/constant.h"
#include "base/files.h"
#include "ui/host.h"
#include "ui/launch.h"
#include "ui/widgetfit.h"
#include "base/strings.h"
#include "base/diagnostics.h"

#include <QFont>
#include <QPushButton>
#include <array>
#include <cstring>

namespace quenlor {

namespace pm = publicMethods;

namespace {

struct DialogSetup {
    const char* titleWord;
    const char* extension;
    const char* filter;
};

// Title word, extension of the suggested name and the first file type of each kind.
constexpr std::array<DialogSetup, 3> kDialogs = {{
    {"文本文件", "txt", "文本文件 (*.txt)"},
    {"Excel文档", "xlsx", "Excel 文档 (*.xlsx *.xls)"},
    {"网页文件", "htm", "页面文件 (*.html *.htm)"},
}};

std::filesystem::path toPath(const QString& s) { return std::filesystem::path(s.toStdU16String()); }

bool noRows(Host& host, const std::vector<linkcapture::LinkRow>& rows) {
    if (!rows.empty()) return false;
    host.setStatusContent(QStringLiteral("未发现存在捕获的链接！"));
    return true;
}

} // namespace

std::filesystem::path getExportFilepath(Host& host, QWidget* owner, int kind) {
    if (kind < 0 || kind >= static_cast<int>(kDialogs.size())) kind = 0;
    const auto& d = kDialogs[static_cast<std::size_t>(kind)];
    const QString title = QStringLiteral("保存为%1").arg(QString::fromUtf8(d.titleWord));
    // In the folder of the last export while it still exists, else in the data folder.
    std::error_code ec;
    std::filesystem::path folder = host.exportFolder();
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) folder = host.folders().data;
    const QString suggested = pm::pathForMessage(
        folder /
        std::filesystem::path(u8"捕获数据." + std::u8string(d.extension, d.extension + std::strlen(d.extension))));
    const QStringList filters = {QString::fromUtf8(d.filter), QStringLiteral("所有文件 (*.*)")};
    const QString chosen = host.asker().getSaveFileName(owner, title, suggested, filters);
    if (chosen.isEmpty()) return {};
    const std::filesystem::path path = toPath(chosen);
    host.setExportFolder(path.parent_path());
    return path;
}

void showWriteFailure(Host& host, const std::filesystem::path& file) {
    const std::u32string cause = publicMethods::writeErrorText(publicMethods::lastWriteError(), host.strCode());
    host.setStatusContent(QStringLiteral("@1导出失败@1：无法写入“@2%1@2”（%2）！")
                              .arg(pm::pathForMessage(file), QString::fromStdU32String(cause)));
}

void showSavedMessage(Host& host, const QString& message, const std::filesystem::path& file) {
    auto* button = new QPushButton(QStringLiteral(" 打开 "));
    button->setObjectName(QStringLiteral("ctrl_butOpenExport"));
    button->setFont(QFont(QStringLiteral("宋体"), 9));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: #0000EE; border: none; padding: 0px; }"));
    button->setFixedSize(button->sizeHint());
    QObject::connect(button, &QPushButton::clicked, button, [&host, button, file] {
        // The status line outlives the button only until its next message; the outcome
        // is shown only while the button is still there.
        launchFile(button, file, [&host, file](const publicMethods::OpenOutcome& o) {
            if (o.kind == publicMethods::OpenOutcome::Kind::Opened) return;
            host.writeClipboard(pm::pathForMessage(file).toStdU32String());
            host.setStatusContent(QStringLiteral("@1未能打开文件@1“@2%1@2”（%2），文件路径已复制到剪切板。")
                                      .arg(pm::pathForMessage(file), launchFailureReason(o)));
        });
    });
    host.setStatusContent(message, button, QString());
}

void export2Text(Host& host, QWidget* owner, const std::vector<linkcapture::LinkRow>& rows) {
    if (noRows(host, rows)) return;
    const auto path = getExportFilepath(host, owner, 0);
    if (path.empty()) return;
    if (!publicMethods::saveTextFile(path, linkcapture::linksToText(rows), host.strCode())) {
        showWriteFailure(host, path);
        return;
    }
    showSavedMessage(host, QStringLiteral("已成功将链接导出到“@2%1@2”文件中！").arg(pm::pathForMessage(path)), path);
}

void saveExcelFile(Host& host, QWidget* owner, const std::vector<linkcapture::LinkRow>& rows) {
    if (noRows(host, rows)) return;
    const auto path = getExportFilepath(host, owner, 1);
    if (path.empty()) return;
    std::size_t cut = 0;
    if (!linkcapture::saveLinksWorkbook(path, rows, &cut)) {
        showWriteFailure(host, path);
        return;
    }
    showSavedMessage(host, QStringLiteral("已成功将链接导出到“@2%1@2”文件中！").arg(pm::pathForMessage(path)), path);
    if (cut > 0)
        host.setStatusContent(QStringLiteral("其中@1%1@1个单元格超过%2个字符，已截断（导出文本可保存完整内容）！")
                                  .arg(cut)
                                  .arg(publicMethods::INT_MAX_CELL_CHARS),
                              nullptr, QString(), true);
}

void export2HTML(Host& host, QWidget* owner, const std::vector<linkcapture::LinkRow>& rows) {
    if (noRows(host, rows)) return;
    // Read from the resources (images/ beside the program, or <prefix>/share/quenlor/images).
    const auto templatePath = host.folders().image(constant::STR_HTML_TEMPLATE_FILE);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(templatePath, ec)) {
        host.setStatusContent(QStringLiteral("未发现网页模板文件：“@2%1@2”").arg(pm::pathForMessage(templatePath)));
        return;
    }
    const auto path = getExportFilepath(host, owner, 2);
    if (path.empty()) return;
    std::u32string templateText;
    try {
        templateText = publicMethods::getTextfileContent(templatePath);
    } catch (const std::exception& e) {
        diagnostics::Line() << "export2HTML: " << e.what();
        host.setStatusContent(QStringLiteral("无法读取网页模板文件：“@2%1@2”").arg(pm::pathForMessage(templatePath)));
        return;
    }
    const auto page = linkcapture::buildHtmlPage(templateText, rows, host.strCode());
    if (!page) {
        host.setStatusContent(QStringLiteral("网页模板文件“@2%1@2”缺少循环标记@1[@LOOP->]@1或@1[@<-LOOP]@1，未导出！")
                                  .arg(pm::pathForMessage(templatePath)));
        return;
    }
    if (!publicMethods::saveTextFile(path, *page, host.strCode())) {
        showWriteFailure(host, path);
        return;
    }
    showSavedMessage(host, QStringLiteral("已成功将链接导出到“@2%1@2”网页文件中！").arg(pm::pathForMessage(path)),
                     path);
}

} // namespace quenlor
