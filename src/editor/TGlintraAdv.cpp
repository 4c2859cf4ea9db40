/*
 * Builds the advanced output grid in code, one row per output across two tabs, and binds each
 * column's controls to an array indexed by row. Leaving an edit repairs its text through the
 * config rules; columns that feed the position then call updateEnds, which writes end universes
 * and channels and, with sequential channels, later starts. FillAdvancedForm copies the draft's
 * record into the rows in use, and ReadAdvancedForm copies them back; both look the draft up
 * afresh and do nothing without one. Each show requested by code refreshes ends, enabling and tab
 * order from the rows' current text.
 */
#include "editor/TGlintraAdv.h"

#include <QButtonGroup>
#include <QFrame>
#include <QShowEvent>
#include <QTabWidget>
#include <algorithm>
#include <vector>

#include "editor/Controls.h"
#include "editor/LeaveEvents.h"
#include "editor/OnOffSwitch.h"
#include "editor/geometry/DialogLayouts.h"
#include "rules/config/NumberText.h"
#include "rules/config/OutputLayout.h"
#include "rules/config/PixelLimits.h"
#include "rules/config/StartChannel.h"
#include "model/ControllerRules.h"

namespace glintra {

namespace {

constexpr int kRowsPerTab = 16;
constexpr int kClientWidth = 812;
constexpr int kHeaderHeight = 34;
// Row r of a tab has its top at 34 + 32r, so the sixteenth row starts at 514 and ends at 546,
// inside the 578-high tab.
constexpr int kRowPitch = 32;
constexpr int kFirstColumnX = 78;
// Column c starts at x 78 + 72c; the Reversed column (c 9) starts at 726, and its switch spans 738
// to 778.
constexpr int kColumnPitch = 72;
constexpr int kEditWidth = 64;
constexpr int kBottomStrip = 38;  // the check box, tab-order choice and buttons under the table

// The columns' defaults and ranges where they do not depend on the controller.
constexpr config::WholeRange kUniverse{1, 1, 63999};
// reset is the value ReadAdvancedForm stores when an edit's text does not parse.
constexpr config::WholeRange kIntensity{100, 1, 100};
constexpr int32_t kDefaultPixels = 1;
constexpr int32_t kDefaultGroup = 1;
constexpr int32_t kDefaultZeroes = 0;

struct Column {
    const char* heading;
    const char* name;  // objectName of the column's control in row n: name followed by n
};
// buildRows and initArrays pick by index here the array for each column, the shown-only end
// columns (2 and 3) and the closing switch, so the order must match theirs.
constexpr Column kColumns[] = {
    {"Start Universe", "editUniv"},
    {"Start Channel", "editChan"},
    {"End Universe", "editEndUniv"},
    {"End Channel", "editEndChan"},
    {"Num Pixels", "editNodes"},
    {"Null Pixels", "editNull"},
    {"Zig Zag", "editZig"},
    {"Group", "editGroup"},
    {"Intensity Limit (%)", "editBright"},
    {"Reversed", "switchRev"},
};

// Building and lookup both go through here, so the names match: column editNull with output 12
// gives editNull12.
QString controlName(const Column& column, int output) {
    // The group edit of output 4 carries a capital E.
    if (output == 4 && QLatin1String(column.name) == QLatin1String("editGroup")) {
        return QStringLiteral("EditGroup4");
    }
    return QString::fromLatin1(column.name) + QString::number(output);
}

// An edit whose text parseWholeNumber rejects, such as an empty one, yields the fallback.
int32_t valueOf(const QLineEdit* edit, int32_t fallback) {
    return config::parseWholeNumber(utf8(edit->text())).value_or(fallback);
}

void setValue(QLineEdit* edit, int64_t value) {
    edit->setText(QString::number(value));
}

}  // namespace

TGlintraAdv::TGlintraAdv(EditorContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("GlintraAdv"));
    setWindowTitle(QStringLiteral("Advanced Output Configuration"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // The tabs fill the top 578 pixels; the 47 below them, within the fixed height 625, hold the
    // bottom strip.
    const auto outputs = outputTabs(this, QRect(0, 0, kClientWidth, 578));
    TabControl1 = outputs.tabs;
    TabItem1 = outputs.first;
    TabItem2 = outputs.second;
    buildRows(TabItem1, 0);
    buildRows(TabItem2, kRowsPerTab);

    // The strip controls are made at y 0; resizeEvent moves them down, to y 593 for a height of
    // 625.
    checkAutoChan = check(this, QStringLiteral("checkAutoChan"),
                          QStringLiteral("Automatic Sequential Channels"), QRect(8, 0, 236, 26));
    radioTabVertical = radio(this, QStringLiteral("radioTabVertical"), QStringLiteral("Tab Down"),
                             QRect(252, 0, 96, 26));
    radioTabRight = radio(this, QStringLiteral("radioTabRight"), QStringLiteral("Tab Right"),
                          QRect(352, 0, 96, 26));
    auto* tabKey = new QButtonGroup(this);
    tabKey->setObjectName(QStringLiteral("tabKey"));
    tabKey->addButton(radioTabVertical);
    tabKey->addButton(radioTabRight);
    // It is checked before the toggled signals are connected, so no slot runs while the rows are
    // still being set up.
    radioTabVertical->setChecked(true);
    btnCancel = button(this, QStringLiteral("btnCancel"), QStringLiteral("Cancel"),
                       QRect(kClientWidth - 184, 0, 84, 26));
    btnOK = button(this, QStringLiteral("btnOK"), QStringLiteral("OK"),
                   QRect(kClientWidth - 92, 0, 84, 26));

    // The row index is captured by value, so each handler repairs its own row. The end edits get
    // no handler because they are disabled.
    for (int i = 0; i < kRows; ++i) {
        onLeave(universes[i], [this, i] { startUnivExit(i); });
        onLeave(channels[i], [this, i] { startChanExit(i); });
        onLeave(nodes[i], [this, i] { numNodesExit(i); });
        onLeave(null[i], [this, i] { nullPixExit(i); });
        onLeave(zig[i], [this, i] { zigExit(i); });
        onLeave(grouping[i], [this, i] { groupExit(i); });
        onLeave(brightness[i], [this, i] { intensityExit(i); });
    }
    connect(checkAutoChan, &QCheckBox::toggled, this, &TGlintraAdv::checkAutoChanChange);
    connect(radioTabVertical, &QRadioButton::toggled, this, &TGlintraAdv::radioTabOrderChange);
    connect(radioTabRight, &QRadioButton::toggled, this, &TGlintraAdv::radioTabOrderChange);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    setFixedSize(kClientWidth, 625);
}

void TGlintraAdv::buildRows(QWidget* tab, int firstRow) {
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
        // Each tab gets its own headings, named by column and the tab's first output:
        // lblHeading3_17 is the End Universe heading on the second tab.
        auto* heading =
            label(tab, QStringLiteral("lblHeading%1_%2").arg(c + 1).arg(firstRow + 1),
                  QString::fromLatin1(kColumns[c].heading),
                  QRect(kFirstColumnX + c * kColumnPitch - 4, 0, kColumnPitch, kHeaderHeight));
        heading->setAlignment(Qt::AlignCenter);
        heading->setWordWrap(true);
    }
    // The row arrays take each control as it is made, so the dialog is usable before a flow
    // binds them again (initArrays): looking 360 controls up by name at start-up cost more than
    // building them.
    const std::array<std::array<QLineEdit*, kRows>*, std::size(kColumns) - 1> edits = {
        &universes, &channels, &end_universes, &end_channels, &nodes,
        &null,      &zig,      &grouping,      &brightness};
    for (int r = 0; r < kRowsPerTab; ++r) {
        const int output = firstRow + r + 1;
        const auto row = static_cast<std::size_t>(output - 1);
        const int y = kHeaderHeight + r * kRowPitch;
        // The panel index is output / 2 in integer division: output 1 uses panel 0 (Panel1), and
        // output 3 uses panel 1 (Panel2). The panel is made before the row's label and edits, so
        // as an earlier sibling it is painted beneath them.
        if (output % 2 == 1) {
            // Every other row is shaded; panel k lies behind output 2k − 1.
            auto* panel = place(new QFrame(tab), QStringLiteral("Panel%1").arg(output / 2 + 1),
                                QRect(2, y, kClientWidth - 10, kRowPitch));
            AdvPanel[static_cast<std::size_t>(output / 2)] = panel;
            panel->setAutoFillBackground(true);
            panel->setBackgroundRole(QPalette::AlternateBase);
        }
        AdvLBL[row] = label(tab, QStringLiteral("Label%1").arg(output),
                            QStringLiteral("Output %1").arg(output), QRect(8, y + 4, 68, 24));
        for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
            const int x = kFirstColumnX + c * kColumnPitch;
            const QString name = controlName(kColumns[c], output);
            // The last column is the direction switch, which has no entry in edits.
            if (c == static_cast<int>(std::size(kColumns)) - 1) {
                reverse[row] = place(new OnOffSwitch(tab), name, QRect(x + 12, y + 6, 40, 20));
                continue;
            }
            auto* field = edit(tab, name, QString(), QRect(x, y + 4, kEditWidth, 24));
            (*edits[static_cast<std::size_t>(c)])[row] = field;
            if (c == 2 || c == 3) field->setEnabled(false);  // end universe and channel: shown only
        }
    }
}

// Rebinds every array by objectName through findChild, which searches all descendants, so every
// name controlName produces must stay unique in the dialog. A name that is not found leaves
// nullptr in its slot.
void TGlintraAdv::initArrays() {
    const auto find = [this](auto& array, const Column& column) {
        using Widget = std::remove_pointer_t<typename std::decay_t<decltype(array)>::value_type>;
        for (int i = 0; i < kRows; ++i) {
            array[i] = findChild<Widget*>(controlName(column, i + 1));
        }
    };
    find(universes, kColumns[0]);
    find(channels, kColumns[1]);
    find(end_universes, kColumns[2]);
    find(end_channels, kColumns[3]);
    find(nodes, kColumns[4]);
    find(null, kColumns[5]);
    find(zig, kColumns[6]);
    find(grouping, kColumns[7]);
    find(brightness, kColumns[8]);
    find(reverse, kColumns[9]);
    for (int k = 0; k < kRows / 2; ++k) {
        AdvPanel[k] = findChild<QFrame*>(QStringLiteral("Panel%1").arg(k + 1));
    }
    for (int i = 0; i < kRows; ++i) {
        AdvLBL[i] = findChild<QLabel*>(QStringLiteral("Label%1").arg(i + 1));
    }
}

// Keeps the bottom strip 6 pixels below its top edge as FillAdvancedForm changes the fixed height;
// each control keeps its own x.
void TGlintraAdv::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int y = height() - kBottomStrip + 6;
    for (QWidget* w : std::initializer_list<QWidget*>{checkAutoChan, radioTabVertical,
                                                      radioTabRight, btnCancel, btnOK}) {
        w->move(w->x(), y);
    }
}

// The record's usable outputs, capped at kRows; without a draft it is 0, so every loop over the
// rows does nothing.
int TGlintraAdv::rowsInUse() const {
    const config::ConfigDraft* draft = context_.draft();
    return draft ? std::min<int>(draft->record.NumUsableOutputs, kRows) : 0;
}

int32_t TGlintraAdv::maxPixelsPerOutput() const {
    const config::ConfigDraft* draft = context_.draft();
    return draft ? draft->maxPixelsPerOutput() : 0;
}

void TGlintraAdv::FillAdvancedForm() {
    const config::ConfigDraft* draft = context_.draft();
    if (!draft) return;
    const TGlintraCtrl* record = &draft->record;
    const int count = rowsInUse();
    // The second tab is hidden first and shown again only when the layout asks for it, so a small
    // output count drops that tab.
    const int secondTab = TabControl1->indexOf(TabItem2);
    TabControl1->setTabEnabled(secondTab, true);
    TabControl1->setTabVisible(secondTab, false);

    for (int i = 0; i < kRows; ++i) {
        // Rows beyond count are hidden and disabled but keep the text they held.
        const bool used = i < count;
        if (used) {
            setValue(universes[i], record->AdvUniv[i]);
            setValue(channels[i], record->AdvChan[i]);
            setValue(grouping[i], record->Grouping[i]);
            setValue(nodes[i], record->NumNodes[i]);
            setValue(null[i], record->AdvNull[i]);
            setValue(zig[i], record->AdvZig[i]);
            setValue(brightness[i], record->Brightness[i]);
            // Only a stored value of 1 turns the switch on; any other value leaves it off.
            reverse[i]->setChecked(record->AdvReverse[i] == 1);
        }
        for (QWidget* w :
             std::initializer_list<QWidget*>{universes[i], channels[i], grouping[i], nodes[i],
                                             null[i], zig[i], brightness[i], reverse[i]}) {
            w->setEnabled(used);
            w->setVisible(used);
        }
        // The end fields stay disabled: they only show what follows from the row.
        end_universes[i]->setVisible(used);
        end_channels[i]->setVisible(used);
        AdvLBL[i]->setVisible(used);
        // Each even i is an odd output, which owns panel i / 2, so each shaded panel follows the
        // visibility of its odd row.
        if (i % 2 == 0) AdvPanel[i / 2]->setVisible(used);
    }

    // Any size or second caption the layout leaves unset keeps its current value; the first tab's
    // caption is always set.
    const geometry::AdvancedDialogLayout layout = geometry::advancedOutputLayout(count);
    if (layout.clientHeight) setFixedSize(width(), *layout.clientHeight);
    if (layout.tabHeight) TabControl1->resize(TabControl1->width(), *layout.tabHeight);
    if (layout.secondTabShown) TabControl1->setTabVisible(secondTab, true);
    TabControl1->setTabText(0, qtext(layout.firstTabCaption));
    if (layout.secondTabCaption)
        TabControl1->setTabText(secondTab, qtext(*layout.secondTabCaption));
}

void TGlintraAdv::ReadAdvancedForm(int count) {
    config::ConfigDraft* draft = context_.draft();
    if (!draft) return;
    TGlintraCtrl* record = &draft->record;
    // SacnUniv and SacnChan are set to 0 whenever the per-output values are stored.
    record->SacnUniv = 0;
    record->SacnChan = 0;
    for (int i = 0; i < std::min(count, kRows); ++i) {
        // Each value is stored in its field's width, keeping the low bits.
        record->AdvUniv[i] = static_cast<uint16_t>(valueOf(universes[i], kUniverse.reset));
        record->AdvChan[i] = static_cast<uint16_t>(valueOf(channels[i], 1));
        record->Grouping[i] = static_cast<uint16_t>(valueOf(grouping[i], kDefaultGroup));
        record->NumNodes[i] = static_cast<uint32_t>(valueOf(nodes[i], kDefaultPixels));
        record->AdvNull[i] = static_cast<uint8_t>(valueOf(null[i], kDefaultZeroes));
        record->AdvZig[i] = static_cast<uint16_t>(valueOf(zig[i], kDefaultZeroes));
        record->Brightness[i] = static_cast<uint8_t>(valueOf(brightness[i], kIntensity.reset));
        record->AdvReverse[i] = reverse[i]->isChecked() ? 1 : 0;
    }
}

void TGlintraAdv::CalculateSimpleOutputs(int count) {
    config::ConfigDraft* draft = context_.draft();
    if (!draft) return;
    const config::SimpleStart& start = draft->simpleStart;
    // The starts and pixel count come from the draft's simpleStart, and the channel width comes
    // from its four-colour choice; the rows of this dialog are not touched here.
    config::calculateSimpleOutputs(draft->record, count,
                                   {.universe = start.universe,
                                    .channel = start.channel,
                                    .pixels = start.pixels,
                                    .fourColour = draft->fourColour()});
}

void TGlintraAdv::updateEnds() {
    const bool fourColour = context_.fourColourPixels();
    const bool sequential = checkAutoChan->isChecked();
    // It starts zeroed, but it is read only from the second row on, after the row before has set
    // it.
    config::UniverseChannel previousEnd{};
    for (int i = 0; i < rowsInUse(); ++i) {
        // With sequential channels, each later row starts just after the previous row's end. That
        // start is written into the edits before being read back below, so one change ripples
        // through all later rows.
        if (sequential && i > 0) {
            const config::UniverseChannel start =
                config::nextSequentialStart(previousEnd, fourColour);
            setValue(universes[i], start.universe);
            setValue(channels[i], start.channel);
        }
        // Text that does not parse counts as universe 1 and channel 1, and below as one pixel and
        // a group of 1.
        const config::UniverseChannel start{valueOf(universes[i], 1), valueOf(channels[i], 1)};
        previousEnd = config::outputEnd(start, valueOf(nodes[i], kDefaultPixels),
                                        valueOf(grouping[i], kDefaultGroup), fourColour);
        setValue(end_universes[i], previousEnd.universe);
        setValue(end_channels[i], previousEnd.channel);
    }
}

void TGlintraAdv::ShowHideAutoChan() {
    const int count = rowsInUse();
    // The first row's start is always editable, so with one row or none there is nothing to do.
    if (count < 2) return;
    const bool manual = !checkAutoChan->isChecked();
    for (int i = 1; i < count; ++i) {
        // This only enables or disables. FillAdvancedForm enables every used row, so this must run
        // after it for the check box to take effect.
        universes[i]->setEnabled(manual);
        channels[i]->setEnabled(manual);
    }
}

void TGlintraAdv::updateTabOrders() {
    const int count = rowsInUse();
    const bool down = radioTabVertical->isChecked();
    // Only the seven editable columns take part; the end edits and the direction switches are left
    // out of the chain.
    const std::array<const std::array<QLineEdit*, kRows>*, config::kTabOrderColumns> columns = {
        &universes, &channels, &nodes, &null, &zig, &grouping, &brightness};
    std::vector<std::pair<int, QWidget*>> order;
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < config::kTabOrderColumns; ++column) {
            // tabOrderNumber ranks each control for the chosen direction. Sorting by that rank and
            // chaining neighbours with setTabOrder builds the order, covering only the rows in
            // use.
            order.emplace_back(config::tabOrderNumber(row, column, count, down),
                               (*columns[column])[row]);
        }
    }
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 1; k < order.size(); ++k) {
        setTabOrder(order[k - 1].second, order[k].second);
    }
}

// A spontaneous show, such as restoring the window, does not refresh; only a show requested by
// code does.
void TGlintraAdv::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TGlintraAdv::FormShow() {
    updateEnds();
    ShowHideAutoChan();
    updateTabOrders();
}

// Escape and the title bar's close button go through reject, so they close with the same mrCancel
// result as the Cancel button.
void TGlintraAdv::reject() {
    done(mrCancel);
}

void TGlintraAdv::checkAutoChanChange() {
    ShowHideAutoChan();
    // Turning sequential channels off re-enables the starts but leaves in them the values last
    // computed.
    if (checkAutoChan->isChecked()) updateEnds();
}

void TGlintraAdv::radioTabOrderChange() {
    // Both radios are connected, so one change of choice runs this once for each radio whose state
    // flips.
    updateTabOrders();
}

void TGlintraAdv::startUnivExit(int row) {
    setTextIfChanged(universes[row],
                     config::repairColumn(utf8(universes[row]->text()), kUniverse).text);
    updateEnds();
}

void TGlintraAdv::startChanExit(int row) {
    setTextIfChanged(channels[row], config::validateStartChannel(utf8(channels[row]->text()),
                                                                 context_.fourColourPixels()));
    updateEnds();
}

void TGlintraAdv::numNodesExit(int row) {
    const int32_t limit = maxPixelsPerOutput();
    setTextIfChanged(
        nodes[row],
        config::repairColumn(utf8(nodes[row]->text()), {kDefaultPixels, 0, limit}).text);
    updateEnds();
}

void TGlintraAdv::nullPixExit(int row) {
    const config::ConfigDraft* draft = context_.draft();
    if (!draft) return;
    const TGlintraCtrl* record = &draft->record;
    const config::NullPixelsRepair repaired = config::repairNullPixels(
        utf8(null[row]->text()), config::parseWholeNumber(utf8(nodes[row]->text())),
        isLegacy(*record), record->MaxPixels);
    setTextIfChanged(null[row], repaired.text);
    // Only a lowered pixel count moves the ends. Null pixels alone do not enter outputEnd, so
    // otherwise nothing is recomputed.
    if (repaired.lowerPixels) {
        setValue(nodes[row], *repaired.lowerPixels);
        updateEnds();
    }
}

void TGlintraAdv::zigExit(int row) {
    const config::ConfigDraft* draft = context_.draft();
    if (!draft) return;
    // The limit depends on the controller kind, its output count and its maximum pixels. Zig-zag
    // has no part in the ends, so none are recomputed.
    const int32_t limit =
        config::zigZagLimit(draft->legacy(), draft->sixteenOutputs(), draft->record.MaxPixels);
    setTextIfChanged(zig[row],
                     config::repairColumn(utf8(zig[row]->text()), {kDefaultZeroes, 0, limit}).text);
}

void TGlintraAdv::groupExit(int row) {
    const int32_t limit = maxPixelsPerOutput();
    setTextIfChanged(
        grouping[row],
        config::repairColumn(utf8(grouping[row]->text()), {kDefaultGroup, 1, limit}).text);
    updateEnds();
}

void TGlintraAdv::intensityExit(int row) {
    // Repaired against kIntensity; the intensity has no part in the ends.
    setTextIfChanged(brightness[row],
                     config::repairColumn(utf8(brightness[row]->text()), kIntensity).text);
}

}  // namespace glintra
