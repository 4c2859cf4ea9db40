// The main window's Help and About buttons.
#include <QDesktopServices>
#include <QDialog>
#include <QUrl>

#include "app/AboutTexts.h"
#include "app/TForm1.h"
#include "app/TPdfOpener.h"

namespace glintra {

namespace {

// Brand numbers outside 1 to 6 are dressed as brand 0, and so behave as brand 0 here too.
uint8_t brandRow(uint8_t brand) {
    return brand <= 6 ? brand : 0;
}

constexpr uint8_t kBrandWithSupportPage = 4;

}  // namespace

void TForm1::attachAboutWindow(uint8_t brand, QDialog* window) {
    aboutWindows_[brand] = window;
}

void TForm1::btnHelpClick() {
    if (brandRow(settings_.brand) == kBrandWithSupportPage) {
        QDesktopServices::openUrl(QUrl(QString::fromUtf8(SupportPage)));
        return;
    }
    TPdfOpener opener;
    opener.DocName = QStringLiteral("Guide");
    opener.Open(this);
}

void TForm1::btnAboutClick() {
    const auto found = aboutWindows_.find(brandRow(settings_.brand));
    if (found != aboutWindows_.end()) found->second->exec();
}

}  // namespace glintra
