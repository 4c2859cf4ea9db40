/*
 * Builds each brand's About dialog on a shared base dialog. The base constructor fixes the window
 * size, centres an empty logo label at the top, puts a Close button in the bottom-right corner and
 * sets nextLineTop_ below the logo. Each brand's constructor then calls addLine in turn, and every
 * line is placed under the one before it with its height measured from its text. The logo pixmap
 * is set when the window is first shown.
 */
#include "app/AboutWindows.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "app/AboutTexts.h"
#include "app/BrandLogo.h"
#include "model/Brand.h"
#include "model/Versions.h"

// The logos live in a static library: make sure the linker keeps them.
static void loadEmbeddedLogos() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this file-level function.
    Q_INIT_RESOURCE(images);
}

namespace glintra {

namespace {

constexpr int kMargin = 10;
constexpr int kLineGap = 6;

}  // namespace

// Shared by the brand windows that show the program version.
QString versionLine() {
    return QStringLiteral("Version ") + QString::fromStdString(programVersionText());
}

TAboutBase::TAboutBase(const char* name, int width, int height, uint8_t brand, QWidget* parent)
    : QDialog(parent), brand_(brand) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(width, height);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    loadEmbeddedLogos();
    const BrandInfo& logo = brandInfo(brand);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Centres the label horizontally: with width 344 and a 200-pixel-wide logo, the left edge
    // would be 72.
    Image1->setGeometry((width - logo.logoWidth) / 2, kMargin, logo.logoWidth, logo.logoHeight);
    // The first text line starts two gaps below the logo.
    nextLineTop_ = kMargin + logo.logoHeight + 2 * kLineGap;

    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // An 80 by 26 button, inset by the margin from the right and bottom edges.
    btnClose->setGeometry(width - 80 - kMargin, height - 26 - kMargin, 80, 26);
    connect(btnClose, &QPushButton::clicked, this, &TAboutBase::btnCloseClick);
}

QLabel* TAboutBase::addLine(const char* name, const QString& text) {
    auto* line = new QLabel(text, this);
    line->setObjectName(QString::fromLatin1(name));
    line->setTextFormat(Qt::PlainText);
    line->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    line->setWordWrap(true);
    // Each line spans the window's width less both margins.
    const int lineWidth = width() - 2 * kMargin;
    // The wrapped height is measured inside a box 1000 pixels tall, so the label is as tall as its
    // wrapped text.
    const int lineHeight =
        line->fontMetrics()
            .boundingRect(QRect(0, 0, lineWidth, 1000), Qt::TextWordWrap | Qt::AlignHCenter, text)
            .height();
    line->setGeometry(kMargin, nextLineTop_, lineWidth, lineHeight);
    // Moves the running top one gap below this line, so lines appear in the order addLine is
    // called.
    nextLineTop_ += lineHeight + kLineGap;
    return line;
}

// The logo is decoded when the window is first shown: every brand's window is made at start,
// and decoding four logos then would cost more than the main window itself.
void TAboutBase::showEvent(QShowEvent* event) {
    // Decodes only while the label has no pixmap, so later shows reuse it.
    if (Image1->pixmap().isNull()) {
        Image1->setPixmap(brandLogo(brandInfo(brand_)));
    }
    QDialog::showEvent(event);
}

void TAboutBase::btnCloseClick() {
    close();
}

// The brand numbers passed to the base (0, 1, 2 and 4 for the four windows) select the logo and
// its size through brandInfo.
TAboutWin::TAboutWin(QWidget* parent) : TAboutBase("AboutWin", 344, 268, 0, parent) {
    addLine("lblTitle", QStringLiteral("Quorvane Lighting - Hardware Configuration Helmsary"));
    addLine("lblVersion", versionLine());
    addLine("lblNotice", QString::fromUtf8(AboutNotice));
    addLine("lblEmail", QString::fromUtf8(AboutEmail));
}

TAboutWinBNM::TAboutWinBNM(QWidget* parent) : TAboutBase("AboutWinBNM", 344, 247, 1, parent) {
    addLine("lblTitle", QStringLiteral("Brenmoor-Tavrel 16 Utility"));
    addLine("lblVersion", versionLine());
    addLine("lblNotice", QString::fromUtf8(AboutNotice));
    addLine("lblWeb", QString::fromUtf8(AboutWeb));
}

TAboutWinSVK::TAboutWinSVK(QWidget* parent) : TAboutBase("AboutWinSVK", 344, 258, 2, parent) {
    addLine("lblTitle", QStringLiteral("About This Utility:"));
    addLine("lblAbout", QStringLiteral("This application is for use with our Sorvik systems it "
                                       "is designed to allow updating of settings and "
                                       "configuration as well as firmware updates"));
    addLine("lblEmail", QString::fromUtf8(AboutEmail));
}

TAboutWinOmbrell::TAboutWinOmbrell(QWidget* parent)
    : TAboutBase("AboutWinOmbrell", 344, 191, 4, parent) {
    addLine("lblTitle", QStringLiteral("Ombrellite - Hardware Configuration Helmsary"));
    addLine("lblVersion", versionLine());
}

}  // namespace glintra
