#include "app/ProgramWindows.h"

namespace glintra {

namespace {

EditorContext editorContextOf(TForm1& form) {
    EditorContext context;
    context.selectedRecord = [&form] { return form.controller(form.SelectedController()); };
    context.rgbList = [&form] { return form.RgbList(); };
    context.rgbwList = [&form] { return form.RgbwList(); };
    return context;
}

}  // namespace

ProgramWindows::ProgramWindows(MainWindowSettings settings)
    : Form1(std::move(settings)),
      editorContext(editorContextOf(Form1)),
      GlintraConfig(editorContext, &Form1),
      GlintraAdv(editorContext, &Form1),
      GlintraAdvRGB(editorContext, &Form1) {
    Form1.attachDialogs(&GlintraConfig, &GlintraAdv);
}

}  // namespace glintra
