/*
 * Builds the installation window's five tabs and xLights buttons, wires them together, and keeps
 * the window's place on screen in an INI file. Each Patch view refresh feeds the universe map
 * first and then the Live page. The Live page gets copies of the link's found controllers, the
 * Fleet tab's selected records and the chosen adapter. followPage runs on every tab change, show
 * and hide, so the Patch view keeps current only while the map tab is showing in a visible window.
 * The place is restored at construction, saved on each hide and on destruction while visible, and
 * open() uses the saved maximised flag only for the first show.
 */
#include "app/installation/InstallationWindow.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/WindowRestoreChannel.h"
#include "app/installation/FleetTab.h"
#include "app/installation/LiveView.h"
#include "app/installation/PatchView.h"
#include "app/installation/PortsView.h"
#include "app/installation/UniverseMapView.h"
#include "app/installation/WindowPlacement.h"
#include "app/installation/XLightsActions.h"
#include "app/installation/XLightsExport.h"
#include "link/ControllerLink.h"

namespace glintra::installation {

namespace {

// Keys in the settings file; when the window is maximised the geometry key holds its normal
// (unmaximised) geometry, and the maximised flag is stored apart.
const QString kGeometryKey = QStringLiteral("InstallationWindow/geometry");
const QString kMaximisedKey = QStringLiteral("InstallationWindow/maximised");
const QSize kFirstSize(1100, 700);

}  // namespace

QString InstallationWindow::settingsFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("glintra-config/windows.conf"));
}

InstallationWindow::InstallationWindow(InstallationContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)) {
    // Must be settled before restorePlace() below and every later savePlace(), which all open this
    // file.
    if (context_.settingsFile.isEmpty()) context_.settingsFile = settingsFilePath();
    setObjectName(QStringLiteral("InstallationWindow"));
    setWindowTitle(QStringLiteral("Installation"));
    // A window of its own beside the main window, closed with it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Fonts and palette (a dark one too) follow the main window's, as in its own tabs.
    setAttribute(Qt::WA_WindowPropagation);
    buildControls();
    // Only sets the geometry and reads the maximised flag; nothing is shown until open().
    restorePlace();
}

InstallationWindow::~InstallationWindow() {
    // Destroyed with the main window, whose status line may be gone already: the Live page,
    // which stops sending as it is hidden, reports that there no more.
    liveView_->disconnect(this);
    // A hidden window already saved its place in hideEvent, so only a visible one saves here.
    if (isVisible()) savePlace();
}

void InstallationWindow::buildControls() {
    tabInstallation = new QTabWidget(this);
    tabInstallation->setObjectName(QStringLiteral("tabInstallation"));
    // Made without a parent; addTab reparents each page to the tab widget, which then owns it.
    fleetTab_ = new FleetTab(*context_.link, *context_.tracker);
    patchView_ = new PatchView(*context_.link, context_.adapter);
    universeMap_ = new UniverseMapView;
    tabInstallation->addTab(fleetTab_, QStringLiteral("Fleet"));
    tabInstallation->addTab(patchView_, QStringLiteral("Patch"));
    tabInstallation->addTab(universeMap_, QStringLiteral("Universe Map"));
    liveView_ = new LiveView;
    liveView_->setObjectName(QStringLiteral("LiveView"));
    tabInstallation->addTab(liveView_, QStringLiteral("Live"));
    portsView_ = new PortsView(*context_.link);
    tabInstallation->addTab(portsView_, QStringLiteral("Ports"));

    btnXLightsExport = new QPushButton(QStringLiteral("Export to xLights..."), this);
    btnXLightsExport->setObjectName(QStringLiteral("btnXLightsExport"));
    btnXLightsExport->setAccessibleName(
        QStringLiteral("Write the found controllers to an xLights networks file"));
    btnXLightsImport = new QPushButton(QStringLiteral("Import from xLights..."), this);
    btnXLightsImport->setObjectName(QStringLiteral("btnXLightsImport"));
    btnXLightsImport->setAccessibleName(
        QStringLiteral("Configure the controllers from an xLights networks file"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnXLightsExport);
    buttons->addWidget(btnXLightsImport);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabInstallation, 1);
    layout->addLayout(buttons);

    connect(btnXLightsExport, &QPushButton::clicked, this,
            &InstallationWindow::xLightsExportRequested);
    connect(btnXLightsImport, &QPushButton::clicked, this,
            &InstallationWindow::xLightsImportRequested);
    // Clicks pass through the window's own signals, which run the export and import, so emitting
    // those signals acts the same as clicking.
    connect(this, &InstallationWindow::xLightsExportRequested, this,
            &InstallationWindow::exportToXLights);
    connect(this, &InstallationWindow::xLightsImportRequested, this,
            &InstallationWindow::importFromXLights);
    // With no updateFirmware from the main window, the Fleet tab's firmwareRequested reaches
    // nothing here.
    if (context_.updateFirmware) {
        connect(fleetTab_, &FleetTab::firmwareRequested, this, context_.updateFirmware);
    }
    connect(patchView_, &PatchView::refreshed, this, &InstallationWindow::patchRefreshed);
    connect(universeMap_, &UniverseMapView::rowClicked, patchView_, &PatchView::selectPatchRow);
    connect(tabInstallation, &QTabWidget::currentChanged, this, &InstallationWindow::followPage);
    // Hands the map the universes the Live page hears, rebuilt from the Universes range.
    connect(liveView_, &LiveView::receivingChanged, universeMap_,
            [this](const LiveView::Universes& universes) {
                universeMap_->setReceivingUniverses({universes.begin(), universes.end()});
            });
    if (context_.status) connect(liveView_, &LiveView::sendingChanged, this, context_.status);
    // Called once so the map and the Live page hold the current patch before PatchView first emits
    // refreshed.
    patchRefreshed();
}

int InstallationWindow::addPage(QWidget* page, const QString& title) {
    return tabInstallation->addTab(page, title);
}

void InstallationWindow::patchRefreshed() {
    // The map is fed before the Live page on every refresh.
    universeMap_->setPatch(patchView_->controllers(), patchView_->rows(),
                           patchView_->conflicts().conflicts);
    feedLiveView();
}

void InstallationWindow::feedLiveView() {
    std::vector<TGlintraCtrl> found = context_.link->table().controllers();
    std::vector<TGlintraCtrl> selected;
    // Selected records that the table no longer resolves (controller() gives null) are left out of
    // the selection.
    for (int32_t index : fleetTab_->selectedRecords()) {
        if (const TGlintraCtrl* record = context_.link->table().controller(index)) {
            selected.push_back(*record);
        }
    }
    // With no adapter callback, or no adapter chosen, the Live page gets a default AdapterEntry.
    const std::optional<AdapterEntry> adapter =
        context_.adapter ? context_.adapter() : std::nullopt;
    liveView_->setControllers(std::move(found), std::move(selected),
                              adapter.value_or(AdapterEntry{}));
}

// The found controllers are copied: the list changes with every search, also while the file
// dialog is open and while the import checks what each controller took.
void InstallationWindow::exportToXLights() {
    const std::vector<TGlintraCtrl> found = context_.link->table().controllers();
    xlightsExportClick(this, found);
}

void InstallationWindow::importFromXLights() {
    const QString path = chooseXLightsImport(this);
    // An empty path ends the import before any controller is copied or any channel is made.
    if (path.isEmpty()) return;
    const std::vector<TGlintraCtrl> found = context_.link->table().controllers();
    ControllerLink& link = *context_.link;
    // Searches through the main window's search when given one; otherwise through the link itself,
    // captured by reference, which outlives this local channel.
    WindowRestoreChannel channel(link, context_.search
                                           ? context_.search
                                           : std::function<void()>([&link] { link.search(); }));
    glintra::installation::importFromXLights(this, path, found, channel);
}

void InstallationWindow::followPage() {
    // The Live page is refreshed only when it becomes the current tab, not on every tab change.
    if (tabInstallation->currentWidget() == liveView_) feedLiveView();
    // From hideEvent this runs after the hide, so isVisible() is false and the Patch view stops
    // keeping current.
    patchView_->setKeptCurrent(isVisible() && tabInstallation->currentWidget() == universeMap_);
}

void InstallationWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    followPage();
}

void InstallationWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    savePlace();
    followPage();
}

void InstallationWindow::open() {
    // Only the first open honours the saved maximised flag; later opens restore a minimised window
    // or show it as it was.
    if (!openedOnce_) {
        openedOnce_ = true;
        if (maximisedWhenSaved_) {
            showMaximized();
        } else {
            show();
        }
    } else if (isMinimized()) {
        showNormal();
    } else {
        show();
    }
    // Brings an already open window to the front as well.
    raise();
    activateWindow();
}

void InstallationWindow::restorePlace() {
    // Reads only; an absent key gives an empty rectangle and a maximised flag of false.
    const QSettings settings(context_.settingsFile, QSettings::IniFormat);
    const QRect saved = settings.value(kGeometryKey).toRect();
    maximisedWhenSaved_ = settings.value(kMaximisedKey, false).toBool();
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens << screen->availableGeometry();
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    // Used when there is no primary screen.
    const QRect primaryArea = primary ? primary->availableGeometry() : QRect(0, 0, 1280, 800);
    setGeometry(placedOnScreens(saved, screens, primaryArea, kFirstSize));
}

void InstallationWindow::savePlace() const {
    QSettings settings(context_.settingsFile, QSettings::IniFormat);
    const bool maximised = isMaximized();
    // Saving the normal geometry of a maximised window lets a later unmaximise return to that
    // size, while the flag reopens it maximised.
    settings.setValue(kGeometryKey, maximised ? normalGeometry() : geometry());
    settings.setValue(kMaximisedKey, maximised);
}

}  // namespace glintra::installation
