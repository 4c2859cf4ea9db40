#pragma once

#include <QWidget>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "link/Adapters.h"
#include "model/GlintraCtrl.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace glintra::live {
class LiveSender;
class LiveMonitor;
struct UniverseState;
}  // namespace glintra::live

namespace glintra::installation {

// "Live": lights controllers over sACN or Art-Net as a show computer would (pattern, output,
// colour, protocol, priority, frame rate) and lists who sends to which universe on the
// adapter's network, with the conflicts and a preview of each universe's levels.
// Self-contained: the window it sits in gives it the controllers found, those selected and the
// adapter, and shows `sendingChanged` in its status line. Sending stops when the view is hidden
// or destroyed, so closing the window ends it (with stream-terminated packets).
//
// Laid out for work: the controls in one strip sized to their contents (scrolled sideways
// when the page is narrower), then what is being sent, the controllers left out, what the
// monitor hears and the conflicts, none of which ever scrolls away; the sources table takes
// the rest of the page.
class LiveView : public QWidget {
    Q_OBJECT
  public:
    // (protocol, universe) pairs, as the universe map names the universes it shades.
    using Universes = std::set<std::pair<uint8_t, int64_t>>;

    explicit LiveView(QWidget* parent = nullptr);
    ~LiveView() override;

    // Every controller found (the monitor's patch), those selected, and the adapter. With none
    // selected, "Start sending" lights every controller found that can be lit and names the
    // others with the reason; a selection is lit as a whole, or nothing is sent and the
    // controller that cannot be lit is named.
    void setControllers(std::vector<TGlintraCtrl> found, std::vector<TGlintraCtrl> selected,
                        const AdapterEntry& adapter);

    bool isSending() const;
    bool isListening() const;
    void startSending();
    void stopSending();
    void startListening();
    void stopListening();

  Q_SIGNALS:
    // The text for the window's status line while sending ("Sending to 3 of 4 controllers
    // found: ..."), empty once it stopped.
    void sendingChanged(const QString& status);
    // The universes someone sends to now, as the monitor last saw them (empty once it stopped
    // listening); emitted when they change. The universe map shades them.
    void receivingChanged(const glintra::installation::LiveView::Universes& universes);

  protected:
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QWidget* buildControlStrip();
    void fitToContents();
    void btnLiveSendClick();
    void btnLiveListenClick();
    void refreshSources();
    void showState(const QString& text);
    void showLeftOut(const std::vector<QString>& leftOut);
    void showConflicts(const std::vector<live::UniverseState>& universes);
    void setCell(int row, int column, const QString& text);

    QComboBox* comboPattern_;
    QSpinBox* numboxOutput_;
    QLineEdit* txtColour_;
    QComboBox* comboProtocol_;
    QCheckBox* checkUnicast_;
    QSpinBox* numboxPriority_;
    QSpinBox* numboxFps_;
    QScrollArea* scrollLiveControls_;
    QPushButton* btnLiveSend_;
    QPushButton* btnLiveListen_;
    QLabel* lblLiveState_;
    QLabel* lblLiveLeftOut_;
    QLabel* lblLiveMonitor_;
    QLabel* lblLiveConflicts_;
    QTableWidget* tableLiveSources_;
    QTimer* tmrLiveRefresh_;

    std::unique_ptr<live::LiveSender> sender_;
    std::unique_ptr<live::LiveMonitor> monitor_;
    std::vector<TGlintraCtrl> found_;
    std::vector<TGlintraCtrl> selected_;
    AdapterEntry adapter_;
    Universes receiving_;
};

}  // namespace glintra::installation
