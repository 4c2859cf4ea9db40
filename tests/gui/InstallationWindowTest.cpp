// The installation window: opened by its button and Ctrl+I, built only then while the
// controllers are remembered from start-up on; its layout when resized and maximised; its
// place kept across runs; the universe map drawn, probed and exported.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <memory>

#include "GuiTestSupport.h"
#include "app/TForm1.h"
#include "app/installation/FleetTab.h"
#include "app/installation/FleetTracker.h"
#include "app/installation/InstallationWindow.h"
#include "app/installation/LiveView.h"
#include "app/installation/PatchView.h"
#include "app/installation/UniverseMapView.h"
#include "app/installation/WindowPlacement.h"
#include "link/map/UniverseMapPicture.h"
#include "rules/fleet/PatchConflicts.h"
#include "rules/fleet/PatchRows.h"
#include "sim/ReplyWriters.h"
#include "sim/SimController.h"

namespace glintra {
namespace {

using test::control;
using test::waitFor;

// A current controller at 127.0.0.`host` whose outputs start at the universes given, each
// with 170 RGB pixels: one whole universe.
sim::SimController controllerAt(uint8_t host, const char16_t* nickname,
                                std::initializer_list<uint16_t> universes) {
    sim::SimController c;
    c.rec.QuorvaneProtVer = 8;
    c.rec.CurrentIP = {127, 0, 0, host};
    c.rec.CurrentSM = {255, 0, 0, 0};
    c.rec.MAC = {0x02, 0x47, 0x4C, 0, 0, host};
    c.rec.ModelName = u"Glintra 16 MkII";
    c.rec.Firmware = u"V2.1.4";
    c.rec.Temperature = 300;
    c.rec.NumStrings = static_cast<uint8_t>(universes.size());
    for (std::size_t i = 0; nickname[i] != 0; ++i) c.rec.Nickname[i] = nickname[i];
    std::size_t output = 0;
    for (uint16_t universe : universes) {
        c.rec.AdvUniv[output] = universe;
        c.rec.AdvChan[output] = 1;
        c.rec.NumNodes[output] = 170;
        c.rec.Grouping[output] = 1;
        ++output;
    }
    return c;
}

// Two controllers: "left" on universes 1 and 2, "right" on 2 (overlapping left's second
// output) and 5, leaving 3 and 4 unused.
std::vector<TGlintraCtrl> smallFleetWithOneOverlap() {
    return {controllerAt(2, u"left", {1, 2}).rec, controllerAt(3, u"right", {2, 5}).rec};
}

class InstallationWindowTest : public ::testing::Test {
  protected:
    std::unique_ptr<TForm1> openMain() {
        MainWindowSettings settings;
        settings.adapters = [] {
            return std::vector<AdapterEntry>{{"127.0.0.1", "255.0.0.0", "lo-test", 8}};
        };
        settings.rememberedFile = folder.filePath("remembered.json");
        settings.windowSettingsFile = folder.filePath("windows.conf");
        auto window = std::make_unique<TForm1>(std::move(settings));
        window->show();
        return window;
    }
    void searchWith(TForm1& window, const std::vector<sim::SimController>& fleet) {
        control<QPushButton>(&window, "Net_Search")->click();
        test::PeerSocket peer;
        for (const auto& c : fleet) peer.sendTo("127.0.0.1", sim::pollReply(c));
        ASSERT_TRUE(waitFor([&] { return window.PControllers().size() == fleet.size(); }));
    }

    QTemporaryDir folder;
    test::ScriptedMessageBoxes messages;
};

// What shows of a control: its rectangle clipped by every widget it sits in (the controls of a
// scrolled page beyond the scroll area's view are hidden, not on top of what lies below).
QRect shownRect(QWidget* control, QWidget* window) {
    QRect shown(control->mapTo(window, QPoint(0, 0)), control->size());
    for (QWidget* p = control->parentWidget(); p && p != window; p = p->parentWidget()) {
        shown &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    }
    return shown;
}

// Every pair of visible controls of the window that are not inside one another: none may
// cover another.
QStringList overlappingControls(QWidget* window) {
    std::vector<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow()) continue;
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QLabel*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                             qobject_cast<QTabBar*>(w) ||
                             w->objectName() == QLatin1String("scrollMap");
        // Parts of a composite control (a table's header, a line edit's clear button) sit
        // inside it by design.
        if (!control || qobject_cast<QAbstractItemView*>(w->parentWidget()) ||
            qobject_cast<QLineEdit*>(w->parentWidget()) ||
            w->parentWidget()->objectName() == QLatin1String("qt_scrollarea_viewport")) {
            continue;
        }
        controls.push_back(w);
    }
    QStringList overlaps;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            const QRect ra = shownRect(a, window);
            const QRect rb = shownRect(b, window);
            if (ra.intersects(rb)) {
                overlaps << QStringLiteral("%1 %2 / %3 %4")
                                .arg(a->objectName(), a->metaObject()->className(),
                                     b->objectName(), b->metaObject()->className());
            }
        }
    }
    return overlaps;
}

TEST_F(InstallationWindowTest, ButtonAndCtrlIOpenTheWindowBuiltOnlyThen) {
    auto window = openMain();
    EXPECT_FALSE(window->installationWindowBuilt());
    auto* button = control<QPushButton>(window.get(), "btnInstallation");
    EXPECT_EQ(button->text(), "Installation...");
    // The main window keeps the size and the tabs it always had.
    EXPECT_EQ(window->size(), QSize(737, 553));
    EXPECT_EQ(control<QTabWidget>(window.get(), "tabControl1")->count(), 2);

    // Searches made before the window was ever opened are remembered.
    ASSERT_NO_FATAL_FAILURE(searchWith(*window, {controllerAt(2, u"one", {1})}));
    EXPECT_TRUE(waitFor([&] {
        return window->fleetTracker().store().controllers("127.0.0.0/255.0.0.0").size() == 1;
    }));
    EXPECT_FALSE(window->installationWindowBuilt());

    window->activateWindow();
    QTest::keyClick(window.get(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(window->installationWindowBuilt());
    installation::InstallationWindow& installation = window->installationWindow();
    EXPECT_TRUE(installation.isVisible());
    EXPECT_TRUE(installation.isWindow());
    EXPECT_EQ(installation.objectName(), "InstallationWindow");
    auto* pages = control<QTabWidget>(&installation, "tabInstallation");
    EXPECT_EQ(pages->tabText(0), "Fleet");
    EXPECT_EQ(pages->tabText(1), "Patch");
    EXPECT_EQ(pages->tabText(2), "Universe Map");
    EXPECT_EQ(control<QTableView>(&installation, "gridFleet")->model()->rowCount(), 1);

    installation.close();
    EXPECT_FALSE(installation.isVisible());
    button->click();
    EXPECT_TRUE(installation.isVisible());
    EXPECT_EQ(&window->installationWindow(), &installation);

    // A later page is added after the others. (The xLights buttons open file dialogs: their
    // tests are in flow/InstallationXLightsTest.cpp, which answers those.)
    EXPECT_EQ(pages->tabText(3), "Live");
    EXPECT_EQ(pages->tabText(4), "Ports");
    EXPECT_EQ(installation.addPage(new QWidget, "Other"), 5);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(InstallationWindowTest, ResizedAndMaximisedNoControlOverlapsAndTablesFillTheWidth) {
    auto window = openMain();
    ASSERT_NO_FATAL_FAILURE(searchWith(
        *window, {controllerAt(2, u"left", {1, 2}), controllerAt(3, u"right", {2, 5})}));
    window->openInstallationWindow();
    installation::InstallationWindow& installation = window->installationWindow();
    auto* pages = control<QTabWidget>(&installation, "tabInstallation");

    const auto check = [&](const char* how) {
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            QApplication::processEvents();
            SCOPED_TRACE(std::string(how) + ", page " + pages->tabText(page).toStdString());
            EXPECT_EQ(overlappingControls(&installation), QStringList());
        }
        for (const char* name : {"gridFleet", "gridPatch", "scrollMap"}) {
            QWidget* table = control<QWidget>(&installation, name);
            pages->setCurrentWidget(table->parentWidget());
            QApplication::processEvents();
            // The margins of the window and its tab page apart, the whole width.
            EXPECT_GE(table->width(), installation.width() - 60) << how << " " << name;
        }
    };
    installation.resize(installation.minimumSizeHint());
    QApplication::processEvents();
    check("smallest");
    installation.resize(1000, 700);
    QApplication::processEvents();
    check("resized");
    installation.showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(installation.isMaximized());
    check("maximised");
}

TEST_F(InstallationWindowTest, PlaceIsKeptAndAPlaceOffEveryScreenIsCentredOnThePrimary) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect place(screen.left() + 20, screen.top() + 30, 640, 420);
    {
        auto window = openMain();
        window->openInstallationWindow();
        window->installationWindow().setGeometry(place);
        window->installationWindow().close();
    }
    {
        auto window = openMain();
        window->openInstallationWindow();
        EXPECT_EQ(window->installationWindow().geometry(), place);
        window->installationWindow().showMaximized();
    }
    {
        auto window = openMain();
        window->openInstallationWindow();
        EXPECT_TRUE(window->installationWindow().isMaximized());
        window->installationWindow().showNormal();
        window->installationWindow().setGeometry(place);
    }
    {
        QSettings settings(folder.filePath("windows.conf"), QSettings::IniFormat);
        EXPECT_EQ(settings.value("InstallationWindow/geometry").toRect(), place);
        settings.setValue("InstallationWindow/geometry", QRect(screen.right() + 5000, 40, 640, 420));
    }
    auto window = openMain();
    window->openInstallationWindow();
    const QRect opened = window->installationWindow().geometry();
    EXPECT_EQ(opened.size(), QSize(640, 420));
    EXPECT_EQ(opened.center(), screen.center());
}

TEST(WindowPlacement, OpensWhereSavedWhenItCanBeReached) {
    const QRect primary(0, 0, 1920, 1050);
    const QRect second(1920, 0, 1280, 1000);
    const QSize fallback(1100, 700);
    const struct {
        const char* name;
        QRect saved;
        QRect placed;
    } cases[] = {
        {"on the primary", QRect(100, 80, 900, 600), QRect(100, 80, 900, 600)},
        {"on the second screen", QRect(2000, 100, 900, 600), QRect(2000, 100, 900, 600)},
        {"mostly off, title bar reachable", QRect(1800, 900, 900, 600), QRect(1800, 900, 900, 600)},
        {"off every screen", QRect(5000, 100, 900, 600), QRect(510, 225, 900, 600)},
        {"above every screen", QRect(100, -700, 900, 600), QRect(510, 225, 900, 600)},
        {"nothing saved", QRect(), QRect(410, 175, 1100, 700)},
        {"larger than the screen it is on", QRect(0, 0, 4000, 3000), QRect(0, 0, 1920, 1050)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(installation::placedOnScreens(c.saved, {primary, second}, primary, fallback),
                  c.placed);
    }
}

// The map of a small fleet with one overlap, drawn offscreen: the overlapping stretch of both
// lanes is in the warning colour, the rest in each controller's colour; the unused universes
// are a hatched gap; the SVG parses and names every controller.
TEST(UniverseMapPicture, OverlapIsDrawnInTheWarningColourAndTheSvgNamesEveryController) {
    const std::vector<TGlintraCtrl> fleet = smallFleetWithOneOverlap();
    const auto rows = fleet::patchRows(fleet);
    const fleet::ConflictList list = fleet::findConflicts(fleet, rows, std::nullopt);
    ASSERT_EQ(list.conflicts.size(), 1u);
    map::UniverseMapPicture picture;
    picture.setPatch(fleet, rows, list.conflicts);

    QImage image(picture.size(), QImage::Format_RGB32);
    {
        QPainter painter(&image);
        picture.paint(painter);
    }
    const auto colourAt = [&](std::size_t row, double position) {
        const QRectF lane = picture.laneRect(row);
        return image.pixelColor(static_cast<int>(picture.xOf(row, position)),
                                static_cast<int>(lane.center().y()));
    };
    const QColor warning = map::UniverseMapPicture::warningColour();
    // Rows: left 1 (universe 1), left 2 (universe 2), right 1 (universe 2), right 2 (5).
    // Columns: 1, 2, the gap 3-4, 5.
    EXPECT_EQ(colourAt(0, 0.5).name(), map::UniverseMapPicture::controllerColour(0).name());
    EXPECT_EQ(colourAt(1, 1.5).name(), warning.name());
    EXPECT_EQ(colourAt(2, 1.5).name(), warning.name());
    EXPECT_EQ(colourAt(3, 3.5).name(), map::UniverseMapPicture::controllerColour(1).name());
    EXPECT_NE(colourAt(0, 2.5).name(), warning.name());  // the gap
    EXPECT_EQ(picture.hitAt(QPointF(picture.xOf(2, 1.5), picture.laneRect(2).center().y())).text,
              QString::fromStdString(list.conflicts[0].text));
    EXPECT_EQ(picture.hitAt(QPointF(picture.xOf(0, 2.5), picture.laneRect(0).center().y())).text,
              "Universes 3-4 unused");

    // A repaint of one lane draws that lane and leaves the others alone.
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        picture.paint(painter, picture.laneRect(3));
    }
    EXPECT_EQ(colourAt(3, 3.5).name(), map::UniverseMapPicture::controllerColour(1).name());
    EXPECT_EQ(colourAt(0, 0.5).name(), QColor(Qt::black).name());

    QTemporaryDir folder;
    QString error;
    const QString svgPath = folder.filePath("map.svg");
    ASSERT_TRUE(map::writeUniverseMap(picture, svgPath, error)) << error;
    QFile svg(svgPath);
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg);
    QString texts;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("text")) {
            texts += xml.readElementText(QXmlStreamReader::IncludeChildElements) + "\n";
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString();
    for (const char* name : {"left (127.0.0.2)", "right (127.0.0.3)"}) {
        EXPECT_TRUE(texts.contains(name)) << name << " not in " << texts;
    }

    const QString pngPath = folder.filePath("map.png");
    ASSERT_TRUE(map::writeUniverseMap(picture, pngPath, error)) << error;
    EXPECT_EQ(QImage(pngPath).size(), picture.size());
    EXPECT_FALSE(map::writeUniverseMap(picture, folder.filePath("map.gif"), error));
    EXPECT_TRUE(error.contains(".svg or .png")) << error;
}

// In the window: the map follows the search, a click on a bar selects that output's row in
// the Patch view, Ctrl+wheel and the buttons zoom, and the shading hook draws.
TEST_F(InstallationWindowTest, MapFollowsTheSearchAndAClickSelectsThePatchRow) {
    auto window = openMain();
    window->openInstallationWindow();
    installation::InstallationWindow& installation = window->installationWindow();
    control<QTabWidget>(&installation, "tabInstallation")->setCurrentIndex(2);
    EXPECT_TRUE(installation.universeMap().picture().empty());
    ASSERT_NO_FATAL_FAILURE(searchWith(
        *window, {controllerAt(2, u"left", {1, 2}), controllerAt(3, u"right", {2, 5})}));
    ASSERT_TRUE(waitFor([&] { return !installation.universeMap().picture().empty(); }));
    const map::UniverseMapPicture& picture = installation.universeMap().picture();
    ASSERT_EQ(installation.patchView().rows().size(), 4u);

    // The bar of the second controller's first output.
    auto* canvas = control<QWidget>(&installation, "mapCanvas");
    const std::size_t row = 2;
    const fleet::PatchRow& patchRow = installation.patchView().rows()[row];
    QTest::mouseClick(canvas, Qt::LeftButton, {}, picture.barRect(row).center().toPoint());
    auto* grid = control<QTableView>(&installation, "gridPatch");
    const QModelIndexList selected = grid->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(grid->model()->index(selected[0].row(), 2).data().toString(),
              QString::fromStdString(addressText(
                  installation.patchView().controllers()[patchRow.controller].CurrentIP)));
    EXPECT_EQ(grid->model()->index(selected[0].row(), 3).data().toInt(), patchRow.output);

    const QSize before = canvas->size();
    control<QPushButton>(&installation, "btnMapZoomIn")->click();
    EXPECT_GT(canvas->width(), before.width());
    control<QPushButton>(&installation, "btnMapZoomOut")->click();
    EXPECT_EQ(canvas->size(), before);
    QWheelEvent wheel(QPointF(10, 10), canvas->mapToGlobal(QPointF(10, 10)), {}, {0, 120},
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    EXPECT_GT(canvas->width(), before.width());

    installation.universeMap().setReceivingUniverses({{kProtocolSacn, 5}});
    EXPECT_EQ(picture.receivingUniverses().size(), 1u);
    EXPECT_TRUE(messages.shown.empty());
}

// The Live page lights the found controllers by sACN unicast and listens on the adapter: the
// map shades the universes it hears data on, the main window's status line says it sends, and
// the shading goes when it stops listening.
TEST_F(InstallationWindowTest, LivePageShadesTheUniversesItHearsOnTheMap) {
    auto window = openMain();
    ASSERT_NO_FATAL_FAILURE(searchWith(
        *window, {controllerAt(2, u"left", {1, 2}), controllerAt(3, u"right", {2, 5})}));
    window->openInstallationWindow();
    installation::InstallationWindow& installation = window->installationWindow();
    auto* pages = control<QTabWidget>(&installation, "tabInstallation");
    auto* live = control<installation::LiveView>(&installation, "LiveView");
    EXPECT_EQ(pages->tabText(pages->indexOf(live)), "Live");
    pages->setCurrentWidget(live);
    const map::UniverseMapPicture& picture = installation.universeMap().picture();
    EXPECT_TRUE(picture.receivingUniverses().empty());

    control<QCheckBox>(live, "checkUnicast")->setChecked(true);
    control<QPushButton>(live, "btnLiveListen")->click();
    ASSERT_TRUE(live->isListening());
    control<QPushButton>(live, "btnLiveSend")->click();
    ASSERT_TRUE(live->isSending()) << control<QLabel>(live, "lblLiveState")->text().toStdString();
    EXPECT_TRUE(control<QLabel>(window.get(), "lblStatus")->text().startsWith("Sending"));

    const std::set<map::ProtocolUniverse> sent = {
        {kProtocolSacn, 1}, {kProtocolSacn, 2}, {kProtocolSacn, 5}};
    EXPECT_TRUE(waitFor([&] { return picture.receivingUniverses() == sent; }))
        << picture.receivingUniverses().size();

    control<QPushButton>(live, "btnLiveListen")->click();
    EXPECT_FALSE(live->isListening());
    EXPECT_TRUE(picture.receivingUniverses().empty());
    live->stopSending();
    EXPECT_TRUE(control<QLabel>(window.get(), "lblStatus")->text().isEmpty());
    EXPECT_TRUE(messages.shown.empty());
}

// The Live page laid out for work: its controls in one strip, each as wide as its contents;
// the sources table has the room; narrower than the strip, only the strip scrolls, and what is
// sent, what is heard, the conflicts and the sources stay in view.
TEST_F(InstallationWindowTest, LivePageKeepsItsControlsInAStripAndItsStateInView) {
    auto window = openMain();
    window->openInstallationWindow();
    installation::InstallationWindow& installation = window->installationWindow();
    auto* live = control<installation::LiveView>(&installation, "LiveView");
    control<QTabWidget>(&installation, "tabInstallation")->setCurrentWidget(live);
    installation.resize(1000, 700);
    QApplication::processEvents();

    auto* strip = control<QScrollArea>(live, "scrollLiveControls");
    const char* const fields[] = {"comboPattern", "numboxOutput",   "comboProtocol",
                                  "checkUnicast", "numboxPriority", "numboxFps"};
    auto* fps = control<QWidget>(live, "numboxFps");
    const QRect row(fps->mapTo(live, QPoint(0, 0)), fps->size());
    for (const char* name : fields) {
        auto* field = control<QWidget>(live, name);
        EXPECT_EQ(field->width(), field->sizeHint().width()) << name;
        const int middle = field->mapTo(live, field->rect().center()).y();
        EXPECT_TRUE(middle >= row.top() && middle <= row.bottom()) << name << " out of the row";
        EXPECT_TRUE(strip->isAncestorOf(field)) << name;
    }
    auto* colour = control<QLineEdit>(live, "txtColour");
    EXPECT_GE(colour->width(), colour->fontMetrics().horizontalAdvance("255,255,255,255"));
    EXPECT_LE(colour->width(), colour->sizeHint().width());
    EXPECT_EQ(strip->horizontalScrollBar()->maximum(), 0) << "the strip fits 1000 pixels";
    auto* table = control<QTableWidget>(live, "tableLiveSources");
    EXPECT_GE(table->height(), live->height() * 2 / 3);

    installation.resize(installation.minimumSizeHint().width(), 500);
    QApplication::processEvents();
    EXPECT_GT(strip->horizontalScrollBar()->maximum(), 0) << "narrower than the strip";
    for (const char* name : {"btnLiveSend", "lblLiveState", "lblLiveLeftOut", "btnLiveListen",
                             "lblLiveMonitor", "lblLiveConflicts", "tableLiveSources"}) {
        auto* shown = control<QWidget>(live, name);
        for (QWidget* p = shown->parentWidget(); p && p != &installation; p = p->parentWidget()) {
            EXPECT_EQ(qobject_cast<QScrollArea*>(p), nullptr) << name << " scrolls away";
        }
        if (shown->isVisible()) {
            EXPECT_EQ(shownRect(shown, &installation).size(), shown->size()) << name;
        }
    }
    EXPECT_GE(table->height(), 100);
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace glintra
