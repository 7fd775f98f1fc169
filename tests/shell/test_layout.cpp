// The fixed windows laid out with a narrow, a wide and a very wide interface font, at the
// scale factor the test runs with (QT_SCALE_FACTOR, one CTest entry per factor): the link
// tab with both rule modes, the text tab, the rule manager and editor, the settings dialog. Nothing
// may overlap, stick out, or be cut (labels, check boxes, buttons, drop-down entries, tabs,
// column headers). The main window and the settings dialog keep their sizes with every one
// of these fonts; the rule editor may grow by a few pixels for the very wide one.
#include "fixture.h"
#include "layoutcheck.h"

#include "linkcapture/linkpanel.h"
#include "linkcapture/rulepanel.h"
#include "linkcapture/screeneditor.h"
#include "linkcapture/screenmanager.h"
#include "settings/setupdialog.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <filesystem>
#include <iostream>

using namespace quenlor;
using namespace quenlor::test;

namespace {

struct FontCase {
    const char* family;
    int pointSize;
    const char* what;
};

// Average character widths at 96 dpi: 5, 6, 8 and 12 pixels. DejaVu Sans has no Chinese:
// its Chinese comes from the fallback font, as on a Linux desktop without a Chinese
// interface font.
const FontCase kFonts[] = {
    {"DejaVu Sans", 7, "small"},
    {"DejaVu Sans", 9, "narrow"},
    {"WenQuanYi Micro Hei", 9, "wide"},
    {"Droid Sans Fallback", 9, "very wide"},
};

std::string scaleFactor() {
    const QByteArray f = qgetenv("QT_SCALE_FACTOR");
    return f.isEmpty() ? "1" : f.toStdString();
}

class LayoutTest : public ::testing::TestWithParam<FontCase> {
protected:
    void SetUp() override {
        const FontCase& fc = GetParam();
        saved_ = QApplication::font();
        QFont font(QString::fromUtf8(fc.family), fc.pointSize);
        const QString real = QFontInfo(font).family();
        if (real.compare(font.family(), Qt::CaseInsensitive) != 0)
            GTEST_FAIL() << fc.family << " is not installed (got \"" << real.toStdString() << "\" on the "
                         << QGuiApplication::platformName().toStdString() << " platform, which has "
                         << QFontDatabase::families().size()
                         << " families): scripts/deps.sh test installs the test fonts";
        QApplication::setFont(font);
        std::filesystem::copy_file(QUENLOR_PRESET_DB, f_.dir.db());
        copyImages(f_.dir.path());
        label_ = std::string(fc.family) + " " + std::to_string(fc.pointSize) + "pt (" + fc.what + ", average " +
                 std::to_string(QFontMetrics(font).averageCharWidth()) + " px) at scale " + scaleFactor();
    }
    void TearDown() override { QApplication::setFont(saved_); }

    // The problems of a shown window, reported under the window's name; its size is
    // reported when it is not the nominal one, and may exceed it by at most `growth`.
    void expectClean(QWidget* window, const std::string& what, QSize nominal, int growth = 0) {
        QApplication::processEvents();
        if (window->devicePixelRatioF() != qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble())
            std::cout << what << ": device pixel ratio " << window->devicePixelRatioF() << std::endl;
        const auto problems = LayoutCheck(window).problems();
        // QUENLOR_LAYOUT_SHOTS=folder keeps a picture of every window checked.
        if (const QString shots = qEnvironmentVariable("QUENLOR_LAYOUT_SHOTS"); !shots.isEmpty()) {
            QString file = QString::fromStdString(label_ + " " + what)
                               .replace(QRegularExpression(QStringLiteral("[^\\w.]+"),
                                                           QRegularExpression::UseUnicodePropertiesOption),
                                        QStringLiteral("-"));
            window->grab().save(shots + QLatin1Char('/') + file + QStringLiteral(".png"));
        }
        std::string all;
        for (const auto& p : problems) all += "\n  " + p;
        EXPECT_TRUE(problems.empty()) << label_ << ", " << what << ":" << all;
        if (window->size() != nominal)
            std::cout << label_ << ", " << what << ": " << window->width() << "x" << window->height() << " instead of "
                      << nominal.width() << "x" << nominal.height() << std::endl;
        // A wide font may enlarge a window by a few pixels, never by a lot.
        EXPECT_LE(window->width(), nominal.width() + growth) << label_ << ", " << what;
        EXPECT_LE(window->height(), nominal.height() + growth) << label_ << ", " << what;
    }

    ShellFixture f_;
    QFont saved_;
    std::string label_;
};

TEST_P(LayoutTest, MainWindowTabs) {
    main w(f_.deps());
    w.show();
    RulePanel* rules = w.linkPanel()->rulePanel();
    ASSERT_GT(rules->ctrl_comboScreen->count(), 1) << "the preset rules are missing";
    const QSize nominal(685, 550);
    w.tabs()->setCurrentIndex(0);
    rules->setCurrentIndex(0);
    expectClean(&w, "link tab, 单一筛选", nominal);
    rules->setCurrentIndex(1);
    expectClean(&w, "link tab, 复合筛选", nominal);
    w.tabs()->setCurrentIndex(1);
    expectClean(&w, "text tab", nominal);
}

TEST_P(LayoutTest, RuleEditor) {
    main w(f_.deps());
    screenEditer editor(w, nullptr, 8, 1);
    editor.show();
    expectClean(&editor, "rule editor",
                QSize(screenEditer::INT_SUB_WINDOW_WIDTH + screenEditer::INT_PREVIEW_WIDTH,
                      screenEditer::INT_SUB_WINDOW_HEIGHT + screenEditer::INT_PREVIEW_HEIGHT),
                40);
}

TEST_P(LayoutTest, RuleManager) {
    main w(f_.deps());
    screenManager manager(w, nullptr);
    manager.show();
    expectClean(&manager, "rule manager", QSize(screenManager::INT_WINDOW_WIDTH, screenManager::INT_WINDOW_HEIGHT));
}

TEST_P(LayoutTest, SettingsDialog) {
    main w(f_.deps());
    setup dialog(w, &w, 8);
    dialog.show();
    expectClean(&dialog, "settings dialog", QSize(setup::INT_SETUP_WINDOW_WIDTH, setup::INT_SETUP_WINDOW_HEIGHT));
}

INSTANTIATE_TEST_SUITE_P(Fonts, LayoutTest, ::testing::ValuesIn(kFonts),
                         [](const ::testing::TestParamInfo<FontCase>& info) {
                             std::string n = std::string(info.param.what) + std::to_string(info.param.pointSize);
                             for (char& c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });

} // namespace
