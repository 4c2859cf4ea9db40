/*
 * The main window has a Network Devices tab whose grid shows the ControllerLink's device list
 * model, a Diagnostics tab of controller messages, and a strip of backup, restore, installation
 * and status controls below. Datagrams and replies are handed to the link, whose signals bring
 * back new rows, test changes and diagnostics. The constructor builds the controls. The brand,
 * adapters, colour orders and column widths wait for the first show. The diagnostics grid comes
 * from finishBuilding, either at construction or later. Configuration, backups and write checks go
 * to helpers that call back through lambdas, and the settings flows wait until attachDialogs has
 * given all three dialogs.
 */
#include "app/TForm1.h"
#include "app/BackupRestore.h"
#include "app/BrandLogo.h"
#include "app/ConfigFlow.h"
#include "app/LazyRowHeights.h"
#include "app/RepaintPacer.h"
#include "app/WriteCheckReport.h"
#include "app/installation/FleetTracker.h"
#include "app/startup/RegularFaceHeader.h"
#include "app/startup/StretchedFrameStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTime>
#include <QTimer>

#include "editor/TGlintraAdv.h"
#include "editor/TGlintraConfig.h"
#include "link/ControllerLink.h"
#include "link/DeviceListModel.h"
#include "model/Brand.h"
#include "model/ColourOrders.h"
#include "model/ControllerRules.h"
#include "model/Versions.h"
#include "protocol/Announcements.h"
#include "rules/firmware/FirmwareModel.h"
#include "ui/MessageBoxes.h"

// The pictures live in a static library: make sure the linker keeps them.
static void loadEmbeddedImages() {
    Q_INIT_RESOURCE(images);
}

namespace glintra {

namespace {

// Added as the only combo item when no adapter is listed; Search is disabled then.
const QString kNoAdapter = QStringLiteral("None Found");
// One width per device grid column, in column order, applied by FormShow.
const int kGridColumnWidths[DeviceTable::kColumns] = {150, 160, 150, 150, 125};
// Indexed by severityOf() cast to int, so the order must match that enum; the names are also the
// keys of severityPictures_.
const char* const kSeverityNames[] = {"Error", "Warning", "Info"};

QString fromText(const Text& text) {
    return QString::fromStdU16String(trimmedText(text));
}

QString deviceListLabel(std::size_t count) {
    return QStringLiteral("Found %1 Device(s)").arg(count);
}

// Shows the severity picture in the middle of its cell.
class CentredPictureDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationAlignment = Qt::AlignCenter;
        // The picture fills the cell less 2 px on each side, capped at 32x32. A 45x21 cell gives
        // 41x17; a 45x60 cell gives 32x32.
        option->decorationSize = option->rect.size() - QSize(4, 4);
        option->decorationSize = option->decorationSize.boundedTo(QSize(32, 32));
        // Only the picture is painted; the severity name stays available as the tooltip.
        option->features &= ~QStyleOptionViewItem::HasDisplay;
        option->text.clear();
    }
};

// Drops the zone from the locale's long time format by removing every 't' and trimming, e.g.
// "HH:mm:ss t" becomes "HH:mm:ss".
QString longTimeWithoutZone(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return locale.toString(QTime::currentTime(), format.trimmed());
}

}  // namespace

TForm1::TForm1(MainWindowSettings settings, QWidget* parent)
    : QWidget(parent), settings_(std::move(settings)) {
    setObjectName(QStringLiteral("Form1"));
    loadEmbeddedImages();
    severityPictures_.add(QStringLiteral("Error"), QStringLiteral(":/images/SeverityError.png"));
    severityPictures_.add(QStringLiteral("Warning"),
                          QStringLiteral(":/images/SeverityWarning.png"));
    severityPictures_.add(QStringLiteral("Info"), QStringLiteral(":/images/SeverityInfo.png"));

    // Parented to this window, so the link and the device list it owns live as long as the window
    // does.
    link_ = new ControllerLink(this);
    // Until an adapter is chosen the endpoint listens on every local address. A failure here
    // is reported when the chosen adapter is bound.
    link_->bindTo(QHostAddress::AnyIPv4);
    connect(link_, &ControllerLink::controllerListed, this, &TForm1::controllerListed);
    connect(link_, &ControllerLink::testFieldsChanged, this, &TForm1::testFieldsChanged);
    connect(link_, &ControllerLink::diagnosticReceived, this, &TForm1::showDiagnostic);

    buildControls();
    buildInstallation();
    // With diagnosticsGridLater the grid waits until ProgramWindows calls finishBuilding after the
    // first frame, or until the first diagnostic row needs it.
    if (!settings_.diagnosticsGridLater) finishBuilding();
    // Write-check failures become Error rows in the diagnostics grid, its text goes to the status
    // line, and each record it takes is passed on to the fleet tracker when one exists.
    writeCheck_ = new WriteCheckReport(
        *link_,
        {.errorRow = [this](const QStringList& device,
                            const QString& message) { addDiagnosticRow(QStringLiteral("Error"), device, message); },
         .status = [this](const QString& text) { showStatus(text); },
         .taken = [this](const TGlintraCtrl& sent) {
             if (fleetTracker_) fleetTracker_->configured(sent);
         }},
        this);
    configFlow_ = std::make_unique<ConfigFlow>(ConfigFlowHost{
        .window = this,
        .autoPoll = AutoPollTimer,
        .selected = [this] { return controller(SelectedController()); },
        .adapter = [this]() -> std::optional<ConfigFlowHost::AdapterNetwork> {
            const ListedAdapter* adapter = selectedAdapter();
            if (!adapter) return std::nullopt;
            return ConfigFlowHost::AdapterNetwork{adapter->network, adapter->entry.mask};
        },
        .showFirmwareWindow = [this] { showFirmwareWindow(); },
        .search = [this] { SearchDevices(true); },
        .sendNetworkSettings = [this] { QuorSendNetworkConfig(SelectedController()); },
    });
    backupRestore_ = std::make_unique<BackupRestore>(BackupRestore::Host{
        .window = this,
        .link = link_,
        .listed = [this]() -> const std::vector<TGlintraCtrl>& { return PControllers(); },
        .search = [this] { SearchDevices(true); },
        .status = [this](const QString& text) { showStatus(text); },
    });
}

TForm1::~TForm1() = default;

// Runs nothing until attachDialogs has supplied all three dialogs. This is the flow for current
// firmware: it uses the current fill and read forms and warns of a bootloader elsewhere.
void TForm1::NetCtrlSettings() {
    if (!GlintraConfig || !GlintraAdv || !GlintraAdvRGB) return;
    configFlow_->run(*GlintraConfig,
                     {
                         .warnOfBootloaderElsewhere = true,
                         .fillDialog = &TGlintraConfig::fillCurrent,
                         .readDialog = &TGlintraConfig::readCurrent,
                         .sendConfig = [this] { QuorSendConfig(SelectedController()); },
                         .triggerBootloader = [this] { TriggerBootloader(); },
                     });
}

// The same flow for records that isLegacy picks out, with the legacy fill, read and send steps and
// without the bootloader warning.
void TForm1::NetCtrlSettingsV4Below() {
    if (!GlintraConfig || !GlintraAdv || !GlintraAdvRGB) return;
    configFlow_->run(*GlintraConfig,
                     {
                         .warnOfBootloaderElsewhere = false,
                         .fillDialog = &TGlintraConfig::fillLegacy,
                         .readDialog = &TGlintraConfig::readLegacy,
                         .sendConfig = [this] { QuorSendConfigV4Below(SelectedController()); },
                         .triggerBootloader = [this] { TriggerBootloaderV4Below(); },
                     });
}

config::ConfigDraft* TForm1::configDraft() {
    return configFlow_->draft();
}

const ListedAdapter* TForm1::selectedAdapter() const {
    // The combo box shows the list item by item; "None Found" is past its end.
    return adapters_.at(comboNetAdapter->currentIndex());
}

// Backs up the selected rows' controllers by their current address; the grid allows one selected
// row at most. Rows past the table's end and rows without a record are skipped, so nothing
// selected gives an empty list.
void TForm1::btnBackupClick() {
    std::vector<Ipv4> keep;
    const DeviceTable& table = deviceList_->table();
    for (const QModelIndex& selected : Network_Grid->selectionModel()->selectedRows()) {
        const auto row = static_cast<std::size_t>(selected.row());
        if (row >= table.rowCount()) continue;
        if (const TGlintraCtrl* record = controller(table.recordOfRow(row))) {
            keep.push_back(record->CurrentIP);
        }
    }
    backupRestore_->backUp(keep);
}

void TForm1::btnRestoreClick() {
    backupRestore_->restore();
}

void TForm1::attachDialogs(TGlintraConfig* config, TGlintraAdv* advanced,
                           TGlintraAdvRGB* advancedRgb) {
    // Plain pointers into ProgramWindows' members, which live as long as this window.
    GlintraConfig = config;
    GlintraAdv = advanced;
    GlintraAdvRGB = advancedRgb;
    // Dialogs built after the main window's first show get what that show gives them.
    if (shownOnce_) dressDialogs();
}

void TForm1::showStatus(const QString& text) {
    lblStatus->setText(text);
    // The tooltip shows the whole text when the 256 px label cuts it.
    lblStatus->setToolTip(text);
}

void TForm1::dressDialogs() {
    const BrandInfo& brand = brandInfo(settings_.brand);
    if (GlintraConfig) GlintraConfig->setWindowTitle(QString::fromLatin1(brand.dialogCaption));
    if (GlintraAdv) GlintraAdv->radioTabVertical->setChecked(true);
}

void TForm1::buildControls() {
    // Fixed size with absolute geometries and no layouts: every control below is placed for
    // 737x553 exactly.
    setFixedSize(737, 553);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    tabControl1 = new QTabWidget(this);
    tabControl1->setObjectName(QStringLiteral("tabControl1"));
    tabControl1->setGeometry(0, 40, 737, 481);
    startup::useStretchedFrames(tabControl1);

    NetworkDevices = new QWidget;
    NetworkDevices->setObjectName(QStringLiteral("NetworkDevices"));
    tabControl1->addTab(NetworkDevices, QStringLiteral("Network Devices"));
    DiagnosticsTab = new QWidget;
    DiagnosticsTab->setObjectName(QStringLiteral("DiagnosticsTab"));
    tabControl1->addTab(DiagnosticsTab, QStringLiteral("Diagnostics"));

    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    Net_Search = new QPushButton(QStringLiteral("Search"), NetworkDevices);
    named(Net_Search, "Net_Search")->setGeometry(8, 16, 150, 26);
    NetLabel = new QLabel(QStringLiteral("Select Adapter:"), NetworkDevices);
    named(NetLabel, "NetLabel")->setGeometry(168, 16, 108, 26);
    comboNetAdapter = new QComboBox(NetworkDevices);
    named(comboNetAdapter, "comboNetAdapter")->setGeometry(279, 16, 120, 26);
    btnRefresh = new QPushButton(QStringLiteral("Refresh Adapters"), NetworkDevices);
    named(btnRefresh, "btnRefresh")->setGeometry(407, 16, 140, 26);
    btnHelp = new QPushButton(QStringLiteral("Help"), NetworkDevices);
    named(btnHelp, "btnHelp")->setGeometry(560, 16, 84, 26);
    btnAbout = new QPushButton(QStringLiteral("About"), NetworkDevices);
    named(btnAbout, "btnAbout")->setGeometry(651, 16, 78, 26);

    // The grid's model is the link's device list, so rows appear as the link lists replies with no
    // copy kept here.
    deviceList_ = &link_->devices();
    Network_Grid = new QTableView(NetworkDevices);
    named(Network_Grid, "Network_Grid")->setGeometry(0, 56, 737, 401);
    Network_Grid->setHorizontalHeader(new startup::RegularFaceHeader(Qt::Horizontal, Network_Grid));
    startup::useStretchedFrames(Network_Grid->horizontalHeader());
    Network_Grid->setModel(deviceList_);
    // Parented to the grid through QObject(view), so it is deleted with it.
    new RepaintPacer(Network_Grid, 40);
    Network_Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Network_Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Network_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Network_Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Network_Grid->setWordWrap(false);
    Network_Grid->verticalHeader()->hide();
    Network_Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Network_Grid->verticalHeader()->setDefaultSectionSize(21);
    // Header clicks sort through Network_GridHeaderClick and the model's sortBy; the view's own
    // sorting stays off.
    Network_Grid->horizontalHeader()->setSectionsClickable(true);
    Network_Grid->horizontalHeader()->setSortIndicatorShown(false);

    lblInterval = new QLabel(QStringLiteral("Auto Poll Interval (ms)"), DiagnosticsTab);
    named(lblInterval, "lblInterval")->setGeometry(8, 10, 160, 26);
    numAutoPollTime = new QSpinBox(DiagnosticsTab);
    named(numAutoPollTime, "numAutoPollTime")->setGeometry(170, 10, 90, 26);
    // Auto-poll period in ms: 10 to 60000, 1000 at first.
    numAutoPollTime->setRange(10, 60000);
    numAutoPollTime->setValue(1000);
    checkBoxAutoPoll = new QCheckBox(QStringLiteral("Enabled"), DiagnosticsTab);
    named(checkBoxAutoPoll, "checkBoxAutoPoll")->setGeometry(275, 10, 100, 26);
    // Shown once the grid has dropped its oldest rows, so that nobody takes the grid for the
    // whole history.
    lblDiagnosticsDropped = new QLabel(DiagnosticsTab);
    named(lblDiagnosticsDropped, "lblDiagnosticsDropped")->setGeometry(380, 10, 345, 26);
    lblDiagnosticsDropped->hide();

    DevicesLabel = new QLabel(deviceListLabel(0), this);
    named(DevicesLabel, "DevicesLabel")->setGeometry(598, 524, 135, 24);
    DevicesLabel->setAlignment(Qt::AlignCenter);
    // Backups, the installation window and the status line share the strip below the tabs,
    // left of the device count.
    btnBackup = new QPushButton(QStringLiteral("Back Up\u2026"), this);
    named(btnBackup, "btnBackup")->setGeometry(8, 524, 100, 24);
    btnRestore = new QPushButton(QStringLiteral("Restore\u2026"), this);
    named(btnRestore, "btnRestore")->setGeometry(114, 524, 100, 24);
    btnInstallation = new QPushButton(QStringLiteral("Installation..."), this);
    named(btnInstallation, "btnInstallation")->setGeometry(220, 524, 110, 24);
    lblStatus = new QLabel(this);
    named(lblStatus, "lblStatus")->setGeometry(336, 524, 256, 24);

    AutoPollTimer = new QTimer(this);
    AutoPollTimer->setObjectName(QStringLiteral("AutoPollTimer"));
    // The interval is copied now; numAutoPollTimeChange keeps it in step afterwards.
    AutoPollTimer->setInterval(numAutoPollTime->value());

    connect(Net_Search, &QPushButton::clicked, this, &TForm1::Net_SearchClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TForm1::btnRefreshClick);
    connect(btnHelp, &QPushButton::clicked, this, &TForm1::btnHelpClick);
    connect(btnAbout, &QPushButton::clicked, this, &TForm1::btnAboutClick);
    connect(btnBackup, &QPushButton::clicked, this, &TForm1::btnBackupClick);
    connect(btnRestore, &QPushButton::clicked, this, &TForm1::btnRestoreClick);
    connect(comboNetAdapter, &QComboBox::currentIndexChanged, this, &TForm1::comboNetAdapterChange);
    connect(Network_Grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TForm1::Network_GridHeaderClick);
    connect(Network_Grid, &QTableView::doubleClicked, this, &TForm1::Network_GridCellDblClick);
    connect(checkBoxAutoPoll, &QCheckBox::stateChanged, this, &TForm1::checkBoxAutoPollChange);
    connect(numAutoPollTime, &QSpinBox::valueChanged, this, &TForm1::numAutoPollTimeChange);
    connect(AutoPollTimer, &QTimer::timeout, this, &TForm1::AutoPollTimerTimer);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // showEvent runs on every show; shownOnce_ lets FormShow run only the first time.
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void TForm1::FormShow() {
    const BrandInfo& brand = brandInfo(settings_.brand);

    LogoImage = new QLabel(this);
    LogoImage->setObjectName(QStringLiteral("LogoImage"));
    LogoImage->setPixmap(brandLogo(brand));
    // Right-aligned with a 10 px margin: on the 737 px window a 200 px logo starts at x 527.
    LogoImage->setGeometry(width() - brand.logoWidth - 10, 0, brand.logoWidth, brand.logoHeight);
    LogoImage->show();
    // The tabs take clicks; the logo sits beside their headers, behind them.
    LogoImage->lower();

    QString caption =
        QString::fromLatin1(brand.title) + QString::fromStdString(programVersionText());
    if (settings_.devBuild) caption += QStringLiteral(" - DEV");
    setWindowTitle(caption);
    btnHelp->setVisible(brand.helpShown);
    btnAbout->setVisible(brand.aboutShown);
    // The Diagnostics tab is visible only in dev builds, but rows are still added to its grid when
    // it is hidden.
    tabControl1->setTabVisible(tabControl1->indexOf(DiagnosticsTab), settings_.devBuild);
    tabControl1->setCurrentWidget(NetworkDevices);

    // Fills the adapter combo and binds to the first adapter; a bind failure shows a message and
    // queues the window's close.
    UpdateNetInterfaces();

    rgbList_.clear();
    for (const auto& order : buildRgbList()) rgbList_.push_back(QString::fromStdString(order));
    rgbwList_.clear();
    for (const auto& order : buildRgbwList()) rgbwList_.push_back(QString::fromStdString(order));

    for (int column = 0; column < DeviceTable::kColumns; ++column) {
        Network_Grid->setColumnWidth(column, kGridColumnWidths[column]);
    }
    // The list starts sorted by nickname.
    deviceList_->sortBy(DeviceTable::NicknameColumn);

    dressDialogs();
}

bool TForm1::SendNetworkPacket(const QString& IP, const std::vector<uint8_t>& buf,
                               bool SupressError) {
    // Returns whether the link sent; a failure shows the dialog unless SupressError is set.
    if (link_->send(IP, buf)) return true;
    if (!SupressError) reportSendFailure();
    return false;
}

void TForm1::reportSendFailure() {
    MessageBoxes::show(this, MessageKind::Plain,
                       QStringLiteral("Couldn't send network message. Check network "
                                      "connection or try clicking \"Refresh Adapters\"."));
}

void TForm1::IdUDPServer1UDPRead(const QByteArray& datagram, const Ipv4& sender) {
    // Passes the datagram's bytes to the link as pointer and length.
    link_->handleDatagram({reinterpret_cast<const uint8_t*>(datagram.constData()),
                           static_cast<std::size_t>(datagram.size())},
                          sender);
}

void TForm1::QuorReadPollReply(std::span<const uint8_t> arr) {
    link_->takePollReply(arr);
}

void TForm1::QuorReadPollReplyV4Below(std::span<const uint8_t> arr) {
    link_->takePollReplyLegacy(arr);
}

void TForm1::controllerListed() {
    // Coalesces a burst of replies. The first one sets the flag and queues updateDevicesLabel; the
    // rest return until it runs and clears the flag. A hundred replies handled in one turn update
    // the label once.
    if (labelUpdatePending_) return;
    // Replies come in bursts: the count is written once the burst at hand has been listed,
    // before anything is painted or the user can act, instead of once per reply.
    labelUpdatePending_ = true;
    QMetaObject::invokeMethod(this, &TForm1::updateDevicesLabel, Qt::QueuedConnection);
}

void TForm1::QuorReadTestAnnounce(std::span<const uint8_t> arr) {
    link_->takeTestAnnounce(arr);
}

void TForm1::QuorReadDiagnosticMessage(std::span<const uint8_t> arr) {
    link_->takeDiagnosticMessage(arr);
}

void TForm1::showDiagnostic(const DiagnosticMessage& message) {
    // The device cell holds five lines: model, nickname, address, MAC and firmware.
    const QString severity =
        QString::fromLatin1(kSeverityNames[static_cast<int>(severityOf(message.severity))]);
    addDiagnosticRow(severity,
                     {fromText(message.modelName), fromText(message.nickname),
                      QString::fromStdString(addressText(message.sender)),
                      QString::fromStdString(macText(message.mac)), fromText(message.firmware)},
                     fromText(message.message));
}

void TForm1::addDiagnosticRow(const QString& severity, const QStringList& device,
                              const QString& message) {
    // Builds the grid first if it is still waiting, so rows can arrive before ProgramWindows
    // finishes building.
    finishBuilding();
    const QLocale locale = QLocale();
    const QString time = longTimeWithoutZone(locale) + QLatin1Char('\n') +
                         locale.toString(QDate::currentDate(), QLocale::ShortFormat);
    // The newest row goes on top; the oldest is at the bottom.
    gridDiagnostic->insertRow(0);
    auto* picture = new QTableWidgetItem;
    picture->setData(Qt::DecorationRole, severityPictures_.picture(severity));
    picture->setData(Qt::UserRole, severity);
    picture->setToolTip(severity);
    gridDiagnostic->setItem(0, 0, picture);
    gridDiagnostic->setItem(0, 1, new QTableWidgetItem(time));
    gridDiagnostic->setItem(0, 2, new QTableWidgetItem(device.join(QLatin1Char('\n'))));
    gridDiagnostic->setItem(0, 3, new QTableWidgetItem(message));

    // Keeps at most kDiagnosticRowsKept rows. Adding row kDiagnosticRowsKept+1 drops the bottom
    // row and raises the dropped count shown in the label.
    if (gridDiagnostic->rowCount() <= kDiagnosticRowsKept) return;
    gridDiagnostic->removeRow(gridDiagnostic->rowCount() - 1);
    ++diagnosticRowsDropped_;
    lblDiagnosticsDropped->setText(QStringLiteral("Newest %1 messages shown; %2 older removed")
                                       .arg(kDiagnosticRowsKept)
                                       .arg(diagnosticRowsDropped_));
    lblDiagnosticsDropped->show();
}

void TForm1::finishBuilding() {
    // Idempotent: only the first call builds the grid; later calls return at once.
    if (gridDiagnostic) return;
    gridDiagnostic = new QTableWidget(DiagnosticsTab);
    gridDiagnostic->setObjectName(QStringLiteral("gridDiagnostic"));
    gridDiagnostic->setGeometry(0, 44, 731, 407);
    diagnosticTabInit();
    // In the tab order and the stacking where the tab's other controls put it.
    QWidget::setTabOrder(checkBoxAutoPoll, gridDiagnostic);
    gridDiagnostic->stackUnder(lblDiagnosticsDropped);
    gridDiagnostic->setVisible(true);
}

void TForm1::diagnosticTabInit() {
    gridDiagnostic->setHorizontalHeader(
        new startup::RegularFaceHeader(Qt::Horizontal, gridDiagnostic));
    startup::useStretchedFrames(gridDiagnostic->horizontalHeader());
    gridDiagnostic->setColumnCount(4);
    gridDiagnostic->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Time"), QStringLiteral("Device"), QStringLiteral("Message")});
    gridDiagnostic->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    gridDiagnostic->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridDiagnostic->setColumnWidth(0, 45);
    gridDiagnostic->setColumnWidth(1, 80);
    gridDiagnostic->setColumnWidth(2, 160);
    // The message column takes what is left of 731 px after the 285 px of the other columns and 20
    // px for the always-on scroll bar, which is 426 px.
    gridDiagnostic->setColumnWidth(3, gridDiagnostic->width() - 160 - 80 - 45 - 20);
    gridDiagnostic->setShowGrid(false);
    // A line under each message. The grid is built after the window's first frame, so the style
    // of its own that a style sheet gives it costs the start nothing.
    gridDiagnostic->setStyleSheet(
        QStringLiteral("QTableWidget::item { border-bottom: 1px solid palette(mid); }"));
    gridDiagnostic->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridDiagnostic->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridDiagnostic->setWordWrap(true);
    gridDiagnostic->verticalHeader()->hide();
    gridDiagnostic->horizontalHeader()->setSectionsMovable(true);
    gridDiagnostic->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    gridDiagnostic->setItemDelegateForColumn(0, new CentredPictureDelegate(gridDiagnostic));
    // Row heights fit their contents once the rows are on screen.
    new LazyRowHeights(gridDiagnostic);
}

void TForm1::UpdateNetInterfaces() {
    // A new adapter list makes the old rows meaningless, so the list is cleared first.
    clearDeviceList();
    adapters_ = AdapterList(settings_.adapters());
    {
        // Blocked so that refilling does not call comboNetAdapterChange for each item; RebindIP
        // runs once afterwards.
        const QSignalBlocker quiet(comboNetAdapter);
        comboNetAdapter->clear();
        for (const ListedAdapter& adapter : adapters_.adapters()) {
            comboNetAdapter->addItem(adapter.entry.address);
            comboNetAdapter->setItemData(comboNetAdapter->count() - 1,
                                         adapterDescription(adapter.entry), Qt::ToolTipRole);
        }
        Net_Search->setEnabled(!adapters_.empty());
        if (adapters_.empty()) comboNetAdapter->addItem(kNoAdapter);
        // Index 0 is the first adapter, or "None Found" when there is none.
        comboNetAdapter->setCurrentIndex(0);
    }
    RebindIP();
}

void TForm1::RebindIP() {
    clearDeviceList();
    const ListedAdapter* adapter = selectedAdapter();
    // With no adapter listed, the endpoint is not rebound and keeps whatever binding it had.
    if (!adapter) return;
    if (!link_->bindTo(QHostAddress(adapter->entry.address))) {
        MessageBoxes::show(this, MessageKind::Plain,
                           QStringLiteral("Could not bind network port. Maybe another instance "
                                          "is running already?"));
        // Closing the main window ends the program; deferred so that a failure during the
        // first show does not close a window that is still opening.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TForm1::comboNetAdapterChange() {
    RebindIP();
}

void TForm1::btnRefreshClick() {
    UpdateNetInterfaces();
}

void TForm1::clearDeviceList() {
    link_->clearList();
    updateDevicesLabel();
}

void TForm1::updateDevicesLabel() {
    // Clearing the flag lets the next burst of listed replies queue another update; direct calls
    // also reset it.
    labelUpdatePending_ = false;
    DevicesLabel->setText(deviceListLabel(deviceList_->table().rowCount()));
}

void TForm1::SearchDevices(bool SupressError) {
    fleetTracker_->searchStarted();
    const SendOutcome outcome = link_->search();
    updateDevicesLabel();
    // Only the Search button reports a failure; auto-poll and the flows pass true and stay silent.
    if (outcome == SendOutcome::Failed && !SupressError) reportSendFailure();
}

void TForm1::Net_SearchClick() {
    SearchDevices(false);
}

void TForm1::AutoPollTimerTimer() {
    SearchDevices(true);
}

void TForm1::GridSort() {
    // Sorts again by the column already chosen, e.g. after rows change.
    deviceList_->sortBy(deviceList_->table().sortColumn());
}

void TForm1::Network_GridHeaderClick(int column) {
    deviceList_->sortBy(column);
}

void TForm1::Network_GridCellDblClick() {
    // Selects the record under the current row first, so the flow works on the double-clicked
    // controller.
    SetSelectedController();
    const TGlintraCtrl* record = controller(SelectedController());
    if (!record) return;
    if (isLegacy(*record)) {
        NetCtrlSettingsV4Below();
    } else {
        NetCtrlSettings();
    }
}

void TForm1::SetSelectedController() {
    const int row = Network_Grid->currentIndex().row();
    // A current row outside the table leaves the previous selection and model text unchanged.
    if (row < 0 || static_cast<std::size_t>(row) >= deviceList_->table().rowCount()) return;
    const int32_t index = deviceList_->table().recordOfRow(row);
    link_->select(index);
    // The selected controller's firmware model is kept as text next to the link's selection.
    selectedControllerModel_ = QString::fromStdU16String(
        firmware::firmwareModelOf(deviceList_->table().controllers()[index]));
}

int32_t TForm1::SelectedController() const {
    return link_->selected();
}

const std::vector<TGlintraCtrl>& TForm1::PControllers() const {
    return deviceList_->table().controllers();
}

const std::vector<int32_t>& TForm1::StringGridIndex() const {
    return deviceList_->table().rowToRecord();
}

int TForm1::SortColumn() const {
    return deviceList_->table().sortColumn();
}

TGlintraCtrl* TForm1::controller(int32_t index) {
    return deviceList_->table().controller(index);
}

void TForm1::checkBoxAutoPollChange() {
    // The interval is refreshed before start, so the first period uses the spin box's current
    // value.
    AutoPollTimer->setInterval(numAutoPollTime->value());
    if (checkBoxAutoPoll->isChecked()) {
        AutoPollTimer->start();
    } else {
        AutoPollTimer->stop();
    }
}

void TForm1::numAutoPollTimeChange() {
    AutoPollTimer->setInterval(numAutoPollTime->value());
}

}  // namespace glintra
