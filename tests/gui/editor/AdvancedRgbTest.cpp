// The advanced RGB order dialog: filling, sizing, captions, Cancel and storing.
#include <QLabel>
#include <QPushButton>

#include "EditorGuiTest.h"

namespace glintra::test {
namespace {

// Gives output i the colour order i % 6, so neighbouring outputs differ and each combo has a known
// value; for example, output 8 gets 1.
class AdvancedRgbTest : public EditorTest {
  protected:
    TGlintraCtrl controller(int outputs) {
        TGlintraCtrl c = currentController(outputs, {kWs2811, kExpander});
        for (int i = 0; i < outputs; ++i) c.AdvRgbOrder[i] = static_cast<uint8_t>(i % 6);
        return c;
    }

    // Combo names are 1-based: output 3 is "ComboBox3".
    QComboBox* orders(int output) {
        return in<QComboBox>(&advancedRgb(), ("ComboBox" + std::to_string(output)).c_str());
    }
};

// The height is 155 for one output and 386 from 8 outputs up. Headings sit over columns of eight,
// so Label36 appears once tab 1 has more than 8 outputs and Label54 once there are more than 24
// outputs in all.
TEST_F(AdvancedRgbTest, SizedHeadedAndCaptionedForTheOutputsInUse) {
    const struct {
        int outputs;
        int height;
        bool rightHeading1, rightHeading2, secondTab;
        const char* first;
        const char* second;
    } cases[] = {
        {1, 155, false, false, false, "Output 1", nullptr},
        {8, 386, false, false, false, "Outputs 1 - 8", nullptr},
        {12, 386, true, false, false, "Outputs 1 - 12", nullptr},
        {17, 386, true, false, true, "Outputs 1 - 16", "Output 17"},
        {20, 386, true, false, true, "Outputs 1 - 16", "Outputs 17 - 20"},
        {25, 386, true, true, true, "Outputs 1 - 16", "Outputs 17 - 25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outputs);
        TGlintraCtrl record = controller(c.outputs);
        // Without condensed mode, the expander chip in this record would leave only some of the
        // outputs in use.
        record.CondensedMode = 1;  // every output in use
        prepare(record);
        QTabWidget* tabs = advancedRgb().TabControl1;
        EXPECT_EQ(advancedRgb().height(), c.height);
        EXPECT_EQ(in<QLabel>(&advancedRgb(), "Label36")->isVisibleTo(advancedRgb().TabItem1),
                  c.rightHeading1);
        EXPECT_EQ(in<QLabel>(&advancedRgb(), "Label54")->isVisibleTo(advancedRgb().TabItem2),
                  c.rightHeading2);
        EXPECT_TRUE(in<QLabel>(&advancedRgb(), "Label35")->isVisibleTo(advancedRgb().TabItem1));
        EXPECT_EQ(tabs->isTabVisible(1), c.secondTab);
        EXPECT_EQ(tabs->tabText(0), QString::fromLatin1(c.first));
        if (c.second) {
            EXPECT_EQ(tabs->tabText(1), QString::fromLatin1(c.second));
        }
        // All 32 combos are checked: those past the count must be hidden and disabled, and those
        // in use show their cycled order.
        for (int output = 1; output <= 32; ++output) {
            QWidget* page = tabs->widget(output <= 16 ? 0 : 1);
            const bool used = output <= c.outputs;
            EXPECT_EQ(orders(output)->isVisibleTo(page), used) << output;
            EXPECT_EQ(orders(output)->isEnabled(), used) << output;
            if (used) {
                EXPECT_EQ(orders(output)->currentIndex(), (output - 1) % 6) << output;
            }
        }
    }
}

// The cycled orders differ between outputs, so opening the record checks the per-output box.
TEST_F(AdvancedRgbTest, CancelRestoresTheRecordsOrders) {
    open(controller(8));
    showTabOf(config().checkAdvRGB);
    ASSERT_TRUE(config().checkAdvRGB->isChecked()) << "the outputs' orders differ";

    whenOpen(&advancedRgb(), [this] {
        EXPECT_EQ(advancedRgb().TabControl1->currentIndex(), 0);
        choose(orders(2), 5);
        click(advancedRgb().btnOK);
    });
    click(config().btnAdvancedRGB);
    EXPECT_EQ(orders(2)->currentIndex(), 5) << "OK keeps the choice in the dialog";
    // Index 1 holds 1 % 6 from the cycle.
    EXPECT_EQ(record().AdvRgbOrder[1], 1) << "and the record waits for the configuration's OK";

    whenOpen(&advancedRgb(), [this] {
        choose(orders(3), 0);
        click(advancedRgb().btnCancel);
    });
    click(config().btnAdvancedRGB);
    // Cancel refills from the record: output 2 goes back to 1, not the 5 kept by the earlier OK,
    // and output 3 goes back to 2.
    EXPECT_EQ(orders(2)->currentIndex(), 1);
    EXPECT_EQ(orders(3)->currentIndex(), 2);
}

// Chip index 1 is the expander, so in normal mode 8 of the 16 outputs are in use. Per output, only
// those 8 take the new order 3, and the rest keep i % 6. With one order, the chosen 4 goes to the
// first 16 entries, and entries 16 to 31 read 0.
TEST_F(AdvancedRgbTest, ReadAdvancedRGBFormStoresPerOutputOrOneOrder) {
    // An expandable controller in the normal mode: 16 outputs, 8 in use.
    TGlintraCtrl c = controller(16);
    c.DriverChip = 1;
    open(c);
    ASSERT_EQ(record().NumUsableOutputs, 8);
    showTabOf(config().checkAdvRGB);

    for (int output = 1; output <= 16; ++output) orders(output)->setCurrentIndex(3);
    advancedRgb().ReadAdvancedRGBForm();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(record().AdvRgbOrder[i], i < 8 ? 3 : i % 6)
            << "per output, outputs in use: " << i;
    }

    click(config().checkAdvRGB);
    choose(config().comboRGB, 4);
    advancedRgb().ReadAdvancedRGBForm();
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(record().AdvRgbOrder[i], i < 16 ? 4 : 0) << "one order, every output: " << i;
    }
}

// A legacy record, with four or sixteen outputs, each with per-output orders and with one order.
// Per-output storing marks the single order with three 0xFF bytes. A single order leaves RgbOrder
// as {2,1,0}, and the outputs keep their cycled orders.
TEST_F(AdvancedRgbTest, LegacyControllersStoreTheirOutputsOrdersAndMarkTheSingleOrder) {
    for (const int outputs : {4, 16}) {
        for (const bool perOutput : {true, false}) {
            SCOPED_TRACE(std::to_string(outputs) + (perOutput ? " per output" : " single"));
            TGlintraCtrl c = controller(outputs);
            c.QuorvaneProtVer = 4;
            c.NumDrivers = 0;  // a legacy record has no driver tables
            c.RgbOrder = {2, 1, 0};
            prepare(c);
            config().checkAdvRGB->setChecked(perOutput);
            for (int output = 1; output <= 32; ++output) orders(output)->setCurrentIndex(2);
            advancedRgb().ReadAdvancedRGBForm();
            const std::array<uint8_t, 3> single = perOutput
                                                      ? std::array<uint8_t, 3>{0xFF, 0xFF, 0xFF}
                                                      : std::array<uint8_t, 3>{2, 1, 0};
            EXPECT_EQ(record().RgbOrder, single);
            // The lists of outputs the controller does not have were never filled from it:
            // those outputs keep the orders it reported.
            for (int i = 0; i < 32; ++i) {
                // For example, with 4 outputs per output, entry 1 becomes 2 and entry 5 stays 0.
                // With one order, entry 1 keeps 1 % 6 = 1.
                const int expected = perOutput && i < outputs ? 2 : (i < outputs ? i % 6 : 0);
                EXPECT_EQ(record().AdvRgbOrder[i], expected) << i;
            }
        }
    }
}

}  // namespace
}  // namespace glintra::test
