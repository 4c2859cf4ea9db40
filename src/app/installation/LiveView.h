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
class QSpinBox;
class QTableWidget;
class QTimer;

namespace glintra::live {
class LiveSender;
class LiveMonitor;
}  // namespace glintra::live

namespace glintra::installation {

// "Live": lights the chosen controllers over sACN or Art-Net as a show computer would (pattern,
// output, colour, protocol, priority, frame rate) and lists who sends to which universe on the
// adapter's network, with the conflicts. Self-contained: the window it sits in gives it the
// controllers found, the ones to light and the adapter, and shows `sendingChanged` in its status
// line. Sending stops when the view is hidden or destroyed, so closing the window ends it (with
// stream-terminated packets).
class LiveView : public QWidget {
    Q_OBJECT
  public:
    // (protocol, universe) pairs, as the universe map names the universes it shades.
    using Universes = std::set<std::pair<uint8_t, int64_t>>;

    explicit LiveView(QWidget* parent = nullptr);
    ~LiveView() override;

    // Every controller found (the monitor's patch), the ones to light, and the adapter.
    void setControllers(std::vector<TGlintraCtrl> found, std::vector<TGlintraCtrl> targets,
                        const AdapterEntry& adapter);

    bool isSending() const;
    bool isListening() const;
    void startSending();
    void stopSending();
    void startListening();
    void stopListening();

  Q_SIGNALS:
    // The text for the window's status line while sending ("Sending sACN to 3 universes..."),
    // empty once it stopped.
    void sendingChanged(const QString& status);
    // The universes someone sends to now, as the monitor last saw them (empty once it stopped
    // listening); emitted when they change. The universe map shades them.
    void receivingChanged(const glintra::installation::LiveView::Universes& universes);

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    void btnLiveSendClick();
    void btnLiveListenClick();
    void refreshSources();
    void showState(const QString& text);

    QComboBox* comboPattern_;
    QSpinBox* numboxOutput_;
    QLineEdit* txtColour_;
    QComboBox* comboProtocol_;
    QCheckBox* checkUnicast_;
    QSpinBox* numboxPriority_;
    QSpinBox* numboxFps_;
    QPushButton* btnLiveSend_;
    QPushButton* btnLiveListen_;
    QLabel* lblLiveState_;
    QLabel* lblLiveMonitor_;
    QTableWidget* tableLiveSources_;
    QTimer* tmrLiveRefresh_;

    std::unique_ptr<live::LiveSender> sender_;
    std::unique_ptr<live::LiveMonitor> monitor_;
    std::vector<TGlintraCtrl> found_;
    std::vector<TGlintraCtrl> targets_;
    AdapterEntry adapter_;
    Universes receiving_;
};

}  // namespace glintra::installation
