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

struct XLightsImportPreview {
    // Empty when the file was read; otherwise why nothing can be sent (not readable, not XML,
    // cut short, too large, not a networks file).
    QString error;
    QString path;
    show::XNetworksFile file;
    show::ImportPlan plan;

    bool ok() const { return error.isEmpty(); }
};

// Reads and checks the whole file; a front end does this before it asks any controller
// anything, then plans it with planXLightsImport.
XLightsImportPreview readXLightsImport(const QString& path);
// Plans every xLights controller of the file against the found controllers, host names looked
// up first (at most show::kHostLookupLimit for all); nothing is sent.
void planXLightsImport(XLightsImportPreview& preview, std::span<const TGlintraCtrl> found);

}  // namespace glintra::ops
