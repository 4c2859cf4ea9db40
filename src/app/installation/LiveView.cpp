/*
 * The Live page widget, which sends test patterns to controllers and lists the sACN and Art-Net
 * sources heard on the adapter's network. Sending turns the control strip into a
 * live::LightRequest, plans it with planLight over the selected controllers (or every one found
 * when none is selected) and runs a LiveSender with that plan. Listening runs a LiveMonitor over
 * the universes patched on the found controllers and polls it every kRefreshMs to fill the sources
 * table, the conflicts line and the receiving set. The presence of sender_ and monitor_ is the
 * view's whole sending and listening state. Each start stops the previous run first, and each stop
 * resets the pointer and restores the button text.
 */
#include "app/installation/LiveView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/installation/LevelPreview.h"
#include "link/live/LightPlan.h"
#include "link/live/LiveMonitor.h"
#include "link/live/LiveSender.h"
#include "link/live/SourceIdentity.h"

namespace glintra::installation {

namespace {

// The sources table and the level previews are refreshed this often: a few times a second is
// enough to see data move without redrawing the table for every frame.
constexpr int kRefreshMs = 250;
// Conflicting universes named by the conflicts line before it only counts the rest.
constexpr std::size_t kConflictsNamed = 8;

// The order must match the header labels set in the constructor; ColumnCount sizes the table.
enum Column {
    UniverseColumn,
    LevelsColumn,
    SourceColumn,
    AddressColumn,
    PriorityColumn,
    RateColumn,
    ErrorsColumn,
    StateColumn,
    ColumnCount
};

// The strip of controls: scrolled sideways only, and as tall as the controls (and the scroll
// bar while it shows), so the page below it keeps its place.
class ControlStripArea : public QScrollArea {
  public:
    // The vertical bar is off and the height policy is Fixed, so the strip only ever scrolls
    // sideways.
    explicit ControlStripArea(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The height from sizeHint depends on whether the horizontal bar shows. When the bar's
        // range changes, the layout has to ask for the size again.
        connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this,
                [this] { updateGeometry(); });
    }
    QSize sizeHint() const override {
        const QSize strip = widget() ? widget()->sizeHint() : QSize(0, 0);
        int height = strip.height() + 2 * frameWidth();
        // A maximum above 0 means the contents are wider than the view, so the scroll bar is
        // showing and needs room below the strip.
        if (horizontalScrollBar()->maximum() > 0) {
            height += horizontalScrollBar()->sizeHint().height();
        }
        return {strip.width() + 2 * frameWidth(), height};
    }
    // A minimum width of 0 lets the page grow narrower than the controls; the strip then scrolls
    // instead of widening the window.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
};

// Any protocol other than kProtocolSacn is labelled Art-Net.
QString universeText(const live::UniverseKey& key) {
    return QStringLiteral("%1 %2")
        .arg(key.protocol == kProtocolSacn ? QStringLiteral("sACN") : QStringLiteral("Art-Net"))
        .arg(key.universe);
}

}  // namespace

LiveView::LiveView(QWidget* parent)
    : QWidget(parent),
      comboPattern_(new QComboBox(this)),
      numboxOutput_(new QSpinBox(this)),
      txtColour_(new QLineEdit(this)),
      comboProtocol_(new QComboBox(this)),
      checkUnicast_(new QCheckBox(tr("sACN by unicast"), this)),
      numboxPriority_(new QSpinBox(this)),
      numboxFps_(new QSpinBox(this)),
      scrollLiveControls_(new ControlStripArea(this)),
      btnLiveSend_(new QPushButton(tr("Start sending"), this)),
      btnLiveListen_(new QPushButton(tr("Start listening"), this)),
      lblLiveState_(new QLabel(tr("Not sending"), this)),
      lblLiveLeftOut_(new QLabel(this)),
      lblLiveMonitor_(new QLabel(tr("Not listening"), this)),
      lblLiveConflicts_(new QLabel(this)),
      tableLiveSources_(new QTableWidget(0, ColumnCount, this)),
      tmrLiveRefresh_(new QTimer(this)) {
    comboPattern_->setObjectName("comboPattern");
    numboxOutput_->setObjectName("numboxOutput");
    txtColour_->setObjectName("txtColour");
    comboProtocol_->setObjectName("comboProtocol");
    checkUnicast_->setObjectName("checkUnicast");
    numboxPriority_->setObjectName("numboxPriority");
    numboxFps_->setObjectName("numboxFps");
    scrollLiveControls_->setObjectName("scrollLiveControls");
    btnLiveSend_->setObjectName("btnLiveSend");
    btnLiveListen_->setObjectName("btnLiveListen");
    lblLiveState_->setObjectName("lblLiveState");
    lblLiveLeftOut_->setObjectName("lblLiveLeftOut");
    lblLiveMonitor_->setObjectName("lblLiveMonitor");
    lblLiveConflicts_->setObjectName("lblLiveConflicts");
    tableLiveSources_->setObjectName("tableLiveSources");
    tmrLiveRefresh_->setObjectName("tmrLiveRefresh");
    // Plain text shows source names and error text exactly as received, and making the labels
    // selectable lets them be copied.
    for (QLabel* label : {lblLiveState_, lblLiveLeftOut_, lblLiveMonitor_, lblLiveConflicts_}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // Both labels are hidden until showLeftOut or showConflicts has something to list.
    lblLiveLeftOut_->hide();
    lblLiveConflicts_->hide();

    for (live::Pattern p :
         {live::Pattern::Outputs, live::Pattern::Walk, live::Pattern::Solid, live::Pattern::Bars}) {
        // The item data is the Pattern as an int, which startSending casts back.
        comboPattern_->addItem(QString::fromStdString(std::string(live::patternName(p))),
                               static_cast<int>(p));
    }
    // 0 stands for "each output in turn" (outputs) or output 1 (walk).
    numboxOutput_->setRange(0, static_cast<int>(kMaxOutputs));
    numboxOutput_->setSpecialValueText(tr("each in turn"));
    const live::Colour c = live::kDefaultColour;
    // The default colour is written in the same R,G,B,W text that colourFromText parses when
    // sending starts.
    txtColour_->setText(QStringLiteral("%1,%2,%3,%4").arg(c.r).arg(c.g).arg(c.b).arg(c.w));
    // 15 characters is the length of the longest colour, "255,255,255,255".
    txtColour_->setMaxLength(15);
    // The value -1 leaves request.protocol unset, so each controller keeps its own protocol.
    comboProtocol_->addItem(tr("Each controller's own"), -1);
    comboProtocol_->addItem(tr("sACN"), kProtocolSacn);
    comboProtocol_->addItem(tr("Art-Net"), kProtocolArtNet);
    numboxPriority_->setRange(0, e131::kMaxPriority);
    numboxPriority_->setValue(e131::kDefaultPriority);
    numboxFps_->setRange(live::LiveSender::kMinFps, live::LiveSender::kMaxFps);
    numboxFps_->setValue(live::LiveSender::kDefaultFps);

    tableLiveSources_->setHorizontalHeaderLabels({tr("Universe"), tr("Levels"), tr("Source"),
                                                  tr("Address"), tr("Priority"), tr("Frames/s"),
                                                  tr("Sequence errors"), tr("State")});
    // The table is the parent of the delegate and deletes it; the view itself does not take
    // ownership of the delegate.
    tableLiveSources_->setItemDelegateForColumn(LevelsColumn, new LevelPreview(tableLiveSources_));
    tableLiveSources_->horizontalHeader()->setStretchLastSection(true);
    tableLiveSources_->verticalHeader()->hide();
    tableLiveSources_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tableLiveSources_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableLiveSources_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableLiveSources_->setWordWrap(false);
    tableLiveSources_->setTextElideMode(Qt::ElideMiddle);
    tableLiveSources_->resizeColumnsToContents();

    // buildControlStrip moves the option widgets into the strip, so they must already exist, as
    // they do from the initialiser list.
    scrollLiveControls_->setWidget(buildControlStrip());
    // The strip lies on the page as the other controls do, not on a panel of its own.
    scrollLiveControls_->widget()->setAutoFillBackground(false);
    scrollLiveControls_->viewport()->setAutoFillBackground(false);
    auto* sendRow = new QHBoxLayout;
    sendRow->addWidget(btnLiveSend_, 0, Qt::AlignTop);
    sendRow->addWidget(lblLiveState_, 1);
    auto* listenRow = new QHBoxLayout;
    listenRow->addWidget(btnLiveListen_, 0, Qt::AlignTop);
    listenRow->addWidget(lblLiveMonitor_, 1);
    // Only the table has a stretch factor, so it takes all spare height while the status labels
    // above it stay in view.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scrollLiveControls_);
    layout->addLayout(sendRow);
    layout->addWidget(lblLiveLeftOut_);
    layout->addLayout(listenRow);
    layout->addWidget(lblLiveConflicts_);
    layout->addWidget(tableLiveSources_, 1);
    fitToContents();

    connect(btnLiveSend_, &QPushButton::clicked, this, &LiveView::btnLiveSendClick);
    connect(btnLiveListen_, &QPushButton::clicked, this, &LiveView::btnLiveListenClick);
    // The timer starts only in startListening and stops in stopListening, so the table is polled
    // only while a monitor exists.
    tmrLiveRefresh_->setInterval(kRefreshMs);
    connect(tmrLiveRefresh_, &QTimer::timeout, this, &LiveView::refreshSources);
}

// Stopping here ends both runs while the view and its labels still exist.
LiveView::~LiveView() {
    stopSending();
    stopListening();
}

// Each control with its caption above it, all in one row, each as wide as its contents.
QWidget* LiveView::buildControlStrip() {
    // The strip has no parent until setWidget gives it to the scroll area.
    auto* strip = new QWidget;
    strip->setObjectName("stripLiveControls");
    auto* grid = new QGridLayout(strip);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    // The check box has no caption above it, because it carries its own text.
    const std::pair<QString, QWidget*> fields[] = {
        {tr("Pattern"), comboPattern_},
        {tr("Output"), numboxOutput_},
        {tr("Colour (R,G,B[,W])"), txtColour_},
        {tr("Protocol"), comboProtocol_},
        {QString(), checkUnicast_},
        {tr("sACN priority"), numboxPriority_},
        {tr("Frames/s"), numboxFps_},
    };
    int column = 0;
    for (const auto& [caption, field] : fields) {
        field->setParent(strip);
        // A Fixed policy keeps each control at its size hint instead of stretching across the row.
        field->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        if (!caption.isEmpty()) {
            auto* label = new QLabel(caption, strip);
            label->setBuddy(field);
            grid->addWidget(label, 0, column);
        }
        grid->addWidget(field, 1, column);
        ++column;
    }
    // A stretch on the empty column after the last control pushes all the controls to the left.
    grid->setColumnStretch(column, 1);
    return strip;
}

void LiveView::fitToContents() {
    comboPattern_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    comboProtocol_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Room for the widest colour, "255,255,255,255", and the box's own frame.
    const int textWidth =
        txtColour_->fontMetrics().horizontalAdvance(QStringLiteral("255,255,255,255"));
    // The width is the widest colour, plus two average characters and 8 px for the box's frame and
    // padding.
    txtColour_->setFixedWidth(textWidth + 2 * txtColour_->fontMetrics().averageCharWidth() + 8);
    // Rows one line of text high: as many universes in view as the page has room for.
    const QFontMetrics metrics = tableLiveSources_->fontMetrics();
    tableLiveSources_->verticalHeader()->setDefaultSectionSize(metrics.height() + 8);
    // The Levels column uses the table's own font metrics, the same ones LevelPreview measures its
    // text with when painting.
    tableLiveSources_->horizontalHeader()->resizeSection(LevelsColumn,
                                                         LevelPreview::columnWidth(metrics));
}

void LiveView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new font changes every measured width and the row height, so they are worked out again.
    if (event->type() == QEvent::FontChange) fitToContents();
}

// The values are only stored: a running sender keeps its plan, and the monitor keeps the patch it
// was started with, until the next start.
void LiveView::setControllers(std::vector<TGlintraCtrl> found, std::vector<TGlintraCtrl> selected,
                              const AdapterEntry& adapter) {
    found_ = std::move(found);
    selected_ = std::move(selected);
    adapter_ = adapter;
}

bool LiveView::isSending() const {
    // sender_ can exist without running, so both are checked.
    return sender_ && sender_->isRunning();
}

bool LiveView::isListening() const {
    return monitor_ != nullptr;
}

void LiveView::showState(const QString& text) {
    lblLiveState_->setText(text);
}

void LiveView::showLeftOut(const std::vector<QString>& leftOut) {
    // The count is of the lines passed in; an empty list hides the label.
    QStringList lines{tr("Left out, %1 controller(s):").arg(leftOut.size())};
    for (const QString& line : leftOut) lines << line;
    lblLiveLeftOut_->setText(lines.join(QLatin1Char('\n')));
    lblLiveLeftOut_->setVisible(!leftOut.empty());
}

void LiveView::btnLiveSendClick() {
    if (isSending()) {
        stopSending();
    } else {
        startSending();
    }
}

void LiveView::btnLiveListenClick() {
    if (isListening()) {
        stopListening();
    } else {
        startListening();
    }
}

void LiveView::startSending() {
    // Stopping first makes a second start replace the running sender rather than run alongside it.
    stopSending();
    // Clearing the left-out list means a start that fails before planning shows no stale names.
    showLeftOut({});
    live::LightRequest request;
    request.pattern.pattern = static_cast<live::Pattern>(comboPattern_->currentData().toInt());
    // An output of 0 ("each in turn") leaves request.pattern.output unset.
    if (numboxOutput_->value() > 0) request.pattern.output = numboxOutput_->value();
    const auto colour = live::colourFromText(txtColour_->text().trimmed().toStdString());
    // A bad colour, a missing adapter or no targets each return before a sender exists, so the
    // button keeps reading "Start sending".
    if (!colour) {
        showState(tr("The colour must be R,G,B or R,G,B,W, each 0 to 255"));
        return;
    }
    request.pattern.colour = *colour;
    if (comboProtocol_->currentData().toInt() >= 0) {
        request.protocol = static_cast<uint8_t>(comboProtocol_->currentData().toInt());
    }
    request.unicast = checkUnicast_->isChecked();
    request.priority = numboxPriority_->value();
    request.fps = numboxFps_->value();
    if (adapter_.address.isEmpty()) {
        showState(tr("No adapter chosen"));
        return;
    }
    // With nothing selected every found controller is a target, and Chosen tells planLight which
    // rule to apply.
    const bool everyFound = selected_.empty();
    request.chosen = everyFound ? live::Chosen::EveryFound : live::Chosen::Named;
    const std::vector<TGlintraCtrl>& targets = everyFound ? found_ : selected_;
    if (targets.empty()) {
        showState(tr("No controller found yet: search first"));
        return;
    }
    QString problem;
    live::LightPlan plan = live::planLight(targets, request, live::Wording::Window, problem);
    // The left-out list is shown even when planning fails, so the controller that blocked it is
    // named.
    showLeftOut(plan.leftOut);
    if (!problem.isEmpty()) {
        showState(tr("Nothing sent: %1").arg(problem));
        return;
    }
    QString identityProblem;
    live::LiveSettings settings;
    settings.adapter = QHostAddress(adapter_.address);
    settings.framesPerSecond = request.fps;
    settings.priority = static_cast<uint8_t>(request.priority);
    // A problem loading the source identity does not stop sending; it is added to the status text.
    settings.identity = live::loadSourceIdentity(&identityProblem);
    sender_ = std::make_unique<live::LiveSender>();
    // Later send failures replace the state text while sending goes on; the connection ends when
    // sender_ is reset.
    connect(sender_.get(), &live::LiveSender::sendFailed, this,
            [this](const QString& reason) { showState(tr("Sending, but: %1").arg(reason)); });
    // If the sender cannot start, its error is shown and the sender is dropped, so isSending stays
    // false.
    if (!sender_->start(settings, plan.streams, plan.maker)) {
        showState(sender_->error());
        sender_.reset();
        return;
    }
    QStringList parts;
    // One phrase per protocol, for example "12 universe(s) of sACN, 4 universe(s) of Art-Net".
    for (const auto& [protocol, count] : plan.universesPerProtocol) {
        parts << tr("%1 universe(s) of %2")
                     .arg(count)
                     .arg(QString::fromStdString(fleet::protocolName(protocol)));
    }
    // With everyFound the text compares the controllers lit with those found, for example "3 of 4
    // controller(s) found".
    const QString who =
        everyFound ? tr("%1 of %2 controller(s) found").arg(plan.lit.size()).arg(targets.size())
                   : tr("%1 selected controller(s)").arg(plan.lit.size());
    QString status = tr("Sending to %1: %2 at %3 frames/s from %4")
                         .arg(who, parts.join(QStringLiteral(", ")))
                         .arg(request.fps)
                         .arg(adapter_.address);
    if (!plan.leftOut.empty()) status += tr("; %1 left out").arg(plan.leftOut.size());
    for (const QString& warning : plan.warnings) status += QStringLiteral("; ") + warning;
    if (!identityProblem.isEmpty()) status += QStringLiteral("; ") + identityProblem;
    showState(status);
    btnLiveSend_->setText(tr("Stop sending"));
    // The window shows this text in its status line; stopSending sends an empty string to clear
    // it.
    Q_EMIT sendingChanged(status);
}

void LiveView::stopSending() {
    // Calling this without a sender does nothing and emits no signal.
    if (!sender_) return;
    sender_->stop();
    sender_.reset();
    showState(tr("Not sending"));
    btnLiveSend_->setText(tr("Start sending"));
    Q_EMIT sendingChanged(QString());
}

void LiveView::startListening() {
    stopListening();
    if (adapter_.address.isEmpty()) {
        lblLiveMonitor_->setText(tr("No adapter chosen"));
        return;
    }
    monitor_ = std::make_unique<live::LiveMonitor>();
    // The monitor is told which universes the found controllers patch, which lets it mark
    // universes as silent or unheard.
    if (!monitor_->start(adapter_, live::patchUniverses(found_), {})) {
        lblLiveMonitor_->setText(monitor_->error());
        monitor_.reset();
        return;
    }
    btnLiveListen_->setText(tr("Stop listening"));
    tmrLiveRefresh_->start();
    // Refreshing at once fills the table without waiting for the first tick of the timer.
    refreshSources();
}

void LiveView::stopListening() {
    if (!monitor_) return;
    // The timer stops before the monitor is reset; refreshSources also returns early when there is
    // no monitor.
    tmrLiveRefresh_->stop();
    monitor_->stop();
    monitor_.reset();
    btnLiveListen_->setText(tr("Start listening"));
    lblLiveMonitor_->setText(tr("Not listening"));
    lblLiveConflicts_->hide();
    // receivingChanged is emitted only if something was being received, so listeners are not told
    // of a change that did not happen.
    if (!receiving_.empty()) {
        receiving_.clear();
        Q_EMIT receivingChanged(receiving_);
    }
}

// Items are kept from one refresh to the next and only their texts change, so a refresh
// costs little more than the cells that changed.
void LiveView::setCell(int row, int column, const QString& text) {
    // Cells are created on first use; after that only their text is replaced.
    QTableWidgetItem* item = tableLiveSources_->item(row, column);
    if (!item) {
        item = new QTableWidgetItem(text);
        // Cells are enabled and selectable but not editable.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        tableLiveSources_->setItem(row, column, item);
        return;
    }
    // Setting only changed text avoids change notifications and repaints for cells that stay the
    // same.
    if (item->text() != text) item->setText(text);
}

void LiveView::showConflicts(const std::vector<live::UniverseState>& universes) {
    QStringList named;
    std::size_t conflicts = 0;
    for (const live::UniverseState& u : universes) {
        if (!u.conflict) continue;
        // Every conflict is counted but only the first eight are named: with 11 conflicts the line
        // names 8 and ends "and 3 more".
        if (++conflicts <= kConflictsNamed) named << universeText(u.key);
    }
    if (conflicts > kConflictsNamed) named << tr("and %1 more").arg(conflicts - kConflictsNamed);
    lblLiveConflicts_->setText(tr("Conflicts on %1 universe(s), sources of one priority fight: %2")
                                   .arg(conflicts)
                                   .arg(named.join(QStringLiteral(", "))));
    // The line shows only while at least one universe is in conflict.
    lblLiveConflicts_->setVisible(conflicts > 0);
}

void LiveView::refreshSources() {
    if (!monitor_) return;
    // The time and the universe list are read once, so every row in one refresh is measured
    // against the same moment.
    const int64_t now = monitor_->nowMs();
    const std::vector<live::UniverseState> universes = monitor_->universes();
    Universes receiving;
    // One row per source, and one for a universe nobody sends to.
    std::size_t rowCount = 0;
    for (const live::UniverseState& u : universes) {
        // A universe with no sources still takes a row: universes with 3, 0 and 1 sources give 3 +
        // 1 + 1 = 5 rows.
        rowCount += std::max<std::size_t>(1, u.sources.size());
    }
    // This is compared before setRowCount, because afterwards the counts always agree.
    const bool rowsChanged = tableLiveSources_->rowCount() != static_cast<int>(rowCount);
    tableLiveSources_->setRowCount(static_cast<int>(rowCount));
    int row = 0;
    for (const live::UniverseState& u : universes) {
        // Only universes with at least one source count as receiving.
        if (!u.sources.empty()) receiving.insert({u.key.protocol, u.key.universe});
        const QString universe = universeText(u.key);
        // A conflict outranks a silent universe, which outranks an unheard one; with none of
        // these, each source row shows how long ago it was seen.
        const QString state = u.conflict    ? tr("Conflict: sources fight")
                              : u.silent()  ? tr("In the patch; nobody sends")
                              : u.unheard() ? tr("No controller found listens")
                                            : QString();
        const std::span<const uint8_t> levels = monitor_->levelsOf(u.key);
        const std::size_t rows = std::max<std::size_t>(1, u.sources.size());
        // row runs on across universes, so each universe's rows follow the previous one's in the
        // order the monitor listed them.
        for (std::size_t i = 0; i < rows; ++i, ++row) {
            const live::SourceState* s = i < u.sources.size() ? &u.sources[i] : nullptr;
            const bool sacn = u.key.protocol == kProtocolSacn;
            setCell(row, UniverseColumn, universe);
            // The universe's levels once, on its first row.
            const bool preview = i == 0 && !levels.empty();
            setCell(row, LevelsColumn, preview ? LevelPreview::meanText(levels) : QString());
            // The item exists because setCell just created or updated it.
            QTableWidgetItem* levelsItem = tableLiveSources_->item(row, LevelsColumn);
            levelsItem->setData(LevelPreview::kLevelsRole,
                                preview ? QByteArray(reinterpret_cast<const char*>(levels.data()),
                                                     static_cast<qsizetype>(levels.size()))
                                        : QByteArray());
            levelsItem->setToolTip(preview ? LevelPreview::describe(levels) : QString());
            if (!s) {
                for (int c :
                     {SourceColumn, AddressColumn, PriorityColumn, RateColumn, ErrorsColumn}) {
                    setCell(row, c, QString());
                }
                setCell(row, StateColumn, state);
                continue;
            }
            // The name and CID column is filled only for sACN; Art-Net rows leave it empty.
            const QString source = sacn
                                       ? QStringLiteral("%1 (%2)").arg(
                                             QString::fromStdString(s->name), live::cidText(s->cid))
                                       : QString();
            setCell(row, SourceColumn, source);
            // The column is elided in the middle and capped in width, so the tooltip carries the
            // full text.
            tableLiveSources_->item(row, SourceColumn)->setToolTip(source);
            setCell(row, AddressColumn, QHostAddress(s->address).toString());
            setCell(row, PriorityColumn, sacn ? QString::number(s->priority) : QString());
            setCell(row, RateColumn, QString::number(s->framesPerSecond, 'f', 1));
            setCell(row, ErrorsColumn, QString::number(s->sequenceErrors));
            setCell(row, StateColumn,
                    state.isEmpty()
                        ? tr("seen %1 s ago")
                              .arg(static_cast<double>(now - s->lastSeenMs) / 1000.0, 0, 'f', 1)
                        : state);
        }
    }
    // Columns fit what they show when rows or sources come or go; in between the user's widths
    // stay.
    if (rowsChanged || receiving != receiving_) {
        for (int c : {UniverseColumn, SourceColumn, AddressColumn, RateColumn}) {
            tableLiveSources_->resizeColumnToContents(c);
        }
        // A source's name and CID are long: the middle gives way (the tooltip has it all) before
        // the state does.
        const int widest = 40 * tableLiveSources_->fontMetrics().averageCharWidth();
        if (tableLiveSources_->columnWidth(SourceColumn) > widest) {
            tableLiveSources_->setColumnWidth(SourceColumn, widest);
        }
    }
    QString heard = tr("Listening on %1: data on %2 of %3 universe(s)")
                        .arg(adapter_.address)
                        .arg(receiving.size())
                        .arg(universes.size());
    // A problem joining the multicast groups is appended to the line rather than replacing it.
    if (!monitor_->joinProblem().isEmpty()) heard += QStringLiteral("; ") + monitor_->joinProblem();
    lblLiveMonitor_->setText(heard);
    showConflicts(universes);
    // The set is emitted only when it differs from the last one, so the universe map is not
    // redrawn four times a second for nothing.
    if (receiving != receiving_) {
        receiving_ = std::move(receiving);
        Q_EMIT receivingChanged(receiving_);
    }
}

void LiveView::hideEvent(QHideEvent* event) {
    // A window closed (or the view put away) stops sending: nothing goes on unseen.
    stopSending();
    QWidget::hideEvent(event);
}

}  // namespace glintra::installation
