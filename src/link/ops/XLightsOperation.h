#pragma once

// The xLights networks file jobs both front ends run ("Export to xLights...", "Import from
// xLights..." and `glintra xlights`): the export of the controllers found, alone or merged
// into the show's file, and the import's preview, each of whose controllers the restore policy
// decides on (RestorePolicy.h); those sent go through the restore operation's send and check
// (sendRestores), one message per controller.

#include <QString>
#include <QStringList>
#include <optional>
#include <span>

#include "link/ops/RestoreOperation.h"
#include "model/GlintraCtrl.h"
#include "rules/show/XLightsImport.h"
#include "rules/show/XLightsModels.h"
#include "rules/show/XLightsModelsPorts.h"
#include "rules/show/XLightsNetworks.h"

namespace glintra::ops {

struct XLightsExportOutcome {
    enum class Status { Written, NothingToExport, Failed };
    Status status = Status::Failed;
    int written = 0;      // controllers in the file
    QStringList leftOut;  // each controller left out and why
    QString path;         // the file written
    QString backup;       // with a merge: where the old file was kept
    QString error;        // Failed
};

// The found controllers as xLights controllers, in address order, their Names and Ids unique
// against the controllers of `mergeBase` that keep their place (those without an exported IP).
show::ExportResult xlightsControllers(std::span<const TGlintraCtrl> found,
                                      const show::XNetworksFile* mergeBase = nullptr);

// Writes the found controllers to `path`; with `mergeInto`, that file is read and checked
// first, kept beside itself as a backup, and its other controllers kept (`path` may be the
// same file). Nothing is written when the file to merge into cannot be used.
XLightsExportOutcome exportToXLights(std::span<const TGlintraCtrl> found, const QString& path,
                                     const std::optional<QString>& mergeInto = std::nullopt);

inline constexpr const char* kNetworksFileName = "xlights_networks.xml";
inline constexpr const char* kModelsFileName = "xlights_rgbeffects.xml";

// The show's models file as the import and the port sheets use it: the models, each placed on
// its controller port.
struct ShowModels {
    QString path;
    show::XModelsFile file;
    show::PortPlan ports;
};

struct XLightsImportPreview {
    // Empty when the files were read; otherwise why nothing can be sent (not readable, not XML,
    // cut short, too large, not a networks or models file).
    QString error;
    QString path;  // the networks file
    show::XNetworksFile file;
    // The models file beside the networks file, when there is one.
    std::optional<ShowModels> models;
    // What the files hold that the plan does not show: the networks file's notes, models that
    // cannot be placed on their port, and whether the outputs are planned from models at all.
    QStringList notes;
    show::ImportPlan plan;

    bool ok() const { return error.isEmpty(); }
};

// The networks file of SHOW: the file itself, or xlights_networks.xml in the show folder when
// SHOW is that folder or the models file in it.
QString networksFileOf(const QString& show);

// Reads and checks SHOW (a show folder or its networks file) and the models file beside the
// networks file when there is one; a front end does this before it asks any controller
// anything, then plans it with planXLightsImport. A models file that is there but cannot be
// used stops the import like a networks file that cannot.
XLightsImportPreview readXLightsImport(const QString& show);
// Plans every xLights controller of the file against the found controllers, host names looked
// up first (at most show::kHostLookupLimit for all); with the models file, each controller the
// show puts models on is configured from them as well. Nothing is sent.
void planXLightsImport(XLightsImportPreview& preview, std::span<const TGlintraCtrl> found);

}  // namespace glintra::ops
