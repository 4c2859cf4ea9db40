// The "Live" view on the private network with glintra-sim --receive-lighting: its pattern
// controls light a simulated controller, its monitor table lists the view's own source, and
// hiding the view stops sending with stream-terminated packets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <functional>

#include "LightingState.h"
#include "SimClient.h"
#include "app/installation/LiveView.h"
#include "link/PollCollector.h"
#include "model/ControllerRules.h"

namespace glintra {
namespace {

// Waits, with the event loop running (the sender and the monitor need it), until `ready`.
bool waitUntil(const std::function<bool()>& ready) {
    // Checks `ready` every 50 ms, with the event loop running between checks, until the waited
    // time reaches e2e::kPatience's count taken as milliseconds. The last check after the loop
    // catches a condition that turned true during the final wait.
    for (int waited = 0; waited < e2e::kPatience.count(); waited += 50) {
        if (ready()) return true;
        QTest::qWait(50);
    }
    return ready();
}

// Finds a child of `view` by object name. A missing control is recorded as a non-fatal failure
// naming it, and nullptr is returned.
template <typename T>
T* control(QWidget& view, const char* name) {
    T* found = view.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The column under `header`.
int columnOf(QTableWidget* table, const QString& header) {
    for (int c = 0; c < table->columnCount(); ++c) {
        if (table->horizontalHeaderItem(c)->text() == header) return c;
    }
    ADD_FAILURE() << "no column " << header.toStdString();
    return 0;
}

// True when some row has exactly `universe` in column 0 and a Source cell that contains `source`
// as a substring. A substring is enough, so "glintra-config on " matches whatever follows it.
bool tableShows(QTableWidget* table, const QString& universe, const QString& source) {
    const int sourceColumn = columnOf(table, "Source");
    for (int r = 0; r < table->rowCount(); ++r) {
        const auto* u = table->item(r, 0);
        const auto* s = table->item(r, sourceColumn);
        if (u && s && u->text() == universe && s->text().contains(source)) return true;
    }
    return false;
}

// The collector lives only in this block. Its replies are copied into `found` first; they are
// every controller that answered within the 1000 poll.
TEST(LiveViewOnSim, PatternControlsLightTheControllerAndTheTableListsTheSource) {
    const std::string client = e2e::env("GLINTRA_CLIENT_ADDR");
    std::vector<TGlintraCtrl> found;
    {
        PollCollector collector;
        ASSERT_TRUE(collector.bindTo(QHostAddress(QString::fromStdString(client))));
        collector.poll(1000);
        found = collector.replies();
    }
    std::vector<TGlintraCtrl> targets;
    for (const TGlintraCtrl& r : found) {
        if (addressText(r.CurrentIP) == "10.77.0.36") targets.push_back(r);
    }
    ASSERT_EQ(targets.size(), 1u);

    installation::LiveView view;
    view.setControllers(found, targets, {QString::fromStdString(client), "255.255.255.0"});
    view.show();
    // Counts sendingChanged emissions. The first, on start, carries a non-empty text; the second,
    // on stop, carries an empty one.
    QSignalSpy status(&view, &installation::LiveView::sendingChanged);
    auto* pattern = control<QComboBox>(view, "comboPattern");
    pattern->setCurrentIndex(pattern->findText("solid"));
    auto* colour = control<QLineEdit>(view, "txtColour");
    colour->setText("1,2,3");
    QTest::mouseClick(control<QPushButton>(view, "btnLiveSend"), Qt::LeftButton);
    EXPECT_TRUE(view.isSending());
    EXPECT_TRUE(control<QLabel>(view, "lblLiveState")->text().startsWith("Sending"));
    ASSERT_EQ(status.count(), 1);
    EXPECT_FALSE(status.at(0).at(0).toString().isEmpty());

    // 170 RGB pixels on each of the three outputs.
    e2e::Bytes lit;
    // 170 pixels of three slots each: 510 bytes of 1, 2, 3 repeated. Each output's received slots
    // must equal this whole buffer, not just begin with it.
    for (int i = 0; i < 170; ++i) lit.insert(lit.end(), {1, 2, 3});
    for (int output = 1; output <= 3; ++output) {
        SCOPED_TRACE(output);
        EXPECT_TRUE(waitUntil([&] { return e2e::receivedSlots("10.77.0.36", output) == lit; }));
    }

    QTest::mouseClick(control<QPushButton>(view, "btnLiveListen"), Qt::LeftButton);
    EXPECT_TRUE(view.isListening());
    auto* table = control<QTableWidget>(view, "tableLiveSources");
    // The view's own sACN stream on universe 30 shows up as a source in the monitor table.
    EXPECT_TRUE(waitUntil([&] { return tableShows(table, "sACN 30", "glintra-config on "); }));
    // A patch universe of another controller, silent.
    EXPECT_TRUE(waitUntil([&] {
        for (int r = 0; r < table->rowCount(); ++r) {
            if (table->item(r, 0)->text() == "sACN 1" &&
                table->item(r, columnOf(table, "State"))->text().contains("nobody sends")) {
                return true;
            }
        }
        return false;
    }));

    // Putting the view away stops sending, and the controller hears the stream end.
    const int terminatedBefore =
        e2e::universeState(e2e::stateOf("10.77.0.36"), 30)["terminated"].toInt();
    // Hiding the view is enough to stop it: no Send click is made.
    view.hide();
    EXPECT_FALSE(view.isSending());
    EXPECT_EQ(control<QLabel>(view, "lblLiveState")->text(), "Not sending");
    ASSERT_EQ(status.count(), 2);
    EXPECT_TRUE(status.at(1).at(0).toString().isEmpty());
    // The simulator counts stream-terminated packets per universe. Growth past the count read
    // before hiding shows that the stop was announced to the controller.
    EXPECT_TRUE(waitUntil([&] {
        return e2e::universeState(e2e::stateOf("10.77.0.36"), 30)["terminated"].toInt() >
               terminatedBefore;
    }));
}

}  // namespace
}  // namespace glintra

int main(int argc, char* argv[]) {
    // The offscreen platform lets the widgets run without a display. The configuration home is
    // moved under GLINTRA_WORK_DIR.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", qgetenv("GLINTRA_WORK_DIR") + "/config");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
