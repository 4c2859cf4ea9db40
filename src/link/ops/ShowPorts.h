#pragma once

// The port sheets of a show, the job both front ends run: the show's networks file and models
// file are read and checked first (SHOW is the show folder or its networks file, the models file
// xlights_rgbeffects.xml beside it), each model placed on its controller port; once the
// controllers are found, each xLights controller is matched by IP exactly as the import matches
// it, and every controller matched gets its sheet.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <span>
#include <vector>

#include "link/ops/XLightsOperation.h"
#include "model/GlintraCtrl.h"
#include "rules/show/PortSheet.h"
#include "rules/show/XLightsModels.h"
#include "rules/show/XLightsModelsPorts.h"

namespace glintra::ops {

struct ShowPortsPreview {
    // Empty when both files were read; otherwise why the show cannot be used.
    QString error;
    QString modelsPath;
    XLightsImportPreview networks;  // the networks file and, once planned, the import's matching
    show::XModelsFile models;
    show::PortPlan ports;
    // What the files hold that no sheet shows: models that cannot be placed on their port (their
    // type not covered, their start unknown), notes of the networks file's reader.
    QStringList notes;

    bool ok() const { return error.isEmpty(); }
};

// Reads SHOW (a folder, or the networks file) and the models file beside it, and places the
// models on their ports; nothing is asked of any controller.
ShowPortsPreview readShowPorts(const QString& show);

struct ControllerSheet {
    std::size_t listed = 0;  // the found controller
    std::string ip;          // as the networks file gives it
    show::PortSheet sheet;
};

// Matches the show's controllers to the found ones (host names looked up as the import does)
// and makes the sheet of each one matched, in the networks file's order.
std::vector<ControllerSheet> planShowPorts(ShowPortsPreview& preview,
                                           std::span<const TGlintraCtrl> found);

}  // namespace glintra::ops
