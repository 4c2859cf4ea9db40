#pragma once

#include <QDialog>
#include <array>

#include "editor/EditorContext.h"
#include "model/GlintraCtrl.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace glintra {

class OnOffSwitch;

// The advanced output dialog: a working copy of one controller's per-output mapping, a row per
// output (start universe and channel, pixels, null pixels, zig-zag, group, intensity limit,
// direction) with the end universe and channel that follow. Outputs 1 to 16 are on the first
// tab and 17 to 32 on the second. Created once; filled from the configuration draft and stored
// back into it when the configuration dialog is accepted.
class TGlintraAdv : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kRows = static_cast<int>(kMaxOutputs);

    explicit TGlintraAdv(EditorContext& context, QWidget* parent = nullptr);

    // Binds the control arrays to the rows' controls.
    void initArrays();
    // Fills the rows in use from the draft, hides the others, sizes and captions.
    void FillAdvancedForm();
    // Stores the first `count` rows into the draft (advanced configuration).
    void ReadAdvancedForm(int count);
    // Derives the first `count` outputs of the draft from the configuration dialog's simple
    // settings (start universe, start channel, pixels per output) that the draft holds.
    void CalculateSimpleOutputs(int count);

    // Recomputes every row's end, and with automatic sequential channels the starts of rows 2 on.
    void updateEnds();
    void ShowHideAutoChan();
    void updateTabOrders();

    void reject() override;

    QTabWidget* TabControl1;
    QWidget* TabItem1;
    QWidget* TabItem2;
    QCheckBox* checkAutoChan;
    QRadioButton* radioTabVertical;
    QRadioButton* radioTabRight;
    QPushButton* btnCancel;
    QPushButton* btnOK;

    // Index i is output i + 1.
    std::array<QLineEdit*, kRows> universes{};
    std::array<QLineEdit*, kRows> channels{};
    std::array<QLineEdit*, kRows> grouping{};
    std::array<QLineEdit*, kRows> brightness{};
    std::array<QLineEdit*, kRows> zig{};
    std::array<QLineEdit*, kRows> nodes{};
    std::array<QLineEdit*, kRows> null{};
    std::array<QLineEdit*, kRows> end_universes{};
    std::array<QLineEdit*, kRows> end_channels{};
    std::array<OnOffSwitch*, kRows> reverse{};
    std::array<QFrame*, kRows / 2> AdvPanel{};
    std::array<QLabel*, kRows> AdvLBL{};

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildRows(QWidget* tab, int firstRow);
    void FormShow();
    void startUnivExit(int row);
    void startChanExit(int row);
    void numNodesExit(int row);
    void nullPixExit(int row);
    void zigExit(int row);
    void groupExit(int row);
    void intensityExit(int row);
    void checkAutoChanChange();
    void radioTabOrderChange();
    int rowsInUse() const;
    int32_t maxPixelsPerOutput() const;

    EditorContext& context_;
};

}  // namespace glintra
