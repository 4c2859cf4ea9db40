#pragma once

#include <QDialog>
#include <array>

#include "editor/EditorContext.h"
#include "model/GlintraCtrl.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace glintra {

// The advanced RGB order dialog: a colour order for each output, in two columns of eight per
// tab (outputs 1 to 16 on the first tab, 17 to 32 on the second). A working copy, filled from
// the configuration draft and stored back into it when the configuration dialog is accepted.
class TGlintraAdvRGB : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kRows = static_cast<int>(kMaxOutputs);

    explicit TGlintraAdvRGB(EditorContext& context, QWidget* parent = nullptr);

    // Binds the order lists and their labels.
    void AdvRGBArrayInit();
    // Selects the draft's orders for the outputs in use, hides the others, sizes and
    // captions the dialog.
    void FillAdvancedRGBForm();
    // Stores the chosen orders into the draft when the configuration dialog is accepted: per
    // output with "Advanced" colour orders chosen, otherwise the one order for every output.
    void ReadAdvancedRGBForm();

    void reject() override;

    QTabWidget* TabControl1;
    QWidget* TabItem1;
    QWidget* TabItem2;
    QLabel* Label35;
    QLabel* Label36;
    QLabel* Label53;
    QLabel* Label54;
    QPushButton* btnCancel;
    QPushButton* btnOK;

    // Index i is output i + 1: ComboBox1 … ComboBox32 and Label1 … Label32.
    std::array<QComboBox*, kRows> AdvRGB{};
    std::array<QLabel*, kRows> AdvRGB_LBL{};

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildTab(QWidget* tab, int firstOutput, QLabel*& leftHeading, const char* leftName,
                  QLabel*& rightHeading, const char* rightName);

    EditorContext& context_;
};

}  // namespace glintra
