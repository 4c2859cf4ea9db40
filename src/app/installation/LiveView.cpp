#include "app/installation/LiveView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "link/live/LightPlan.h"
#include "link/live/LiveMonitor.h"
#include "link/live/LiveSender.h"
#include "link/live/SourceIdentity.h"

namespace glintra::installation {

namespace {

constexpr int kRefreshMs = 500;

enum Column {
    UniverseColumn,
    SourceColumn,
    AddressColumn,
    PriorityColumn,
    RateColumn,
    ErrorsColumn,
    StateColumn,
    ColumnCount
};

QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

LiveView::LiveView(QWidget* parent)
    : QWidget(parent),
      comboPattern_(new QComboBox(this)),
      numboxOutput_(new QSpinBox(this)),
      txtColour_(new QLineEdit(this)),
      comboProtocol_(new QComboBox(this)),
      checkUnicast_(new QCheckBox(tr("sACN by unicast"), this)),
      numboxPriority_(new QSpinBox(this)),
      numboxFps_(new QSpinBox(this)),
      btnLiveSend_(new QPushButton(tr("Start sending"), this)),
      btnLiveListen_(new QPushButton(tr("Start listening"), this)),
      lblLiveState_(new QLabel(tr("Not sending"), this)),
      lblLiveMonitor_(new QLabel(this)),
      tableLiveSources_(new QTableWidget(0, ColumnCount, this)),
      tmrLiveRefresh_(new QTimer(this)) {
    comboPattern_->setObjectName("comboPattern");
    numboxOutput_->setObjectName("numboxOutput");
    txtColour_->setObjectName("txtColour");
    comboProtocol_->setObjectName("comboProtocol");
    checkUnicast_->setObjectName("checkUnicast");
    numboxPriority_->setObjectName("numboxPriority");
    numboxFps_->setObjectName("numboxFps");
    btnLiveSend_->setObjectName("btnLiveSend");
    btnLiveListen_->setObjectName("btnLiveListen");
    lblLiveState_->setObjectName("lblLiveState");
    lblLiveMonitor_->setObjectName("lblLiveMonitor");
    tableLiveSources_->setObjectName("tableLiveSources");
    tmrLiveRefresh_->setObjectName("tmrLiveRefresh");
    lblLiveState_->setTextFormat(Qt::PlainText);
    lblLiveMonitor_->setTextFormat(Qt::PlainText);

    for (live::Pattern p :
         {live::Pattern::Outputs, live::Pattern::Walk, live::Pattern::Solid, live::Pattern::Bars}) {
        comboPattern_->addItem(QString::fromStdString(std::string(live::patternName(p))),
                               static_cast<int>(p));
    }
    // 0 stands for "each output in turn" (outputs) or output 1 (walk).
    numboxOutput_->setRange(0, static_cast<int>(kMaxOutputs));
    numboxOutput_->setSpecialValueText(tr("each in turn"));
    const live::Colour c = live::kDefaultColour;
    txtColour_->setText(QStringLiteral("%1,%2,%3,%4").arg(c.r).arg(c.g).arg(c.b).arg(c.w));
    comboProtocol_->addItem(tr("Each controller's own"), -1);
    comboProtocol_->addItem(tr("sACN"), kProtocolSacn);
    comboProtocol_->addItem(tr("Art-Net"), kProtocolArtNet);
    numboxPriority_->setRange(0, e131::kMaxPriority);
    numboxPriority_->setValue(e131::kDefaultPriority);
    numboxFps_->setRange(live::LiveSender::kMinFps, live::LiveSender::kMaxFps);
    numboxFps_->setValue(live::LiveSender::kDefaultFps);

    tableLiveSources_->setHorizontalHeaderLabels({tr("Universe"), tr("Source"), tr("Address"),
                                                  tr("Priority"), tr("Frames/s"),
                                                  tr("Sequence errors"), tr("State")});
    tableLiveSources_->horizontalHeader()->setStretchLastSection(true);
    tableLiveSources_->verticalHeader()->hide();
    tableLiveSources_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* form = new QFormLayout;
    form->addRow(tr("Pattern"), comboPattern_);
    form->addRow(tr("Output"), numboxOutput_);
    form->addRow(tr("Colour (R,G,B[,W])"), txtColour_);
    form->addRow(tr("Protocol"), comboProtocol_);
    form->addRow(QString(), checkUnicast_);
    form->addRow(tr("sACN priority"), numboxPriority_);
    form->addRow(tr("Frames per second"), numboxFps_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnLiveSend_);
    buttons->addWidget(lblLiveState_, 1);
    auto* listenRow = new QHBoxLayout;
    listenRow->addWidget(btnLiveListen_);
    listenRow->addWidget(lblLiveMonitor_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addLayout(listenRow);
    layout->addWidget(tableLiveSources_, 1);

    connect(btnLiveSend_, &QPushButton::clicked, this, &LiveView::btnLiveSendClick);
    connect(btnLiveListen_, &QPushButton::clicked, this, &LiveView::btnLiveListenClick);
    tmrLiveRefresh_->setInterval(kRefreshMs);
    connect(tmrLiveRefresh_, &QTimer::timeout, this, &LiveView::refreshSources);
}

LiveView::~LiveView() {
    stopSending();
    stopListening();
}

void LiveView::setControllers(std::vector<TGlintraCtrl> found, std::vector<TGlintraCtrl> targets,
                              const AdapterEntry& adapter) {
    found_ = std::move(found);
    targets_ = std::move(targets);
    adapter_ = adapter;
}

bool LiveView::isSending() const {
    return sender_ && sender_->isRunning();
}

bool LiveView::isListening() const {
    return monitor_ != nullptr;
}

void LiveView::showState(const QString& text) {
    lblLiveState_->setText(text);
}

void LiveView::btnLiveSendClick() {
    if (isSending()) {
        stopSending();
    } else {
        startSending();
    }
}

void LiveView::btnLiveListenClick() {
    if (isListening()) {
        stopListening();
    } else {
        startListening();
    }
}

void LiveView::startSending() {
    stopSending();
    live::LightRequest request;
    request.pattern.pattern = static_cast<live::Pattern>(comboPattern_->currentData().toInt());
    if (numboxOutput_->value() > 0) request.pattern.output = numboxOutput_->value();
    const auto colour = live::colourFromText(txtColour_->text().trimmed().toStdString());
    if (!colour) {
        showState(tr("The colour must be R,G,B or R,G,B,W, each 0 to 255"));
        return;
    }
    request.pattern.colour = *colour;
    if (comboProtocol_->currentData().toInt() >= 0) {
        request.protocol = static_cast<uint8_t>(comboProtocol_->currentData().toInt());
    }
    request.unicast = checkUnicast_->isChecked();
    request.priority = numboxPriority_->value();
    request.fps = numboxFps_->value();
    if (targets_.empty() || adapter_.address.isEmpty()) {
        showState(tr("Choose the controllers to light first"));
        return;
    }
    QString problem;
    live::LightPlan plan = live::planLight(targets_, request, problem);
    if (!problem.isEmpty()) {
        showState(problem);
        return;
    }
    QString identityProblem;
    live::LiveSettings settings;
    settings.adapter = QHostAddress(adapter_.address);
    settings.framesPerSecond = request.fps;
    settings.priority = static_cast<uint8_t>(request.priority);
    settings.identity = live::loadSourceIdentity(&identityProblem);
    sender_ = std::make_unique<live::LiveSender>();
    connect(sender_.get(), &live::LiveSender::sendFailed, this,
            [this](const QString& reason) { showState(tr("Sending, but: %1").arg(reason)); });
    if (!sender_->start(settings, plan.streams, plan.maker)) {
        showState(sender_->error());
        sender_.reset();
        return;
    }
    QStringList parts;
    for (const auto& [protocol, count] : plan.universesPerProtocol) {
        parts << tr("%1 universe(s) of %2")
                     .arg(count)
                     .arg(QString::fromStdString(fleet::protocolName(protocol)));
    }
    QString status = tr("Sending %1 at %2 frames/s from %3")
                         .arg(parts.join(QStringLiteral(", ")))
                         .arg(request.fps)
                         .arg(adapter_.address);
    for (const QString& warning : plan.warnings) status += QStringLiteral("; ") + warning;
    if (!identityProblem.isEmpty()) status += QStringLiteral("; ") + identityProblem;
    showState(status);
    btnLiveSend_->setText(tr("Stop sending"));
    Q_EMIT sendingChanged(status);
}

void LiveView::stopSending() {
    if (!sender_) return;
    sender_->stop();
    sender_.reset();
    showState(tr("Not sending"));
    btnLiveSend_->setText(tr("Start sending"));
    Q_EMIT sendingChanged(QString());
}

void LiveView::startListening() {
    stopListening();
    if (adapter_.address.isEmpty()) {
        lblLiveMonitor_->setText(tr("No adapter chosen"));
        return;
    }
    monitor_ = std::make_unique<live::LiveMonitor>();
    if (!monitor_->start(adapter_, live::patchUniverses(found_), {})) {
        lblLiveMonitor_->setText(monitor_->error());
        monitor_.reset();
        return;
    }
    lblLiveMonitor_->setText(monitor_->joinProblem().isEmpty()
                                 ? tr("Listening on %1").arg(adapter_.address)
                                 : monitor_->joinProblem());
    btnLiveListen_->setText(tr("Stop listening"));
    tmrLiveRefresh_->start();
    refreshSources();
}

void LiveView::stopListening() {
    if (!monitor_) return;
    tmrLiveRefresh_->stop();
    monitor_->stop();
    monitor_.reset();
    btnLiveListen_->setText(tr("Start listening"));
    if (!receiving_.empty()) {
        receiving_.clear();
        Q_EMIT receivingChanged(receiving_);
    }
}

void LiveView::refreshSources() {
    if (!monitor_) return;
    const int64_t now = monitor_->nowMs();
    std::vector<QStringList> rows;
    Universes receiving;
    for (const live::UniverseState& u : monitor_->universes()) {
        if (!u.sources.empty()) receiving.insert({u.key.protocol, u.key.universe});
        const QString universe =
            QStringLiteral("%1 %2")
                .arg(u.key.protocol == kProtocolSacn ? QStringLiteral("sACN")
                                                     : QStringLiteral("Art-Net"))
                .arg(u.key.universe);
        QString state = u.conflict    ? tr("Conflict: sources fight")
                        : u.silent()  ? tr("In the patch; nobody sends")
                        : u.unheard() ? tr("No controller found listens")
                                      : QString();
        if (u.sources.empty()) rows.push_back({universe, {}, {}, {}, {}, {}, state});
        for (const live::SourceState& s : u.sources) {
            const bool sacn = u.key.protocol == kProtocolSacn;
            rows.push_back(
                {universe,
                 sacn ? QStringLiteral("%1 (%2)").arg(QString::fromStdString(s.name),
                                                      live::cidText(s.cid))
                      : QString(),
                 QHostAddress(s.address).toString(), sacn ? QString::number(s.priority) : QString(),
                 QString::number(s.framesPerSecond, 'f', 1), QString::number(s.sequenceErrors),
                 state.isEmpty()
                     ? tr("seen %1 s ago")
                           .arg(static_cast<double>(now - s.lastSeenMs) / 1000.0, 0, 'f', 1)
                     : state});
        }
    }
    tableLiveSources_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < ColumnCount; ++c) {
            tableLiveSources_->setItem(r, c, cell(rows[static_cast<std::size_t>(r)][c]));
        }
    }
    if (receiving != receiving_) {
        receiving_ = std::move(receiving);
        Q_EMIT receivingChanged(receiving_);
    }
}

void LiveView::hideEvent(QHideEvent* event) {
    // A window closed (or the view put away) stops sending: nothing goes on unseen.
    stopSending();
    QWidget::hideEvent(event);
}

}  // namespace glintra::installation
