#pragma once

#include <QDialog>
#include <cstdint>

class QLabel;
class QPushButton;

namespace glintra {

// What every about window shows: the brand's logo centred at the top, lines of centred text
// below it and a close button at the bottom right. Created once at start and shown modally.
class TAboutBase : public QDialog {
    Q_OBJECT
  public:
    QLabel* Image1 = nullptr;
    QPushButton* btnClose = nullptr;

  protected:
    // `brand` names the logo (picture and size) of the brand table.
    TAboutBase(const char* name, int width, int height, uint8_t brand, QWidget* parent);
    // Adds a line of text below the previous one (below the logo for the first).
    QLabel* addLine(const char* name, const QString& text);
    void showEvent(QShowEvent* event) override;

  private:
    void btnCloseClick();
    uint8_t brand_;
    int nextLineTop_ = 0;
};

// Brand 0.
class TAboutWin : public TAboutBase {
    Q_OBJECT
  public:
    explicit TAboutWin(QWidget* parent = nullptr);
};

// Brand 1.
class TAboutWinBNM : public TAboutBase {
    Q_OBJECT
  public:
    explicit TAboutWinBNM(QWidget* parent = nullptr);
};

// Brand 2.
class TAboutWinSVK : public TAboutBase {
    Q_OBJECT
  public:
    explicit TAboutWinSVK(QWidget* parent = nullptr);
};

// Brand 4.
class TAboutWinOmbrell : public TAboutBase {
    Q_OBJECT
  public:
    explicit TAboutWinOmbrell(QWidget* parent = nullptr);
};

// "Version " followed by the program version.
QString versionLine();

}  // namespace glintra
