#pragma once
// The About window: product name, version and date, the logo, the donation QR code
// with its appeal, and the download address as a clickable link.
#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace quenlor {

// Builds the About window over its owner, runs it until it is closed. The data folder,
// when given, is shown below the donation group; the licence line beside the close button
// links to the program's licence and to the third-party notices.
void openAboutWindow(QWidget* owner, const QString& dataFolder = QString());

class about : public QDialog {
public:
    explicit about(QWidget* owner, const QString& dataFolder = QString());

    // Opens strUrl in the default web browser.
    void link_clicked();
    void ctrl_butClose_clicked();
    // Shows the licence ("licence": GPL-3.0) or the third-party notices ("notices", with
    // the LGPL-3.0 that Qt is under) in a window over this one; returns that window.
    QDialog* showLicence(const QString& which);

    const QString& url() const { return strUrl; }
    QLabel* logo() const { return ctrl_labLogo; }
    QLabel* productName() const { return ctrl_labName; }
    QLabel* version() const { return ctrl_labVersion; }
    QLabel* date() const { return ctrl_labDate; }
    QGroupBox* group() const { return ctrl_groupDonate; }
    QLabel* qrCode() const { return ctrl_labQrCode; }
    QTextEdit* donationText() const { return ctrl_textDonate; }
    QPushButton* closeButton() const { return ctrl_butClose; }
    QLabel* dataFolder() const { return ctrl_labDataFolder; }
    QLabel* licence() const { return ctrl_labLicence; }

private:
    void addLicenceLine();

    QString strUrl;
    QString strPW;
    QLabel* ctrl_labLogo = nullptr;
    QLabel* ctrl_labName = nullptr;
    QLabel* ctrl_labVersion = nullptr;
    QLabel* ctrl_labDate = nullptr;
    QGroupBox* ctrl_groupDonate = nullptr;
    QLabel* ctrl_labQrCode = nullptr;
    QTextEdit* ctrl_textDonate = nullptr;
    QPushButton* ctrl_butClose = nullptr;
    QLabel* ctrl_labDataFolder = nullptr;
    QLabel* ctrl_labLicence = nullptr;
};

} // namespace quenlor
