#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTableView>

#include "app/FleetTab.h"
#include "app/PatchView.h"
#include "app/TForm1.h"
#include "link/ControllerLink.h"

namespace glintra {

namespace {

// Return or Enter on the device list opens the selected controller as a double click does, so
// the list works without a mouse.
class EnterOpens : public QObject {
  public:
    EnterOpens(QObject* parent, std::function<void()> open)
        : QObject(parent), open_(std::move(open)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                open_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> open_;
};

}  // namespace

void TForm1::buildFleetTabs() {
    const auto adapter = [this] { return currentAdapter(); };
    fleetTab_ = new FleetTab(*link_, adapter,
                             settings_.rememberedFile.isEmpty()
                                 ? link::RememberedControllerStore::defaultFilePath()
                                 : settings_.rememberedFile);
    patchView_ = new PatchView(*link_, adapter);
    tabControl1->insertTab(tabControl1->indexOf(DiagnosticsTab), fleetTab_,
                           QStringLiteral("Fleet"));
    tabControl1->insertTab(tabControl1->indexOf(DiagnosticsTab), patchView_,
                           QStringLiteral("Patch"));
    connect(comboNetAdapter, &QComboBox::currentIndexChanged, fleetTab_, &FleetTab::refresh);

    Network_Grid->setAccessibleName(QStringLiteral("Network devices"));
    Network_Grid->setTabKeyNavigation(false);
    Network_Grid->installEventFilter(
        new EnterOpens(Network_Grid, [this] { Network_GridCellDblClick(); }));
}

std::optional<AdapterEntry> TForm1::currentAdapter() const {
    const auto index = selectedAdapter();
    if (!index) return std::nullopt;
    return AdapterEntry{comboNetAdapter->itemText(static_cast<int>(*index)), adapterMasks_[*index]};
}

}  // namespace glintra
