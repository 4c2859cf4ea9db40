#include "app/ProgramWindows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>

#include "link/ControllerLink.h"

namespace glintra {

namespace {

// Shows the main window and lets it paint before anything else is built: the window paints
// when the display exposes it, which may take a moment; that wait is bounded, and input stays
// queued until the event loop runs, when every window exists.
bool showAndPaint(TForm1& form) {
    constexpr qint64 kLongestExposeWaitMs = 250;
    form.show();
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const QWindow* window = form.windowHandle();
        if ((window && window->isExposed()) || waited.elapsed() >= kLongestExposeWaitMs) break;
        QThread::msleep(1);
    }
    form.finishBuilding();
    return true;
}

// The main window shown before the dialogs also leaves what it hides at first for after its
// first frame.
MainWindowSettings forShowing(MainWindowSettings settings, MainWindowShown shown) {
    if (shown == MainWindowShown::BeforeTheDialogs) settings.diagnosticsGridLater = true;
    return settings;
}

EditorContext editorContextOf(TForm1& form) {
    EditorContext context;
    context.configDraft = [&form] { return form.configDraft(); };
    context.selectedRecord = [&form] { return form.controller(form.SelectedController()); };
    context.rgbList = [&form] { return form.RgbList(); };
    context.rgbwList = [&form] { return form.RgbwList(); };
    context.sendTestSet = [&form](int testMode) {
        form.QuorTestSet(form.SelectedController(), testMode);
    };
    context.sendIdentify = [&form](bool identifyEnable, uint8_t duration) {
        form.QuorIdentifySet(form.SelectedController(), identifyEnable, duration);
    };
    return context;
}

}  // namespace

FirmwareContext firmwareContextOf(TForm1& form) {
    return {
        .selectedRecord = [&form] { return form.controller(form.SelectedController()); },
        .channel = &form.link(),
        .switchedRecord = [&form] { return form.switchedToBootloader(); },
    };
}

ProgramWindows::ProgramWindows(MainWindowSettings settings, MainWindowShown shown)
    : Form1(forShowing(std::move(settings), shown)),
      shownBeforeTheDialogs_(shown == MainWindowShown::BeforeTheDialogs && showAndPaint(Form1)),
      editorContext(editorContextOf(Form1)),
      GlintraConfig(editorContext, &Form1),
      GlintraAdv(editorContext, &Form1),
      TCPFirmware(firmwareContextOf(Form1), &Form1),
      AboutWin(&Form1),
      GlintraAdvRGB(editorContext, &Form1),
      AboutWinBNM(&Form1),
      AboutWinSVK(&Form1),
      AboutWinOmbrell(&Form1) {
    GlintraConfig.attachAdvancedDialogs(&GlintraAdv, &GlintraAdvRGB);
    Form1.attachDialogs(&GlintraConfig, &GlintraAdv, &GlintraAdvRGB);
    // Shown by the configuration flows for a controller in its bootloader, and after
    // "Update Firmware" has switched a controller into it.
    Form1.attachFirmwareWindow(&TCPFirmware);
    // About shows the window of the build's brand; brands 3, 5 and 6 have none.
    Form1.attachAboutWindow(0, &AboutWin);
    Form1.attachAboutWindow(1, &AboutWinBNM);
    Form1.attachAboutWindow(2, &AboutWinSVK);
    Form1.attachAboutWindow(4, &AboutWinOmbrell);
    // A test announcement that changed a record re-displays the open dialog's test panel, from
    // the record the dialog shows.
    QObject::connect(&Form1, &TForm1::testFieldsChanged, &GlintraConfig, [this](int32_t) {
        if (GlintraConfig.isVisible()) GlintraConfig.refreshTestModeControls();
    });
}

}  // namespace glintra
