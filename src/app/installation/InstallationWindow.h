#pragma once

#include <QWidget>

#include "app/installation/InstallationContext.h"

class QPushButton;
class QTabWidget;

namespace glintra::installation {

class FleetTab;
class LiveView;
class PatchView;
class PortsView;
class UniverseMapView;

// The whole installation in a window of its own, resizable and maximisable, that remembers its
// place: the Fleet view, the Patch view, the universe map (shading the universes the Live page
// hears data on), the Live page, the port sheets of a show, and the way to and from xLights.
// Built when first opened; while it is hidden its views do no work.
class InstallationWindow : public QWidget {
    Q_OBJECT
  public:
    explicit InstallationWindow(InstallationContext context, QWidget* parent = nullptr);
    ~InstallationWindow() override;

    // Shows the window where it was last (maximised if it was), or brings it to the front.
    void open();

    FleetTab& fleetTab() { return *fleetTab_; }
    PatchView& patchView() { return *patchView_; }
    UniverseMapView& universeMap() { return *universeMap_; }
    LiveView& liveView() { return *liveView_; }
    PortsView& portsView() { return *portsView_; }
    QTabWidget& pages() { return *tabInstallation; }
    // Adds a page after the others; returns its tab index.
    int addPage(QWidget* page, const QString& title);

    // $XDG_CONFIG_HOME/glintra-config/windows.conf.
    static QString settingsFilePath();

  signals:
    // "Export to xLights..." and "Import from xLights..." were clicked (the window then runs
    // the export or the import itself).
    void xLightsExportRequested();
    void xLightsImportRequested();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void buildControls();
    void restorePlace();
    void savePlace() const;
    // The Patch view's rows follow the list while the map shows them.
    void followPage();
    void patchRefreshed();
    // The Live page lights the controllers selected in the Fleet view (every one found that can
    // be lit when none is) and listens on the chosen adapter.
    void feedLiveView();
    void exportToXLights();
    void importFromXLights();

    InstallationContext context_;
    bool maximisedWhenSaved_ = false;
    bool openedOnce_ = false;

    QTabWidget* tabInstallation = nullptr;
    FleetTab* fleetTab_ = nullptr;
    PatchView* patchView_ = nullptr;
    UniverseMapView* universeMap_ = nullptr;
    LiveView* liveView_ = nullptr;
    PortsView* portsView_ = nullptr;
    QPushButton* btnXLightsExport = nullptr;
    QPushButton* btnXLightsImport = nullptr;
};

}  // namespace glintra::installation
