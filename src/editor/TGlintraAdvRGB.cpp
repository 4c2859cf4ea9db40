/*
 * Builds and drives a dialog for picking a colour order for each controller output. The
 * constructor lays out two tabs of sixteen order lists each, then binds them by object name into
 * AdvRGB and AdvRGB_LBL, so index i is output i + 1. FillAdvancedRGBForm copies the draft's orders
 * into the lists and trims the dialog to the outputs in use. ReadAdvancedRGBForm writes the
 * choices back into the same draft record. Both return at once when the editor context has no
 * draft.
 */
#include "editor/TGlintraAdvRGB.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <algorithm>

#include "editor/Controls.h"
#include "editor/geometry/DialogLayouts.h"
#include "model/ControllerRules.h"

namespace glintra {

namespace {

constexpr int kClientWidth = 416;
constexpr int kRowsPerColumn = 8;
constexpr int kRowsPerTab = 16;
constexpr int kRowPitch = 32;
constexpr int kFirstRowY = 28;
// Left and right column origins. Each row puts its label here and its list 78 pixels further
// right, where that column's heading also sits.
constexpr int kColumnX[2] = {8, 210};
constexpr int kBottomStrip = 44;
// A legacy controller keeps per-output orders for its first 16 outputs.
constexpr int kLegacyOrders = 16;

}  // namespace

TGlintraAdvRGB::TGlintraAdvRGB(EditorContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("GlintraAdvRGB"));
    setWindowTitle(QStringLiteral("Advanced RGB Order"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // The tab widget is 324 high, so the buttons live in the 62-pixel strip below it in the
    // 386-high dialog.
    const auto outputs = outputTabs(this, QRect(0, 0, kClientWidth, 324));
    TabControl1 = outputs.tabs;
    TabItem1 = outputs.first;
    TabItem2 = outputs.second;
    // The second argument is the output number of the tab's first row, giving outputs 1 to 16 on
    // the first tab and 17 to 32 on the second. The headings come back through the reference
    // parameters into the named members.
    buildTab(TabItem1, 1, Label35, "Label35", Label36, "Label36");
    buildTab(TabItem2, 17, Label53, "Label53", Label54, "Label54");

    btnCancel = button(this, QStringLiteral("btnCancel"), QStringLiteral("Cancel"),
                       QRect(kClientWidth - 184, 0, 84, 26));
    btnOK = button(this, QStringLiteral("btnOK"), QStringLiteral("OK"),
                   QRect(kClientWidth - 92, 0, 84, 26));
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // Must run after buildTab, because the lookup finds the lists and labels by the object names
    // buildTab gives them.
    AdvRGBArrayInit();
    // Fixed size for the full two-tab layout; FillAdvancedRGBForm may replace the height once the
    // number of outputs is known.
    setFixedSize(kClientWidth, 386);
}

void TGlintraAdvRGB::buildTab(QWidget* tab, int firstOutput, QLabel*& leftHeading,
                              const char* leftName, QLabel*& rightHeading, const char* rightName) {
    leftHeading = label(tab, QString::fromLatin1(leftName), QStringLiteral("RGB Order"),
                        QRect(kColumnX[0] + 78, 4, 110, 20));
    rightHeading = label(tab, QString::fromLatin1(rightName), QStringLiteral("RGB Order"),
                         QRect(kColumnX[1] + 78, 4, 110, 20));
    leftHeading->setAlignment(Qt::AlignCenter);
    rightHeading->setAlignment(Qt::AlignCenter);
    for (int k = 0; k < kRowsPerTab; ++k) {
        const int output = firstOutput + k;
        // k / 8 picks the column and k % 8 the row. For k = 9 on the second tab: output 26, x =
        // 210, y = 28 + 1 × 32 = 60.
        const int x = kColumnX[k / kRowsPerColumn];
        const int y = kFirstRowY + (k % kRowsPerColumn) * kRowPitch;
        label(tab, QStringLiteral("Label%1").arg(output), QStringLiteral("Output %1").arg(output),
              QRect(x, y, 74, 24));
        auto* orders = place(new QComboBox(tab), QStringLiteral("ComboBox%1").arg(output),
                             QRect(x + 78, y, 110, 24));
        // The item order fixes what an index means: the selected index is stored as the output's
        // order value, and a stored value selects the item at that index.
        orders->addItems({QStringLiteral("RGB"), QStringLiteral("RBG"), QStringLiteral("GRB"),
                          QStringLiteral("GBR"), QStringLiteral("BRG"), QStringLiteral("BGR")});
    }
}

void TGlintraAdvRGB::AdvRGBArrayInit() {
    for (int i = 0; i < kRows; ++i) {
        // findChild searches all descendants, including the tab pages, and yields nullptr when no
        // child has that name.
        AdvRGB[i] = findChild<QComboBox*>(QStringLiteral("ComboBox%1").arg(i + 1));
        AdvRGB_LBL[i] = findChild<QLabel*>(QStringLiteral("Label%1").arg(i + 1));
    }
}

void TGlintraAdvRGB::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Keeps the buttons 9 pixels into the 44-pixel bottom strip at whatever height was chosen; at
    // 386 they land at y = 351.
    const int y = height() - kBottomStrip + 9;
    btnCancel->move(btnCancel->x(), y);
    btnOK->move(btnOK->x(), y);
}

void TGlintraAdvRGB::FillAdvancedRGBForm() {
    const config::ConfigDraft* draft = context_.draft();
    if (!draft) return;
    const TGlintraCtrl* record = &draft->record;
    const int count = std::min<int>(record->NumUsableOutputs, kRows);
    const int secondTab = TabControl1->indexOf(TabItem2);
    TabControl1->setTabEnabled(secondTab, true);
    // The second tab is hidden first and shown again only when the layout asks for it, so a count
    // that fits one tab leaves it hidden.
    TabControl1->setTabVisible(secondTab, false);

    for (int i = 0; i < kRows; ++i) {
        const bool used = i < count;
        // Only rows in use take a value from the record; hidden rows keep whatever they held
        // before.
        if (used) AdvRGB[i]->setCurrentIndex(record->AdvRgbOrder[i]);
        AdvRGB[i]->setEnabled(used);
        AdvRGB[i]->setVisible(used);
        AdvRGB_LBL[i]->setVisible(used);
    }

    const geometry::AdvancedDialogLayout layout = geometry::advancedRgbLayout(count);
    // Each layout field is optional, and an absent height leaves the current size unchanged.
    if (layout.clientHeight) setFixedSize(width(), *layout.clientHeight);
    if (layout.tabHeight) TabControl1->resize(TabControl1->width(), *layout.tabHeight);
    Label36->setVisible(layout.firstTabRightHeading);
    Label54->setVisible(layout.secondTabRightHeading);
    if (layout.secondTabShown) TabControl1->setTabVisible(secondTab, true);
    TabControl1->setTabText(0, qtext(layout.firstTabCaption));
    if (layout.secondTabCaption)
        TabControl1->setTabText(secondTab, qtext(*layout.secondTabCaption));
}

void TGlintraAdvRGB::ReadAdvancedRGBForm() {
    config::ConfigDraft* draft = context_.draft();
    if (!draft) return;
    TGlintraCtrl* record = &draft->record;
    const bool perOutput = draft->perOutputColourOrders;
    const auto storeOrder = [record](int output, int order) {
        // A list with nothing chosen leaves the output's order as it was.
        if (order >= 0) record->AdvRgbOrder[output] = static_cast<uint8_t>(order);
    };
    const auto store = [&storeOrder](int output, const QComboBox* orders) {
        storeOrder(output, orders->currentIndex());
    };
    if (isLegacy(*record)) {
        // A legacy controller's single order is stored by the legacy flow.
        if (!perOutput) return;
        record->RgbOrder = {0xFF, 0xFF, 0xFF};
        // Its message always carries sixteen orders. The lists of outputs the controller does
        // not have were not filled from it and hold what an earlier dialog left there: those
        // outputs keep the orders the controller reported.
        const int outputs = std::min<int>(record->NumUsableOutputs, kLegacyOrders);
        for (int i = 0; i < outputs; ++i) store(i, AdvRGB[i]);
        return;
    }
    if (perOutput) {
        for (int i = 0; i < std::min<int>(record->NumUsableOutputs, kRows); ++i) {
            store(i, AdvRGB[i]);
        }
    } else {
        // The single chosen order goes to the first NumStrings entries, capped at kRows. Later
        // entries keep their values, and a negative singleColourOrder writes nothing.
        for (int i = 0; i < std::min<int>(record->NumStrings, kRows); ++i) {
            storeOrder(i, draft->singleColourOrder);
        }
    }
}

// Escape and the window's close button both end up here, so they return the same mrCancel as the
// Cancel button instead of QDialog's own Rejected code.
void TGlintraAdvRGB::reject() {
    done(mrCancel);
}

}  // namespace glintra
